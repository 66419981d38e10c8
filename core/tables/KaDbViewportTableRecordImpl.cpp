/*
 * Audits a tiled viewport's stored values and adapts them to older formats on save and load. The
 * audit reports each bad value and changes it only when fixing is on. Saving appends a marked
 * section to an xrecord under the object, or, for other than DWG, collects the group codes the
 * target version cannot hold and passes them on for a warning. Loading walks that section in the
 * order it was written, copies the values into the members and cuts it out of the chain. Writer
 * and reader therefore share one key and one sequence of groups, which must change together.
 */
#include "KaDbViewportTableRecordImpl.h"
#include "KaDbAuditInfo.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbHostAppServices.h"
#include "KaDbObjectNames.h"
#include "KaDbViewportTableRecord.h"
#include "KaDbXrecord.h"
#include "KaResBuf.h"
#include "KaRxInit.h"

#include <algorithm>
#include <cmath>

namespace
{
// Both the save and the load side use this key; with two different keys a saved section would not
// be found again.
const wchar_t kRoundTripKey[] = L"ACAD_XREC_ROUNDTRIP";

// The chain links only forwards, so the predecessor is found by walking from the head. The result
// is null when the node is the head itself or is not in the chain.
KaResBufPtr nodeBefore(const KaResBufPtr& pHead, const KaResBuf* pNode)
{
  KaResBufPtr p = pHead;
  while (!p.isNull() && p->next().get() != pNode)
    p = p->next();
  return p;
}
} // namespace

// The base class checks run first, even without audit info. After that each failed test counts one
// error, and the total goes to the audit as found and, when fixing, as fixed too. The order
// matters, since later repairs build on earlier ones.
void KaDbViewportTableRecordImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbAbstractViewTableRecordImpl::audit(pAudit);
  if (!pAudit)
    return;
  const bool fix = pAudit->fixErrors();
  KaDbObjectPtr pSelf = m_id.openObject(KaDb::kForRead, true);
  KaDbHostAppServices* pHost = database() ? database()->appServices() : nullptr;
  const auto text = [&](unsigned id, auto... args) { return pHost ? pHost->formatMessage(id, args...) : KaString(); };
  const double d = database() && database()->getMEASUREMENT() == KaDb::kMetric ? 10.0 : 0.5;
  int errors = 0;
  const auto report = [&](const KaString& value, const KaString& validation, const KaString& fixText) {
    ++errors;
    pAudit->printError(pSelf.get(), value, validation, fixText);
  };
  // Written as a negated comparison so that NaN fails as well as zero and negative values. A
  // usable y spacing is preferred to the default: x = 0 with y = 2 gives x = 2, while both at 0 in
  // a metric drawing give x = 10.
  if (!(m_snapSpacing.x >= 1e-13))
  {
    report(text(655, m_snapSpacing.x), text(553), text(568, d));
    if (fix)
      m_snapSpacing.x = m_snapSpacing.y >= 1e-13 ? m_snapSpacing.y : d;
  }
  // When fixing, x is already valid here, so y can copy it without a test of its own.
  if (!(m_snapSpacing.y >= 1e-13))
  {
    report(text(656, m_snapSpacing.y), text(553), text(568, d));
    if (fix)
      m_snapSpacing.y = m_snapSpacing.x;
  }
  // Zero is a permitted grid spacing, unlike a snap spacing; only negative values are reported.
  if (m_gridSpacing.x < 0.0)
  {
    report(text(657, m_gridSpacing.x), text(554), text(568, 0.0));
    if (fix)
      m_gridSpacing.x = 0.0;
  }
  if (m_gridSpacing.y < 0.0)
  {
    report(text(658, m_gridSpacing.y), text(554), text(568, 0.0));
    if (fix)
      m_gridSpacing.y = 0.0;
  }
  const double tol = KaGeContext::gTol.equalVector();
  // An axis within the tolerance of unit length is left untouched. A longer or shorter one keeps
  // its direction, so (0, 0, 2) becomes (0, 0, 1); one too short to have a direction takes the
  // fallback.
  const auto unitAxis = [&](KaGeVector3d& axis, const KaGeVector3d& fallback, unsigned value) {
    const double length = axis.length();
    if (length > tol && std::fabs(length - 1.0) <= tol)
      return;
    report(text(value), KaString(), text(674));
    if (fix)
      axis = length > tol ? axis / length : fallback;
  };
  unitAxis(m_xAxis, KaGeVector3d::kXAxis, 669);
  unitAxis(m_yAxis, KaGeVector3d::kYAxis, 670);
  // Runs after both axes have been normalised. The x axis is kept and y is replaced by a
  // perpendicular of it.
  if (!m_xAxis.isPerpendicularTo(m_yAxis))
  {
    report(text(671), KaString(), text(790));
    if (fix)
      m_yAxis = m_xAxis.perpVector();
  }
  // The negated form also catches NaN, which would pass a plain test for greater than 1e100.
  if (!(std::fabs(m_center.x) <= 1e100) || !(std::fabs(m_center.y) <= 1e100))
  {
    report(text(672, m_center.x, m_center.y), text(563), text(673));
    if (fix)
    {
      m_center = KaGePoint2d(0.0, 0.0);
      pAudit->requestRegen();
    }
  }
  if (!KaDbObjectId(m_sunId).isNull())
  {
    // The class is looked up by name at run time, because it may not be registered. In that case
    // the type check is skipped with a note that does not count as an error.
    KaRxClass* pSunClass = nullptr;
    if (KaRxDictionary* pClasses = karxClassDictionary())
      pSunClass = dynamic_cast<KaRxClass*>(pClasses->getAt(KaString(L"AcDbSun")).get());
    if (!pSunClass)
      pAudit->printInfo(KaString(L"AcDbSun class is not registered (object type check is skipped)"));
    else if (KaDbObjectPtr pSun = KaDbObjectId(m_sunId).openObject(KaDb::kForRead);
             !pSun.isNull() && !pSun->isKindOf(pSunClass))
    {
      report(text(844, kaDbGetObjectName(pSun.get()).c_str()), text(563), text(581));
      if (fix)
      {
        // The object was opened for reading, so it must be upgraded before it can be erased. The
        // replacement is attached through the record, which is opened for writing just for this.
        pSun->upgradeOpen();
        pSun->erase(true);
        KaDbObjectPtr pNew(pSunClass->create());
        KaDbObjectPtr pWritable = m_id.openObject(KaDb::kForWrite);
        if (auto* pRecord = KaDbViewportTableRecord::cast(pWritable.get()).get(); pRecord && !pNew.isNull())
          pRecord->setSun(pNew.get());
      }
    }
  }
  if (errors == 0)
    return;
  pAudit->errorsFound(errors);
  if (fix)
    pAudit->errorsFixed(errors);
}

bool KaDbViewportTableRecordImpl::decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType,
                                                  KaDb::DwgVersion version)
{
  const bool deeper = KaDbAbstractViewTableRecordImpl::decomposeObject(pObject, saveType, version);
  KaDbHostAppServices* pHost = database() ? database()->appServices() : nullptr;
  if (saveType == KaDb::kDwg && version > KaDb::kDHL_R12 && version <= KaDb::kDHL_R14 && pHost &&
      pHost->getSAVEROUNDTRIP())
  {
    KaDb::OrthographicView view = KaDb::kNonOrthoView;
    const bool ortho = static_cast<KaDbViewportTableRecord*>(pObject)->isUcsOrthographic(view);
    // The section is a flat list: marker 102 "UCS", then 74, 71, three 10s (origin, x axis, y
    // axis), 146 and 79, then marker 102 "VIEW" and 281. The three 10s are told apart by position
    // alone.
    KaResBufPtr pHead = KaResBuf::newRb(102, L"UCS");
    KaResBufPtr pTail = pHead;
    const auto add = [&](const KaResBufPtr& p) {
      pTail->setNext(p.get());
      pTail = p;
    };
    add(KaResBuf::newRb(74, static_cast<KaInt16>(m_extraIconFlag ? 1 : 0)));
    add(KaResBuf::newRb(71, static_cast<KaInt16>(m_ucsSaved ? 1 : 0)));
    add(KaResBuf::newRb(10, m_origin));
    add(KaResBuf::newRb(10, KaGePoint3d(m_xAxis.x, m_xAxis.y, m_xAxis.z)));
    add(KaResBuf::newRb(10, KaGePoint3d(m_yAxis.x, m_yAxis.y, m_yAxis.z)));
    add(KaResBuf::newRb(146, m_elevation));
    add(KaResBuf::newRb(79, static_cast<KaInt16>(ortho ? view : KaDb::kNonOrthoView)));
    add(KaResBuf::newRb(102, L"VIEW"));
    add(KaResBuf::newRb(281, static_cast<KaInt8>(m_renderMode)));
    pObject->createXrecord(KaString(kRoundTripKey), KaDb::kDrcIgnore)->appendRbChain(pHead.get());
  }
  if (saveType != KaDb::kDwg && version <= KaDb::kDHL_2004)
  {
    // What the version's form cannot hold is named; the 2007 properties but the ambient colour travel in
    // the table's round-trip xrecord from R14 on.
    std::vector<int> codes;
    if (version <= KaDb::kDHL_R14)
    {
      ucsGroupsInUse(codes);
      if (m_extraIconFlag)
        codes.push_back(74);
    }
    // With the round trip on, R14 and later report only the ambient colour groups 63 and 421 from
    // the view properties. With it off, a grid major of 10 also adds 61 to the list.
    const bool tableKeeps = version >= KaDb::kDHL_R14 && pHost && pHost->getSAVEROUNDTRIP();
    if (!tableKeeps)
    {
      if (m_gridFlags != (kGridBeyondLimits | kGridAdaptive))
        codes.push_back(60);
      if (m_gridMajor != 5)
        codes.push_back(61);
    }
    std::vector<int> properties;
    viewPropertyGroupsInUse(properties, true);
    for (int code : properties)
      if (!tableKeeps || code == 63 || code == 421)
        codes.push_back(code);
    std::sort(codes.begin(), codes.end());
    warnGroupsLeftOut(pObject, codes, version);
  }
  // A drawing first read from 2004 or older gets the ambient colour of its time when saved as 2007.
  if (database() && database()->originalFileVersion() <= static_cast<KaDb::DwgVersion>(26) &&
      version == KaDb::kDHL_2007)
    m_ambientColor.setColorIndex(250);
  return deeper;
}

void KaDbViewportTableRecordImpl::composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType,
                                                 KaDb::DwgVersion version)
{
  KaDbAbstractViewTableRecordImpl::composeForLoad(pObject, saveType, version);
  // A record without an id yet is not asked for an extension dictionary.
  if (KaDbObjectId dictId = m_id.isNull() ? KaDbObjectId() : pObject->extensionDictionary(); !dictId.isNull())
  {
    KaDbDictionaryPtr pDict = KaDbDictionary::cast(dictId.openObject(KaDb::kForWrite).get());
    KaSmartPtr<KaDbXrecord> pRec =
        pDict.isNull() ? KaSmartPtr<KaDbXrecord>()
                       : KaDbXrecord::cast(pDict->getAt(KaString(kRoundTripKey), KaDb::kForWrite).get());
    KaResBufPtr pChain = pRec.isNull() ? KaResBufPtr() : pRec->rbChain(database());
    KaResBufPtr pMarker;
    for (KaResBufPtr p = pChain; !p.isNull() && pMarker.isNull(); p = p->next())
      if (p->restype() == 102 && p->getString() == L"UCS")
        pMarker = p;
    if (!pMarker.isNull())
    {
      // Each entry in order; reading stops at the first that is missing or of another group.
      static const int kCodes[] = {74, 71, 10, 10, 10, 146, 340, 341, 79, 102, 281};
      KaResBufPtr p = pMarker->next();
      bool whole = true;
      for (int step = 0; step < 11; ++step)
      {
        const int code = kCodes[step];
        // These two groups are optional: when one is absent the step is passed over without
        // advancing, so the same node is tested against the next code.
        if ((code == 340 || code == 341) && (p.isNull() || p->restype() != code))
          continue;
        if (p.isNull() || p->restype() != code || (code == 102 && p->getString() != L"VIEW"))
        {
          // Values taken before the break stay in the members; only the remaining ones keep what
          // they had.
          whole = false;
          break;
        }
        switch (step)
        {
        case 0:
          m_extraIconFlag = p->getInt16() != 0;
          break;
        case 1:
          m_ucsSaved = p->getInt16() != 0;
          break;
        case 2:
          m_origin = p->getPoint3d();
          break;
        case 3:
        case 4:
        {
          // The axes were stored as points under group 10, so the coordinates are turned back into
          // a vector.
          const KaGePoint3d& at = p->getPoint3d();
          (step == 3 ? m_xAxis : m_yAxis) = KaGeVector3d(at.x, at.y, at.z);
          break;
        }
        case 5:
          m_elevation = p->getDouble();
          break;
        case 6:
          m_namedUcsId = p->getObjectId(database());
          break;
        case 7:
          m_baseUcsId = p->getObjectId(database());
          break;
        case 8:
          m_orthoView = static_cast<KaDb::OrthographicView>(p->getInt16());
          break;
        case 10:
          setRenderMode(static_cast<KaUInt8>(p->getInt8()));
          break;
        default:
          break;
        }
        p = p->next();
      }
      // Unlinks the section and keeps its neighbours. A chain A, UCS section, B becomes A, B; when
      // the marker is the head, the chain starts at B.
      KaResBufPtr pBefore = pMarker == pChain ? KaResBufPtr() : nodeBefore(pChain, pMarker.get());
      // The whole section goes; a broken one with everything after it.
      KaResBufPtr pAfter = whole ? p : KaResBufPtr();
      if (pBefore.isNull())
        pChain = pAfter;
      else
        pBefore->setNext(pAfter.get());
      KaDbAbstractViewTableRecordImpl::keepRoundTripRest(pObject, pDict, pRec, pChain.get(), database());
    }
  }
  // Runs whether or not a section was found, and after any render mode from it has been set.
  composeForLoadRenderMode(pObject, saveType, version);
}
