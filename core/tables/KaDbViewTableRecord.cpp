/*
 * Reads, writes and edits named view records. Filing runs through the steps of
 * KaDbClassDescription, with custom functions for the view's own fields, while DXF groups arrive
 * one at a time in dxfReadData. Values that an older DWG version cannot hold go into a round-trip
 * xrecord in decomposeObject and come back in composeForLoad, so the two must agree on entry
 * names, codes and order. Category, layer state, layout, viewport association and thumbnail are
 * not fields at all: their accessors work directly on two further xrecords. On close, subClose
 * brings the linked camera into line with the record.
 */
#include "KaDbViewTableRecord.h"
#include "KaDbCameraUpdater.h"
#include "KaDbAbstractViewTableRecordDescription.h"
#include "KaDbAuditInfo.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbHostAppServices.h"
#include "KaDbObjectNames.h"
#include "KaDbViewTableRecordImpl.h"
#include "KaDbXrecord.h"
#include "KaResBuf.h"

#include <algorithm>
#include <climits>
#include <vector>

// These two strings are the keys under which viewInfo and thumbnail open their xrecords, so a
// changed string would no longer find the data already stored in drawings.
const wchar_t* const ZUZO_XREC_VTRVIEWINFO = L"ZUZO_XREC_VTRVIEWINFO";
const wchar_t* const ZUZO_XREC_VTRTHUMBNAIL = L"ZUZO_XREC_VTRTHUMBNAIL";

namespace
{
using Impl = KaDbViewTableRecordImpl;
using Record = KaDbViewTableRecord;

// decomposeObject writes under this key and composeForLoad looks it up again, so both must use the
// same text.
const wchar_t kRoundTripKey[] = L"ACAD_XREC_ROUNDTRIP";
// The largest number of image bytes setThumbnail puts in one 310 item: 300 bytes become chunks of
// 127, 127 and 46.
constexpr unsigned kThumbnailChunk = 127;
constexpr KaDb::DwgVersion kAfterR14 = static_cast<KaDb::DwgVersion>(KaDb::kDHL_R14 + 1);
// The value just above the 2004 one, so that version >= kAfter2004 means the same as version >
// kDHL_2004.
constexpr KaDb::DwgVersion kAfter2004 = static_cast<KaDb::DwgVersion>(KaDb::kDHL_2004 + 1);
constexpr KaDb::DwgVersion kAfter2007 = static_cast<KaDb::DwgVersion>(KaDb::kDHL_2007 + 1);

// Paper-space views hold lens length 50: another is written as 50 and named.
double filedLensLength(const Record* pRecord, const Impl* p, KaDbDxfFiler* pFiler)
{
  if (!p->isPaperSpaceView() || p->m_lensLength == 50.0)
    return p->m_lensLength;
  // The filer's database comes first and the record's own is the fallback. With neither, or with
  // no host services, 50 is still written but without a warning.
  KaDbDatabase* pDb = pFiler->database();
  if (!pDb)
    pDb = pRecord->database();
  if (KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr)
    pHost->warning(kaDbGetWarningName(pRecord->objectId()) +
                   KaString().format(L": lens length %g written as 50, a paper-space view holds no other",
                                     p->m_lensLength));
  return 50.0;
}

// The reads must follow dwgOutOwn item for item, version limits included: DWG data carries no
// field tags here, so one read too many or too few would shift everything after it.
KaResult dwgInOwn(Record* pRecord, KaDbDwgFiler* pFiler)
{
  Impl* p = Impl::getImpl(pRecord);
  const KaDb::DwgVersion version = pFiler->dwgVersion();
  p->setIsPaperSpaceView(pFiler->rdBool());
  if (version > KaDb::kDHL_R14)
  {
    // The flag decides whether UCS data follows. When it is false nothing more is read for the
    // UCS, and its fields keep the values they had.
    p->m_ucsSaved = pFiler->rdBool();
    if (p->m_ucsSaved)
    {
      p->dwgInUcs(pFiler);
    }
  }
  if (version > KaDb::kDHL_2004)
  {
    p->m_cameraPlottable = pFiler->rdBool();
    p->m_liveSectionId = pFiler->rdSoftPointerId();
  }
  return eOk;
}

// Any field added here needs the same place and the same version condition in dwgInOwn.
void dwgOutOwn(const Record* pRecord, KaDbDwgFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pRecord);
  const KaDb::DwgVersion version = pFiler->dwgVersion();
  pFiler->wrBool(p->isPaperSpaceView());
  if (version > KaDb::kDHL_R14)
  {
    pFiler->wrBool(p->m_ucsSaved);
    if (p->m_ucsSaved)
    {
      p->dwgOutUcs(pFiler);
    }
  }
  if (version > KaDb::kDHL_2004)
  {
    pFiler->wrBool(p->m_cameraPlottable);
    pFiler->wrSoftPointerId(p->m_liveSectionId);
  }
}

// The groups both DXF forms begin with; R12 and versions up to R14 end after group 71.
void dxfOutView(const Record* pRecord, KaDbDxfFiler* pFiler, bool r12)
{
  const Impl* p = Impl::getImpl(pRecord);
  const KaDb::DwgVersion version = pFiler->dwgVersion();
  // Versions up to R9 outside the R12 form get only the groups 40, 10, 41 and 11; target, lens,
  // clipping, twist and view mode are left out.
  const bool all = r12 || version > KaDb::kDHL_R9;
  pFiler->wrDouble(40, p->m_height);
  pFiler->wrPoint2d(10, p->m_center);
  pFiler->wrDouble(41, p->m_width);
  pFiler->wrVector3d(11, p->m_direction);
  if (!all)
    return;
  pFiler->wrPoint3d(12, p->m_target);
  pFiler->wrDouble(42, filedLensLength(pRecord, p, pFiler));
  pFiler->wrDouble(43, p->m_frontZ);
  pFiler->wrDouble(44, p->m_backZ);
  pFiler->wrAngle(50, p->m_twist);
  // The sun needs a version above 2007, which is why decomposeObject names group 361 as left out
  // for 2007 and older. A null id is written only when the filer asks for default values.
  if (!r12 && version >= kAfter2007 && (!KaDbObjectId(p->m_sunId).isNull() || pFiler->includesDefaultValues()))
    pFiler->wrObjectId(361, p->m_sunId);
  pFiler->wrInt16(71, p->getViewMode());
}

void dxfOutOwn(const Record* pRecord, KaDbDxfFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pRecord);
  const KaDb::DwgVersion version = pFiler->dwgVersion();
  dxfOutView(pRecord, pFiler, false);
  // dxfOutView has already stopped at group 71 for these versions, and nothing below belongs to
  // their form. decomposeObject warns about the values lost this way.
  if (version <= KaDb::kDHL_R14)
    return;
  pFiler->wrUInt8(281, p->m_renderMode);
  pFiler->wrInt16(72, p->m_ucsSaved ? 1 : 0);
  const bool defaults = pFiler->includesDefaultValues();
  if (version >= kAfter2004)
  {
    pFiler->wrInt16(73, p->m_cameraPlottable ? 1 : 0);
    // A null id is left out unless the filer wants defaults, so a reader must take a missing 332,
    // 334 or 348 as no object.
    const auto optional = [&](int code, const KaDbObjectId& id) {
      if (!id.isNull() || defaults)
        pFiler->wrObjectId(code, id);
    };
    optional(332, p->m_backgroundId);
    optional(334, p->m_liveSectionId);
    optional(348, p->m_visualStyleId);
  }
  if (!p->m_ucsSaved)
    return;
  // A bag filer gets the origin and both axes even at their default values. Other filers get them
  // only when they differ or when defaults are asked for, while 79 and 146 go out whenever a UCS
  // is saved.
  const bool bag = pFiler->filerType() == KaDb::kBagFiler;
  if (bag || defaults || !(p->m_origin == KaGePoint3d()))
    pFiler->wrPoint3d(110, p->m_origin, 16);
  if (bag || defaults || !p->m_xAxis.isEqualTo(KaGeVector3d::kIdentity))
    pFiler->wrVector3d(111, p->m_xAxis, 16);
  if (bag || defaults || !p->m_yAxis.isEqualTo(KaGeVector3d::kIdentity))
    pFiler->wrVector3d(112, p->m_yAxis, 16);
  pFiler->wrInt16(79, static_cast<KaInt16>(p->m_orthoView));
  pFiler->wrDouble(146, p->m_elevation);
  if (!KaDbObjectId(p->m_namedUcsId).isNull() || defaults)
    pFiler->wrObjectId(345, p->m_namedUcsId);
  if (!KaDbObjectId(p->m_baseUcsId).isNull() || defaults)
    pFiler->wrObjectId(346, p->m_baseUcsId);
}

// Links the items in the order given and returns the first, so {a, b, c} becomes a, b, c with a
// returned. An empty list gives null; an item itself must not be null.
KaResBufPtr chainOf(std::initializer_list<KaResBufPtr> items)
{
  KaResBufPtr pFirst, pLast;
  for (const KaResBufPtr& p : items)
  {
    if (pLast.isNull())
      pFirst = p;
    else
      pLast->setNext(p.get());
    pLast = p;
  }
  return pFirst;
}

// Grows a chain at its end without walking it. Both pointers start null, and pTail must stay the
// last item, since the next call links onto it. The item must not be null.
void append(KaResBufPtr& pHead, KaResBufPtr& pTail, const KaResBufPtr& pItem)
{
  if (pHead.isNull())
    pHead = pItem;
  else
    pTail->setNext(pItem.get());
  pTail = pItem;
}
} // namespace

template <>
struct KaDbClassDescription<KaDbViewTableRecord>
{
  using Base = KaDbSymbolTableRecord;
  using Impl = KaDbViewTableRecordImpl;
  using ImplBase = KaDbSymbolTableRecordImpl;
  // The description and dxfReadData share this read state: the section stored in it tells
  // dxfReadData whether a group belongs to this class.
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_classDxfRead;
  // The view's groups and the record's come in one order of their own: custom steps write them, and
  // the implementation's dxfReadData reads them.
  static constexpr auto kSteps =
      std::tuple_cat(kaSymbolRecordSteps<KaDbViewTableRecord>(L"AcDbViewTableRecord"),
                     kaAbstractViewSteps<KaDbViewTableRecord>(),
                     std::tuple(kaCustom<Record>("view record", &dwgInOwn, &dwgOutOwn, nullptr, &dxfOutOwn)));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_DB_DEFINE_FIXED_MEMBERS(KaDbViewTableRecord, KaDbAbstractViewTableRecord, 61);

KaDbViewTableRecordImpl* KaDbViewTableRecordImpl::getImpl(const KaDbViewTableRecord* pRecord)
{
  return static_cast<KaDbViewTableRecordImpl*>(KaDbObjectImpl::getImpl(pRecord));
}

int KaDbViewTableRecordImpl::dxfReadData(void* pFilerData, int groupCode, void* pData)
{
  // Group 100 marks a subclass and has to reach the description, which follows the sections. Until
  // a section of this class is open, other groups go there too, because codes such as 40 or 70
  // could belong to a base class.
  if (m_classDxfRead.section < 0 || groupCode == 100)
    return kadbDescribedDxfReadData<KaDbViewTableRecord>(this, pFilerData, groupCode, pData);
  auto* pFiler = static_cast<KaDbDxfFiler*>(pFilerData);
  switch (groupCode)
  {
  case 10:
    pFiler->rdPoint2d(m_center);
    break;
  case 11:
    pFiler->rdVector3d(m_direction);
    break;
  case 12:
    pFiler->rdPoint3d(m_target);
    break;
  case 40:
    m_height = pFiler->rdDouble();
    break;
  case 41:
    m_width = pFiler->rdDouble();
    break;
  case 42:
    // Lens length, view mode and render mode go through their setters, not straight into fields as
    // most other groups do, so whatever the setters apply also holds for values from a file.
    setLensLength(pFiler->rdDouble());
    break;
  case 43:
    m_frontZ = pFiler->rdDouble();
    break;
  case 44:
    m_backZ = pFiler->rdDouble();
    break;
  case 50:
    m_twist = pFiler->rdAngle();
    break;
  case 71:
    setViewMode(pFiler->rdInt16());
    break;
  case 72:
    m_ucsSaved = pFiler->rdInt16() != 0;
    break;
  case 73:
    m_cameraPlottable = pFiler->rdInt16() != 0;
    break;
  case 79:
    m_orthoView = static_cast<KaDb::OrthographicView>(pFiler->rdInt16());
    break;
  case 110:
    pFiler->rdPoint3d(m_origin);
    break;
  case 111:
    pFiler->rdVector3d(m_xAxis);
    break;
  case 112:
    pFiler->rdVector3d(m_yAxis);
    break;
  case 146:
    m_elevation = pFiler->rdDouble();
    break;
  case 281:
    setRenderMode(pFiler->rdUInt8());
    break;
  case 332:
    m_backgroundId = pFiler->rdObjectId();
    break;
  case 334:
    m_liveSectionId = pFiler->rdObjectId();
    break;
  case 345:
    m_namedUcsId = pFiler->rdObjectId();
    break;
  case 346:
    m_baseUcsId = pFiler->rdObjectId();
    break;
  case 348:
    m_visualStyleId = pFiler->rdObjectId();
    break;
  case 361:
    m_sunId = pFiler->rdObjectId();
    break;
  default:
    // Codes without a case here are still offered to the description, which covers the steps of
    // the base classes.
    return kadbDescribedDxfReadData<KaDbViewTableRecord>(this, pFilerData, groupCode, pData);
  }
  return 0;
}

// With create set, an empty xrecord is seeded with four false flags: 290 for the category, 292 for
// the layer state, 293 for the layout and 294 for the viewport association. changeViewInfo only
// rewrites an item it finds and never adds one, so without the seed the setters would have nothing
// to change. Callers must expect null.
KaSmartPtr<KaDbXrecord> KaDbViewTableRecordImpl::viewInfo(KaDbObject* pRecord, bool create)
{
  KaSmartPtr<KaDbXrecord> pRec =
      KaDbXrecord::open(pRecord, KaString(ZUZO_XREC_VTRVIEWINFO), create ? 1 : 0, KaDb::kDrcIgnore);
  if (!pRec.isNull() && create && pRec->rbChain().isNull())
  {
    KaResBufPtr pChain = chainOf({KaResBuf::newRb(290, false), KaResBuf::newRb(292, false),
                                  KaResBuf::newRb(293, false), KaResBuf::newRb(294, false)});
    pRec->setFromRbChain(pChain.get());
  }
  return pRec;
}

KaSmartPtr<KaDbXrecord> KaDbViewTableRecordImpl::thumbnail(KaDbObject* pRecord, bool create)
{
  return KaDbXrecord::open(pRecord, KaString(ZUZO_XREC_VTRTHUMBNAIL), create ? 1 : 0, KaDb::kDrcIgnore);
}

void KaDbViewTableRecordImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbAbstractViewTableRecordImpl::audit(pAudit);
  if (!pAudit || !isPaperSpaceView() || m_lensLength == 50.0)
    return;
  KaDbHostAppServices* pHost = database() ? database()->appServices() : nullptr;
  // Without a host there is no message source, so the report carries empty texts; the error is
  // counted and fixed all the same.
  const auto text = [&](unsigned id, auto... args) { return pHost ? pHost->formatMessage(id, args...) : KaString(); };
  KaDbObjectPtr pSelf = m_id.openObject(KaDb::kForRead, true);
  pAudit->errorsFound(1);
  pAudit->printError(pSelf.get(), text(661, m_lensLength), text(551, 50.0), text(568, 50.0));
  if (pAudit->fixErrors())
  {
    // Only a fixing audit touches the value. A lens of 35 in a paper-space view is otherwise
    // reported and left as it is.
    m_lensLength = 50.0;
    pAudit->errorsFixed(1);
  }
}

// Splits by target. For formats other than DWG up to 2007, it collects the group codes of values
// that would be lost and has them named in a warning. For DWG up to 2004, with the host's
// round-trip setting on, it stores such values in an xrecord from which composeForLoad restores
// them. The base class's answer is returned unchanged in both cases.
bool KaDbViewTableRecordImpl::decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  const bool deeper = KaDbAbstractViewTableRecordImpl::decomposeObject(pObject, saveType, version);
  if (saveType != KaDb::kDwg && version <= KaDb::kDHL_2007)
  {
    // What the version's form cannot hold is named.
    std::vector<int> codes;
    // The limits match dxfOutOwn and dxfOutView. For R14 a record with a render mode and a
    // plottable camera yields 281 and 73; for 2004 the same record yields only 73.
    if (version <= KaDb::kDHL_R14)
    {
      if (m_renderMode != 0)
        codes.push_back(281);
      if (m_ucsSaved)
      {
        codes.push_back(72);
        ucsGroupsInUse(codes);
      }
    }
    if (version <= KaDb::kDHL_2004)
    {
      if (m_cameraPlottable)
        codes.push_back(73);
      if (!KaDbObjectId(m_liveSectionId).isNull())
        codes.push_back(334);
      if (!KaDbObjectId(m_backgroundId).isNull())
        codes.push_back(332);
      if (!KaDbObjectId(m_visualStyleId).isNull())
        codes.push_back(348);
    }
    if (!KaDbObjectId(m_sunId).isNull())
      codes.push_back(361);
    // Codes are collected by version, not by number, and ucsGroupsInUse adds its own. Sorting
    // first brings equal codes together, which std::unique needs to drop repeats.
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    warnGroupsLeftOut(pObject, codes, version);
  }
  KaDbHostAppServices* pHost = database() ? database()->appServices() : nullptr;
  if (saveType != KaDb::kDwg || version > KaDb::kDHL_2004 || !pHost || !pHost->getSAVEROUNDTRIP())
    return deeper;
  KaResBufPtr pHead, pTail;
  // Each entry is a 102 item with the name, followed by its value. The 102 items are the
  // boundaries by which composeForLoad tells entries apart.
  const auto entry = [&](const wchar_t* name, const KaResBufPtr& pValue) {
    append(pHead, pTail, KaResBuf::newRb(102, name));
    if (!pValue.isNull())
      append(pHead, pTail, pValue);
  };
  // This entry is written even when the flag is false, so the chain has at least one entry when it
  // is appended below.
  entry(L"CAMERAPLOTTABLE", KaResBuf::newRb(70, static_cast<KaInt16>(m_cameraPlottable ? 1 : 0)));
  if (!KaDbObjectId(m_liveSectionId).isNull())
    entry(L"LIVESECTIONID", KaResBuf::newRb(330, KaDbObjectId(m_liveSectionId)));
  if (!KaDbObjectId(m_backgroundId).isNull())
    entry(L"BACKGROUND", KaResBuf::newRb(330, KaDbObjectId(m_backgroundId)));
  if (!KaDbObjectId(m_visualStyleId).isNull())
    entry(L"VISUALSTYLE", KaResBuf::newRb(340, KaDbObjectId(m_visualStyleId)));
  // The other ids only have to be non-null, but the sun must also open, so an id whose object is
  // gone is not stored.
  if (!KaDbObjectId(m_sunId).openObject(KaDb::kForRead).isNull())
    entry(L"SUNID", KaResBuf::newRb(360, KaDbObjectId(m_sunId)));
  if (version <= KaDb::kDHL_R14)
  {
    // The UCS entry has several values, in the fixed order 72, three 10s for origin, x axis and y
    // axis, 146, an optional 340 and 79. composeForLoad reads by position, as the three 10s can be
    // told apart only by their order.
    entry(L"UCS", KaResBuf::newRb(72, static_cast<KaInt16>(m_ucsSaved ? 1 : 0)));
    append(pHead, pTail, KaResBuf::newRb(10, m_origin));
    append(pHead, pTail, KaResBuf::newRb(10, KaGePoint3d(m_xAxis.x, m_xAxis.y, m_xAxis.z)));
    append(pHead, pTail, KaResBuf::newRb(10, KaGePoint3d(m_yAxis.x, m_yAxis.y, m_yAxis.z)));
    append(pHead, pTail, KaResBuf::newRb(146, m_elevation));
    if (!KaDbObjectId(m_baseUcsId).isNull())
      append(pHead, pTail, KaResBuf::newRb(340, KaDbObjectId(m_baseUcsId)));
    append(pHead, pTail, KaResBuf::newRb(79, static_cast<KaInt16>(m_orthoView)));
    entry(L"VIEW", KaResBuf::newRb(281, static_cast<KaInt8>(m_renderMode)));
  }
  pObject->createXrecord(KaString(kRoundTripKey), KaDb::kDrcIgnore)->appendRbChain(pHead.get());
  return deeper;
}

// Takes the round-trip xrecord apart, restores the fields from the entries it knows and hands the
// remaining items to keepRoundTripRest. Entries may come in any order, and an absent one leaves
// its field alone.
void KaDbViewTableRecordImpl::composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  KaDbAbstractViewTableRecordImpl::composeForLoad(pObject, saveType, version);
  if (!m_id.isNull())
    if (KaDbObjectId dictId = pObject->extensionDictionary(); !dictId.isNull())
    {
      KaDbDictionaryPtr pDict = KaDbDictionary::cast(dictId.openObject(KaDb::kForWrite).get());
      KaSmartPtr<KaDbXrecord> pRec =
          pDict.isNull() ? KaSmartPtr<KaDbXrecord>()
                         : KaDbXrecord::cast(pDict->getAt(KaString(kRoundTripKey), KaDb::kForWrite).get());
      if (!pRec.isNull())
      {
        std::vector<KaResBufPtr> items;
        // The vector holds every item by smart pointer, so the links can be cut further down
        // without losing the items that follow.
        for (KaResBufPtr p = pRec->rbChain(database()); !p.isNull(); p = p->next())
          items.push_back(p);
        // Marks the items already dealt with. Whatever is still unmarked at the end is kept for
        // others, including entries with unknown names.
        std::vector<bool> consumed(items.size(), false);
        static const wchar_t* const kNames[] = {L"BACKGROUND", L"CAMERAPLOTTABLE", L"LIVESECTIONID",
                                                L"SUNID",      L"UCS",             L"VIEW",
                                                L"VISUALSTYLE"};
        for (std::size_t i = 0; i < items.size(); ++i)
        {
          if (consumed[i] || items[i]->restype() != 102)
            continue;
          // Names are compared without regard to case, and the spelling in kNames then replaces
          // the one read, so the exact comparisons with key below work.
          const KaString name = items[i]->getString();
          const wchar_t* match = nullptr;
          for (const wchar_t* known : kNames)
            if (name.iCompare(known) == 0)
              match = known;
          if (!match)
            continue;
          consumed[i] = true;
          const KaString key(match);
          if (key == L"UCS")
          {
            // The codes expected one after another, in the order decomposeObject writes them. With
            // no base UCS the chain is 72, 10, 10, 10, 146, 79: at step 5 the item is 79, so the
            // step is passed over without advancing j, and step 6 takes it.
            static const int kCodes[] = {72, 10, 10, 10, 146, 340, 79};
            std::size_t j = i + 1;
            for (std::size_t step = 0; step < 7 && j < items.size(); ++step)
            {
              const KaResBuf& rb = *items[j];
              if (kCodes[step] == 340 && rb.restype() != 340)
                continue; // the base UCS is optional
              // The first item with an unexpected code ends the reading; fields set by the earlier
              // steps keep their new values.
              if (rb.restype() != kCodes[step])
                break;
              switch (step)
              {
              case 0:
                m_ucsSaved = rb.getInt16() != 0;
                break;
              case 1:
                m_origin = rb.getPoint3d();
                break;
              case 2:
              case 3:
              {
                const KaGePoint3d& at = rb.getPoint3d();
                (step == 2 ? m_xAxis : m_yAxis) = KaGeVector3d(at.x, at.y, at.z);
                break;
              }
              case 4:
                m_elevation = rb.getDouble();
                break;
              case 5:
                m_baseUcsId = rb.getObjectId(database());
                break;
              default:
                m_orthoView = static_cast<KaDb::OrthographicView>(rb.getInt16());
                break;
              }
              consumed[j++] = true;
            }
            // A broken entry reaches to the next entry.
            for (; j < items.size() && items[j]->restype() != 102; ++j)
              consumed[j] = true;
            continue;
          }
          // A name at the very end has no value. It is already marked consumed, so it does not
          // return in the remaining chain.
          if (i + 1 >= items.size())
            continue;
          const KaResBuf& value = *items[i + 1];
          consumed[i + 1] = true;
          // A value counts only if its code fits the name, such as 330 for BACKGROUND but 340 for
          // VISUALSTYLE. With another code the field stays as it was.
          const int code = value.restype();
          if (key == L"BACKGROUND" && code == 330)
            m_backgroundId = value.getObjectId(database());
          else if (key == L"LIVESECTIONID" && code == 330)
            m_liveSectionId = value.getObjectId(database());
          else if (key == L"VISUALSTYLE" && code == 340)
            m_visualStyleId = value.getObjectId(database());
          else if (key == L"CAMERAPLOTTABLE" && code == 70)
            m_cameraPlottable = value.getInt16() != 0;
          else if (key == L"VIEW" && code == 281)
            setRenderMode(static_cast<KaUInt8>(value.getInt8()));
          else if (key == L"SUNID" && code == 360)
          {
            // The sun is the one object here that the record owns, so its owner is set to this
            // record as well; the id is kept even if the object cannot be opened.
            m_sunId = value.getObjectId(database());
            if (KaDbObjectPtr pSun = KaDbObjectId(m_sunId).openObject(KaDb::kForWrite); !pSun.isNull())
              pSun->setOwnerId(m_id);
          }
        }
        KaResBufPtr pHead, pTail;
        for (std::size_t i = 0; i < items.size(); ++i)
          if (!consumed[i])
          {
            // Each item still points to its old neighbour, which may have been consumed. Cutting
            // the link first keeps consumed items out of the new chain: if the second of a, b, c
            // is consumed, the result is a, c.
            items[i]->setNext(nullptr);
            append(pHead, pTail, items[i]);
          }
        KaDbAbstractViewTableRecordImpl::keepRoundTripRest(pObject, pDict, pRec, pHead.get(), database());
      }
    }
  // This has to come after the entries are read, because a VIEW entry may just have set the render
  // mode.
  composeForLoadRenderMode(pObject, saveType, version);
}

KaDbViewTableRecord::KaDbViewTableRecord() : KaDbAbstractViewTableRecord(new KaDbViewTableRecordImpl) {}

KaDbViewTableRecord::KaDbViewTableRecord(KaDbAbstractViewTableRecordImpl* pImpl) : KaDbAbstractViewTableRecord(pImpl) {}

bool KaDbViewTableRecord::isPaperspaceView() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->isPaperSpaceView();
}

void KaDbViewTableRecord::setIsPaperspaceView(bool paper)
{
  assertWriteEnabled();
  Impl::getImpl(this)->setIsPaperSpaceView(paper);
}

bool KaDbViewTableRecord::isUcsAssociatedToView() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_ucsSaved;
}

// With the flag off, dwgOutOwn and dxfOutOwn skip the UCS fields, although they remain in memory.
void KaDbViewTableRecord::disassociateUcsFromView()
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_ucsSaved = false;
}

bool KaDbViewTableRecord::isCameraPlottable() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_cameraPlottable;
}

void KaDbViewTableRecord::setIsCameraPlottable(bool plottable)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_cameraPlottable = plottable;
}

// subClose uses this id to decide whether there is a camera to update or to erase.
KaDbObjectId KaDbViewTableRecord::camera() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_cameraId;
}

void KaDbViewTableRecord::setCamera(const KaDbObjectId& id)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_cameraId = id;
}

KaDbObjectId KaDbViewTableRecord::liveSection() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_liveSectionId;
}

void KaDbViewTableRecord::setLiveSection(const KaDbObjectId& id)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_liveSectionId = id;
}

namespace
{
// The first item of the view-info chain with the present code, stopping at the absent one.
KaResBufPtr viewInfoItem(const KaDbViewTableRecord* pRecord, int present, int absent)
{
  // viewInfo takes a non-const record because it can create the xrecord. Passing false means that
  // reading a view never adds one.
  KaSmartPtr<KaDbXrecord> pRec = Impl::viewInfo(const_cast<KaDbViewTableRecord*>(pRecord), false);
  if (pRec.isNull())
    return KaResBufPtr();
  for (KaResBufPtr p = pRec->rbChain(pRecord->database()); !p.isNull(); p = p->next())
  {
    if (p->restype() == present)
      return p;
    if (p->restype() == absent)
      break;
  }
  return KaResBufPtr();
}

// Rewrites the item of the view-info chain with either code: f changes it in place and answers whether
// anything changed.
template <class F>
void changeViewInfo(KaDbViewTableRecord* pRecord, int present, int absent, F&& f)
{
  // Creating the xrecord here is what lets a setter work on a view that has no view info yet. A
  // chain with neither code is left unchanged.
  KaSmartPtr<KaDbXrecord> pRec = Impl::viewInfo(pRecord, true);
  if (pRec.isNull())
    return;
  KaResBufPtr pChain = pRec->rbChain(pRecord->database());
  for (KaResBufPtr p = pChain; !p.isNull(); p = p->next())
    if (p->restype() == present || p->restype() == absent)
    {
      // f edits the item while it is linked in the chain, so storing from the head keeps the other
      // items and their order. An answer of false saves a needless rewrite.
      if (f(*p))
        pRec->setFromRbChain(pChain.get(), pRecord->database());
      return;
    }
}
} // namespace

KaString KaDbViewTableRecord::getCategoryName() const
{
  KaResBufPtr p = viewInfoItem(this, 300, 290);
  return p.isNull() ? KaString() : p->getString();
}

// An empty name is stored as a 300 item too, not turned back into 290; getCategoryName returns an
// empty string either way.
void KaDbViewTableRecord::setCategoryName(const KaString& name)
{
  changeViewInfo(this, 300, 290, [&](KaResBuf& rb) {
    rb.setRestype(300);
    rb.setString(name);
    return true;
  });
}

KaString KaDbViewTableRecord::getLayerState() const
{
  KaResBufPtr p = viewInfoItem(this, 302, 292);
  return p.isNull() ? KaString() : p->getString();
}

// An item is either 302 with a name or 292 with false. An empty name turns a 302 back into 292,
// and nothing is rewritten if it is 292 already.
void KaDbViewTableRecord::setLayerState(const KaString& name)
{
  changeViewInfo(this, 302, 292, [&](KaResBuf& rb) {
    if (name.isEmpty())
    {
      if (rb.restype() == 292)
        return false;
      rb.setRestype(292);
      rb.setBool(false);
      return true;
    }
    rb.setRestype(302);
    rb.setString(name);
    return true;
  });
}

KaDbObjectId KaDbViewTableRecord::getLayout() const
{
  // The stored id is resolved against the record's database, so a record outside a database
  // reports no layout.
  if (!database())
    return KaDbObjectId();
  KaResBufPtr p = viewInfoItem(this, 330, 293);
  return p.isNull() ? KaDbObjectId() : p->getObjectId(database());
}

// A null id is stored as 293 with false and any other as 330, the pair of codes getLayout looks
// for.
void KaDbViewTableRecord::setLayout(const KaDbObjectId& id)
{
  changeViewInfo(this, 330, 293, [&](KaResBuf& rb) {
    if (id.isNull())
    {
      if (rb.restype() == 293)
        return false;
      rb.setRestype(293);
      rb.setBool(false);
      return true;
    }
    rb.setRestype(330);
    rb.setObjectId(id);
    return true;
  });
}

bool KaDbViewTableRecord::isViewAssociatedToViewport() const
{
  // Item 294 holds the flag itself and has no second form for a missing value, so -1 is passed as
  // the absent code. Without view info the answer is false.
  KaResBufPtr p = viewInfoItem(this, 294, -1);
  return !p.isNull() && p->getBool();
}

void KaDbViewTableRecord::setViewAssociatedToViewport(bool associated)
{
  changeViewInfo(this, 294, -1, [&](KaResBuf& rb) {
    rb.setBool(associated);
    return true;
  });
}

void KaDbViewTableRecord::getThumbnail(KaBinaryData* pData) const
{
  if (!pData)
    throw KaError(eNullObjectPointer);
  // Clearing comes before the lookup, so a view without a thumbnail gives empty data and not what
  // the caller's buffer held before.
  pData->clear();
  KaSmartPtr<KaDbXrecord> pRec = Impl::thumbnail(const_cast<KaDbViewTableRecord*>(this), false);
  if (pRec.isNull())
    return;
  for (KaResBufPtr p = pRec->rbChain(database()); !p.isNull(); p = p->next())
  {
    // Only 310 items carry image bytes; they are joined in chain order and items with other codes
    // are passed over.
    if (p->restype() != 310)
      continue;
    const KaBinaryData& chunk = p->getBinaryChunk();
    // Chunks of a file may be of any size: the whole image must stay addressable.
    if (chunk.length() > UINT32_MAX - 1 - pData->length())
      throw KaError(eInvalidInput, KaString(L"a view thumbnail larger than an image can be"));
    for (KaUInt8 byte : chunk)
      pData->append(byte);
  }
}

void KaDbViewTableRecord::setThumbnail(const KaBinaryData* pData)
{
  // Null and empty data both remove the image. No xrecord is created for that, but an existing one
  // has its chain replaced by an empty one.
  const bool empty = !pData || pData->isEmpty();
  KaSmartPtr<KaDbXrecord> pRec = Impl::thumbnail(this, !empty);
  if (pRec.isNull())
    return;
  KaResBufPtr pHead, pTail;
  for (unsigned at = 0; !empty && at < pData->length(); at += kThumbnailChunk)
  {
    // The last chunk takes only what is left, so the bytes joined by getThumbnail have exactly the
    // original length.
    const unsigned size = std::min(kThumbnailChunk, pData->length() - at);
    KaBinaryData chunk;
    chunk.resize(size);
    for (unsigned i = 0; i < size; ++i)
      chunk[i] = (*pData)[at + i];
    KaResBufPtr pItem = KaResBuf::newRb(310);
    pItem->setBinaryChunk(chunk);
    append(pHead, pTail, pItem);
  }
  pRec->setFromRbChain(pHead.get(), database());
}

KaResult KaDbViewTableRecord::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbViewTableRecord::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbViewTableRecord::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbViewTableRecord::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}

KaResult KaDbViewTableRecord::dxfInFields_R12(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  return KaDbSymbolTableRecord::dxfInFields_R12(pFiler);
}

// The R12 form is the base record followed by the common view groups. The true argument brings in
// all groups through 71 whatever the filer's version, but leaves out the sun.
void KaDbViewTableRecord::dxfOutFields_R12(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  KaDbSymbolTableRecord::dxfOutFields_R12(pFiler);
  dxfOutView(this, pFiler, true);
}

// The base class closes first, and its result is returned whatever happens to the camera. Nothing
// is done while the database is loading, or for a record that is neither new nor modified.
KaResult KaDbViewTableRecord::subClose()
{
  const KaResult res = KaDbAbstractViewTableRecord::subClose();
  KaDbDatabase* pDb = database();
  if (!pDb || pDb->isDatabaseLoading() || !(isNewObject() || isModified()))
    return res;
  const KaDbObjectId cameraId = camera();
  const bool cameraThere = !cameraId.isNull() && !cameraId.isErased();
  // An erased record that is closing during an undo is treated like a live one, so its camera is
  // updated and not erased.
  if (!isErased() || isUndoing())
  {
    // A new record reaches the updater even without a camera. An older one does so only if its
    // camera id is set and not erased, so changing a view without a camera does not call it.
    if (isNewObject() || cameraThere)
      kadbUpdateViewTableRecordCamera(this);
  }
  else if (cameraThere)
  {
    if (KaDbObjectPtr pCamera = cameraId.openObject(KaDb::kForWrite); !pCamera.isNull())
      pCamera->erase();
  }
  return res;
}
