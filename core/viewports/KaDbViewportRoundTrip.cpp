/*
 * Carries viewport settings through a save to an older format and back. The writer gathers them
 * into one chain of type and value items, hangs it on the viewport as an xrecord, and hands the
 * group numbers of what it could not carry to a warning. The reader finds sections by their
 * markers, applies the values, cuts them out and stores what is left, erasing an emptied record.
 * Both sides share section names and group codes, so a change to one needs the same change in the
 * other.
 */
#include "KaDbViewport.h"
#include "KaDbViewportImpl.h"
#include "KaDbAbstractViewTableRecordImpl.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbHostAppServices.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbObjectNames.h"
#include "KaDbVisualStyle.h"
#include "KaDbXrecord.h"
#include "KaError.h"
#include "KaResBuf.h"

#include <algorithm>
#include <vector>

// The settings an older version cannot hold travel in the xrecord "ACAD_XREC_ROUNDTRIP" of the viewport's
// extension dictionary, as sections led by a 102 item naming them; what travels nowhere is named.

namespace
{
using Impl = KaDbViewportImpl;
using V = KaDbViewport;
const wchar_t kRoundTripKey[] = L"ACAD_XREC_ROUNDTRIP";

// Links items in the order of the add calls; the tail spares a walk through the list for each
// append.
class Chain
{
public:
  void add(const KaResBufPtr& p)
  {
    if (m_head.isNull())
      m_head = p;
    else
      m_tail->setNext(p.get());
    m_tail = p;
  }
  void section(const wchar_t* name) { add(KaResBuf::newRb(102, name)); }
  // A reference only to an object that is there.
  void reference(const wchar_t* name, int code, const KaDbObjectId& id)
  {
    if (id.isErased())
      return;
    section(name);
    add(KaResBuf::newRb(code, id));
  }
  const KaResBufPtr& head() const { return m_head; }

private:
  KaResBufPtr m_head;
  // Null exactly when the head is null, else the last item added.
  KaResBufPtr m_tail;
};

// The grid mode bits 18-21 of the status word as the GRIDDISPLAY value 1, 2, 4, 8.
constexpr KaUInt32 kGridBits[] = {V::kGridNotBoundToLimits, V::kAdaptiveGrid, V::kGridSubdivisionNotRestricted,
                                  V::kGridFollow};
// A viewport with just this grid bit set loses nothing when the grid bits cannot be kept.
constexpr KaUInt32 kDefaultGridBits = V::kAdaptiveGrid;

// Bit i of the result mirrors kGridBits[i], so the order of that array is part of the stored
// format. With only kAdaptiveGrid and kGridFollow set the result is 2 | 8 = 10.
KaInt16 gridDisplay(const Impl* p)
{
  KaInt16 value = 0;
  for (int i = 0; i < 4; ++i)
    if (p->statusBit(kGridBits[i]))
      value = static_cast<KaInt16>(value | (1 << i));
  return value;
}

// Looks at the origin and the axes only; elevation, orthographic view and the UCS ids are tested
// by the caller.
bool worldUcs(const Impl* p)
{
  return p->m_origin == KaGePoint3d() && p->m_xAxis.isEqualTo(KaGeVector3d::kXAxis) &&
         p->m_yAxis.isEqualTo(KaGeVector3d::kYAxis);
}

// The style a render mode of 0 stands for: nothing is lost when the viewport has it.
bool isWireframeStyle(KaDbDatabase* pDb, const KaDbObjectId& id)
{
  if (id.isNull())
    return true;
  // A dictionary that cannot be opened gives false, so the caller names the style as lost rather
  // than passing over it.
  try
  {
    KaDbDictionaryPtr pStyles =
        KaDbDictionary::cast(pDb->getVisualStyleDictionaryId(false).openObject(KaDb::kForRead).get());
    return !pStyles.isNull() && pStyles->getAt(KaString(L"2dWireframe")) == id;
  }
  catch (const KaError&)
  {
    return false;
  }
}

// The item before p in the chain from pHead (null when p is the head).
KaResBufPtr itemBefore(const KaResBufPtr& pHead, const KaResBuf* p)
{
  // pPrev trails one item behind q, and the loop stops at p before taking it, which is why the
  // head yields null.
  KaResBufPtr pPrev;
  for (KaResBufPtr q = pHead; !q.isNull() && q.get() != p; q = q->next())
    pPrev = q;
  return pPrev;
}

// The 102 marker of the section, null when the chain has none.
KaResBufPtr findSection(const KaResBufPtr& pHead, const wchar_t* name)
{
  for (KaResBufPtr p = pHead; !p.isNull(); p = p->next())
    if (p->restype() == 102 && p->getString() == name)
      return p;
  return KaResBufPtr();
}

// Cuts the items from pFirst up to (not including) pAfter out of the chain.
void cut(KaResBufPtr& pHead, const KaResBufPtr& pFirst, const KaResBufPtr& pAfter)
{
  // With nothing before pFirst the section leads the chain, so the caller's own head moves to
  // pAfter, which is null when nothing follows.
  KaResBufPtr pBefore = itemBefore(pHead, pFirst.get());
  if (pBefore.isNull())
    pHead = pAfter;
  else
    pBefore->setNext(pAfter.get());
}

// Thrown while the UCS section is read and caught there; it carries no data because each break is
// handled alike.
struct BadSection
{
};

// Steps to the item behind p and returns it, or throws when there is none or its code differs.
// Starting from a section's marker it gives the section's first value.
KaResBufPtr expect(const KaResBufPtr& p, int code)
{
  KaResBufPtr next = p.isNull() ? KaResBufPtr() : p->next();
  if (next.isNull() || next->restype() != code)
    throw BadSection();
  return next;
}
} // namespace

// Each setting goes either into the chain or, when it cannot be kept and is not at its default,
// into the list of lost groups.
void KaDbViewportImpl::writeRoundTrip(KaDbViewport* pViewport, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  if (version > KaDb::kDHL_2004)
    return;
  KaDbDatabase* pDb = pViewport->database();
  KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr;
  const bool roundTrip = pHost && pHost->getSAVEROUNDTRIP() && version > KaDb::kDHL_R12;
  // R14 and older keep the newer settings only in a DWG file; R12 holds no xrecord at all.
  const bool oldForm = version <= KaDb::kDHL_R14;
  // With the setting on, R14 as DWG keeps the sections, R14 as DXF names them as lost, and 2000 or
  // 2004 keeps them in either form.
  const bool kept = roundTrip && (!oldForm || saveType == KaDb::kDwg);
  std::vector<int> lost;
  Chain chain;
  if (oldForm)
  {
    // Matters only where no UCS section is written: a viewport on the plain world UCS then gives
    // no warning.
    const bool ucsInUse = !worldUcs(this) || m_elevation != 0.0 || m_orthoView != KaDb::kNonOrthoView ||
                          !m_namedUcsId.isNull() || !m_baseUcsId.isNull();
    if (kept)
    {
      if (version >= 20)
      {
        // The reader takes these items strictly in this order: 74, 71, three 10s for origin, X
        // axis and Y axis, 146, the optional 340 and 341, then 79.
        chain.section(L"UCS");
        chain.add(KaResBuf::newRb(74, KaInt16(m_ucsIconAtOriginFiled ? 1 : 0)));
        chain.add(KaResBuf::newRb(71, KaInt16(m_ucsPerViewport ? 1 : 0)));
        chain.add(KaResBuf::newRb(10, m_origin));
        chain.add(KaResBuf::newRb(10, KaGePoint3d(m_xAxis.x, m_xAxis.y, m_xAxis.z)));
        chain.add(KaResBuf::newRb(10, KaGePoint3d(m_yAxis.x, m_yAxis.y, m_yAxis.z)));
        chain.add(KaResBuf::newRb(146, m_elevation));
        // An erased UCS is left out, not written as a dead reference; the reader copes with either
        // id being absent.
        if (!KaDbObjectId(m_namedUcsId).isErased())
          chain.add(KaResBuf::newRb(340, KaDbObjectId(m_namedUcsId)));
        if (!KaDbObjectId(m_baseUcsId).isErased())
          chain.add(KaResBuf::newRb(341, KaDbObjectId(m_baseUcsId)));
        chain.add(KaResBuf::newRb(79, KaInt16(m_orthoView)));
      }
      else if (ucsInUse)
        lost.insert(lost.end(), {110, 111, 112});
      // Has to follow the 79 item directly, since the reader gets here by stepping on from the UCS
      // section.
      chain.section(L"VIEW");
      chain.add(KaResBuf::newRb(281, KaInt8(m_renderMode)));
      if (!m_clipEntityId.isNull())
      {
        chain.section(L"NONRECTVIEWCLIP");
        chain.add(KaResBuf::newRb(330, KaDbObjectId(m_clipEntityId)));
      }
      chain.section(L"NEWVIEWCONTROL");
      // A viewport that is on, locked and transparent gives 0 | 2 | 4 = 6.
      chain.add(KaResBuf::newRb(280, KaInt8((statusBit(V::kOff) ? 1 : 0) | (statusBit(V::kLocked) ? 2 : 0) |
                                            (statusBit(V::kTransparent) ? 4 : 0))));
    }
    else
    {
      if (ucsInUse)
        lost.insert(lost.end(), {110, 111, 112});
      if (m_renderMode != 0)
        lost.push_back(281);
      if (!m_clipEntityId.isNull())
        lost.push_back(340);
      if (statusBit(V::kLocked))
        lost.push_back(90);
    }
    // Named even when the other settings are kept, as no section carries the plot style sheet.
    if (!m_plotStyleSheet.isEmpty())
      lost.push_back(1);
  }
  // A mode of 0 needs neither section nor warning.
  if (version <= KaDb::kDHL_2000 && m_shadePlotMode != 0)
  {
    if (kept)
    {
      chain.section(L"SHADEPLOT");
      chain.add(KaResBuf::newRb(70, m_shadePlotMode));
    }
    else
      lost.push_back(170);
  }
  const KaDbObjectId sunId = m_sunId;
  if (kept)
  {
    // From here on a section is one marker and one value, looked up by name on reading, so their
    // order among themselves is free.
    chain.reference(L"BACKGROUND", 330, m_backgroundId);
    chain.reference(L"VISUALSTYLE", 340, m_visualStyleId);
    chain.section(L"GRIDDISPLAY");
    chain.add(KaResBuf::newRb(70, gridDisplay(this)));
    chain.section(L"GRIDMAJOR");
    chain.add(KaResBuf::newRb(70, m_gridMajor));
    chain.section(L"DEFAULTLIGHTING");
    chain.add(KaResBuf::newRb(280, KaInt8(m_defaultLightingOn ? 1 : 0)));
    chain.section(L"DEFAULTLIGHTINGTYPE");
    chain.add(KaResBuf::newRb(70, KaInt16(m_defaultLightingType)));
    chain.section(L"BRIGHTNESS");
    chain.add(KaResBuf::newRb(141, m_brightness));
    chain.section(L"CONTRAST");
    chain.add(KaResBuf::newRb(142, m_contrast));
    chain.reference(L"SUNID", 360, sunId);
    chain.reference(L"SHADEPLOTID", 330, m_shadePlotId);
  }
  else
  {
    if (!KaDbObjectId(m_backgroundId).isNull())
      lost.push_back(332);
    if (!isWireframeStyle(pDb, m_visualStyleId))
      lost.push_back(348);
    if ((m_status & (kGridBits[0] | kGridBits[1] | kGridBits[2] | kGridBits[3])) != kDefaultGridBits)
      lost.push_back(90);
    if (m_gridMajor != 5)
      lost.push_back(61);
    if (!m_defaultLightingOn)
      lost.push_back(292);
    if (m_defaultLightingType != 1)
      lost.push_back(282);
    if (m_brightness != 0.0)
      lost.push_back(141);
    if (m_contrast != 0.0)
      lost.push_back(142);
    if (!sunId.isNull())
      lost.push_back(361);
    if (!KaDbObjectId(m_shadePlotId).isNull())
      lost.push_back(333);
  }
  // Group 90 can be pushed twice, for the locked flag and for the grid bits. Since unique drops
  // only neighbouring duplicates, {90, 348, 90, 61} is first sorted to {61, 90, 90, 348} and then
  // becomes {61, 90, 348}.
  std::sort(lost.begin(), lost.end());
  lost.erase(std::unique(lost.begin(), lost.end()), lost.end());
  KaDbAbstractViewTableRecordImpl::warnGroupsLeftOut(pViewport, lost, version, saveType);
  // The chain is empty when nothing is kept, and then no record is made.
  if (chain.head().isNull())
    return;
  KaSmartPtr<KaDbXrecord> pRecord = pViewport->createXrecord(KaString(kRoundTripKey), KaDb::kDrcIgnore);
  pRecord->appendRbChain(chain.head().get());
  // The record owns the sun while the version has no place for it.
  if (KaDbObjectPtr pSun = sunId.openObject(KaDb::kForWrite); !pSun.isNull())
    pSun->setOwnerId(pRecord->objectId());
}

void KaDbViewportImpl::readRoundTrip(KaDbViewport* pViewport)
{
  // A viewport without an object id is not asked for a dictionary.
  const KaDbObjectId dictId = pViewport->objectId().isNull() ? KaDbObjectId() : pViewport->extensionDictionary();
  if (dictId.isNull())
    return;
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(dictId.openObject(KaDb::kForWrite).get());
  KaSmartPtr<KaDbXrecord> pRecord =
      pDict.isNull() ? KaSmartPtr<KaDbXrecord>()
                     : KaDbXrecord::cast(pDict->getAt(KaString(kRoundTripKey), KaDb::kForWrite).get());
  if (pRecord.isNull())
    return;
  KaDbDatabase* pDb = database();
  KaResBufPtr pChain = pRecord->rbChain();
  bool gone = false;
  // Puts the remaining items back, or erases the record and its dictionary entry when none remain.
  // The gone flag keeps the erased record from being touched again.
  const auto store = [&]() {
    if (!pChain.isNull())
      pRecord->setFromRbChain(pChain.get());
    else if (!gone)
    {
      pRecord->erase(true);
      pDict->remove(KaString(kRoundTripKey));
      gone = true;
    }
  };

  // The UCS section with the VIEW section behind it, read strictly: a break drops it and all after it.
  if (KaResBufPtr pUcs = findSection(pChain, L"UCS"); !pUcs.isNull())
  {
    // Stays null until both sections have been read to the end, so that after a break the cut runs
    // to the end of the chain.
    KaResBufPtr pAfter;
    try
    {
      KaResBufPtr r = expect(pUcs, 74);
      m_ucsIconAtOriginFiled = r->getInt16() != 0;
      r = expect(r, 71);
      pViewport->setUcsPerViewport(r->getInt16() != 0);
      r = expect(r, 10);
      m_origin = r->getPoint3d();
      r = expect(r, 10);
      m_xAxis = r->getVector3d();
      r = expect(r, 10);
      m_yAxis = r->getVector3d();
      r = expect(r, 146);
      m_elevation = r->getDouble();
      // The optional ids are peeked at first; r moves on only for a match, so the check for 79
      // holds whether none, one or both are present.
      if (!r->next().isNull() && r->next()->restype() == 340)
      {
        r = r->next();
        m_namedUcsId = r->getObjectId(pDb);
      }
      if (!r->next().isNull() && r->next()->restype() == 341)
      {
        r = r->next();
        m_baseUcsId = r->getObjectId(pDb);
      }
      r = expect(r, 79);
      m_orthoView = static_cast<KaDb::OrthographicView>(r->getInt16());
      r = expect(r, 102);
      if (r->getString() != L"VIEW")
        throw BadSection();
      r = expect(r, 281);
      KaViInfo::setRenderMode(r->getInt8());
      pAfter = r->next();
    }
    catch (const BadSection&)
    {
      pAfter = KaResBufPtr();
    }
    cut(pChain, pUcs, pAfter);
  }
  if (pChain.isNull())
    store();
  else
  {
    if (KaResBufPtr pClip = findSection(pChain, L"NONRECTVIEWCLIP"); !pClip.isNull())
    {
      // A marker that ends the chain is simply cut; one followed by anything but a 330 item throws
      // out of the method.
      KaResBufPtr pAfter = pClip->next();
      if (!pAfter.isNull())
      {
        if (pAfter->restype() != 330)
          throw KaError(static_cast<KaResult>(68), KaString(L"the round-trip clip entity of ") +
                                                        kaDbGetWarningName(pViewport->objectId()));
        pViewport->setNonRectClipEntityId(pAfter->getObjectId(pDb));
        pViewport->setNonRectClipOn();
        pAfter = pAfter->next();
      }
      cut(pChain, pClip, pAfter);
    }
    if (KaResBufPtr pControl = findSection(pChain, L"NEWVIEWCONTROL"); !pControl.isNull())
    {
      KaResBufPtr r = pControl->next();
      // Runs to the next section marker, passing over other codes; r then tells the cut where to
      // end.
      for (; !r.isNull() && r->restype() != 102; r = r->next())
      {
        if (r->restype() != 280)
          continue;
        // Bits 1 and 2 can only switch off and locked on, while bit 4 acts when missing. A value
        // of 6 just locks the viewport; 1 turns it off and clears its transparency.
        const KaInt16 flags = r->getInt16();
        if (flags & 1)
          pViewport->setOff();
        if (flags & 2)
          pViewport->setLocked();
        if (!(flags & 4))
          setStatusBit(V::kTransparent, false);
      }
      cut(pChain, pControl, r);
    }
    // When this empties the chain the record is gone, and the loop below ends before its first
    // pass.
    store();
  }

  // The later sections, each where it is; a value of another group stays, only its marker goes.
  struct Section
  {
    const wchar_t* name;
    int code; // 0: any
  };
  // The switch below goes by position in this table, so inserting or moving an entry means
  // renumbering the cases.
  static const Section kSections[] = {{L"SHADEPLOT", 0},    {L"BACKGROUND", 330},         {L"VISUALSTYLE", 340},
                                      {L"GRIDDISPLAY", 70}, {L"GRIDMAJOR", 70},           {L"DEFAULTLIGHTING", 280},
                                      {L"DEFAULTLIGHTINGTYPE", 70}, {L"BRIGHTNESS", 141}, {L"CONTRAST", 142},
                                      {L"SUNID", 360},      {L"SHADEPLOTID", 330}};
  bool changed = false;
  for (int i = 0; i < static_cast<int>(std::size(kSections)) && !pChain.isNull(); ++i)
  {
    const Section& s = kSections[i];
    KaResBufPtr pMarker = findSection(pChain, s.name);
    if (pMarker.isNull())
      continue;
    changed = true;
    KaResBufPtr pValue = pMarker->next();
    KaResBufPtr pAfter = pValue;
    if (!pValue.isNull() && (s.code == 0 || pValue->restype() == s.code))
    {
      pAfter = pValue->next();
      switch (i)
      {
      case 0:
        m_shadePlotMode = pValue->getInt16();
        break;
      case 1:
        m_backgroundId = pValue->getObjectId(pDb);
        break;
      case 2:
        m_visualStyleId = pValue->getObjectId(pDb);
        break;
      case 3:
        // All four bits are written, set or cleared: a value of 2 leaves only kAdaptiveGrid on
        // among them.
        for (int bit = 0; bit < 4; ++bit)
          setStatusBit(kGridBits[bit], (pValue->getInt16() & (1 << bit)) != 0);
        break;
      case 4:
        m_gridMajor = pValue->getInt16();
        break;
      case 5:
        m_defaultLightingOn = pValue->getInt16() != 0;
        break;
      case 6:
        // Keeps the low byte, so 257 would be stored as 1.
        m_defaultLightingType = static_cast<KaUInt8>(pValue->getInt16() & 0xFF);
        break;
      case 7:
        m_brightness = pValue->getDouble();
        break;
      case 8:
        m_contrast = pValue->getDouble();
        break;
      case 9:
        m_sunId = pValue->getObjectId(pDb);
        // Takes the sun back from the xrecord, which the writer had made its owner.
        if (KaDbObjectPtr pSun = KaDbObjectId(m_sunId).openObject(KaDb::kForWrite); !pSun.isNull())
          pSun->setOwnerId(pViewport->objectId());
        break;
      default:
        m_shadePlotId = pValue->getObjectId(pDb);
        break;
      }
    }
    cut(pChain, pMarker, pAfter);
  }
  // Needed only when the loop has cut something since the first store.
  if (changed && !gone)
    store();
  // Both pointers are let go first, so that nothing here still holds the dictionary when the
  // viewport releases it.
  pRecord.release();
  pDict.release();
  pViewport->releaseExtensionDictionary();
  // Frozen layers that are no layers any more go.
  for (int i = static_cast<int>(m_frozenLayers.length()) - 1; i >= 0; --i)
    if (KaDbLayerTableRecord::cast(m_frozenLayers[i].openObject(KaDb::kForRead).get()).isNull())
      m_frozenLayers.removeAt(i);
}
