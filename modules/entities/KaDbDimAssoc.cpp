/*
 * Files, audits and exposes the ties between a dimension and the geometry it measures. One custom
 * step handles DWG and splits by filer type: file filers use a compact form whose reference count
 * comes from the associativity bits, other filers a full form with its own count and the
 * intersection data. DXF is written by the same step but read group by group in dxfReadOwn, which
 * builds the references as they arrive. Bits and references belong together, so setPointRefs
 * replaces both at once.
 */
#include "KaDbDimAssoc.h"
#include "KaDbDimAssocImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace
{
// Declared ahead because kSteps takes their addresses before their bodies appear.
KaResult dwgInAssoc(KaDbDimAssoc* pAssoc, KaDbDwgFiler* pFiler);
void dwgOutAssoc(const KaDbDimAssoc* pAssoc, KaDbDwgFiler* pFiler);
void dxfOutAssoc(const KaDbDimAssoc* pAssoc, KaDbDxfFiler* pFiler);

int bitCount(KaInt32 associativity)
{
  // Only the low four bits count, one for each point that can be tied: associativity 5 (binary
  // 0101) gives 2, and 15 gives 4. The cast is there because std::popcount takes unsigned types
  // only.
  return std::popcount(static_cast<KaUInt32>(associativity) & 0xFu);
}
} // namespace

// DXF: dimension (330), associativity (90), trans-space (70), rotated type (71), then each point
// reference from its class name (1) on. DWG: the same values; files count the references by the bits.
template <>
struct KaDbClassDescription<KaDbDimAssoc>
{
  using Base = KaDbObject;
  using Impl = KaDbDimAssocImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr bool kDxfReadApart = true;
  // The association step has no DXF read function. Its groups are taken one at a time by
  // KaDbDimAssocImpl::dxfReadOwn.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbDimAssoc"), kaCustom<KaDbDimAssoc>("association", dwgInAssoc, dwgOutAssoc, nullptr, dxfOutAssoc));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbDimAssoc, KaDbObject, L"AcDbDimAssoc", L"DIMASSOC", KaDb::kDHL_2000, 0, 0, L"AcDbDimAssoc|Product Desc:     AcDim ARX App For Dimension|Company:          "
                               L"Autodesk, Inc.|WEB Address:      www.autodesk.com", 0)

namespace
{
// Reads a 32-bit count and then calls read that many times, so a count of 0 leaves the list empty.
// The callback must take exactly the values one item was written with, or the rest of the stream
// shifts.
template <class T, class Read>
void readList(KaDbDwgFiler* pFiler, std::vector<T>& list, Read read)
{
  const KaInt32 n = pFiler->rdInt32();
  // Thrown before the list is cleared, so a negative count leaves the old entries in place.
  if (n < 0)
    throw KaError(eInvalidInput, KaString(L"DIMASSOC list size"));
  list.clear();
  for (KaInt32 i = 0; i < n; ++i)
    list.push_back(read());
}

// A list with its count ahead, as readList takes it back.
template <class T, class Write>
void writeList(KaDbDwgFiler* pFiler, const std::vector<T>& list, Write write)
{
  pFiler->wrInt32(static_cast<KaInt32>(list.size()));
  for (const T& item : list)
    write(item);
}

// DWG files: a point reference a tied point, counted by the bits; lists with their counts; no intersection.
KaResult dwgInAssocFile(KaDbDimAssocImpl* p, KaDbDwgFiler* pFiler)
{
  p->m_dimension = pFiler->rdSoftPointerId();
  p->m_associativity = pFiler->rdInt32();
  // The loop below takes its number of references from these bits and looks at the low four alone.
  // Without the check a value of 16 would pass as an association without references.
  if (p->m_associativity < 0 || p->m_associativity > 0xF)
    throw KaError(eInvalidInput, KaString().format(L"DIMASSOC associativity %d", static_cast<int>(p->m_associativity)));
  // The file has a plain bool here, so the 16-bit field comes back as 0 or 1, whatever number a
  // DXF file had given it.
  p->m_transSpace = pFiler->rdBool() ? 1 : 0;
  p->m_rotatedType = pFiler->rdUInt8();
  p->m_refs.clear();
  // No count of references stands in the file: associativity 3 means that two follow.
  for (int i = 0; i < bitCount(p->m_associativity); ++i)
  {
    // Starts from the defaults, so the intersection fields, which this form lacks, stay empty and
    // hasIntersect stays false.
    KaDbDimAssoc::PointRef r;
    r.className = pFiler->rdString();
    r.osnapType = pFiler->rdUInt8();
    readList(pFiler, r.mainIds, [&] { return pFiler->rdSoftPointerId(); });
    r.mainSubentType = pFiler->rdInt16();
    r.mainGsMarker = pFiler->rdInt32();
    readList(pFiler, r.mainXrefHandles, [&] { return pFiler->rdString(); });
    r.nearParam = pFiler->rdDouble();
    r.point = pFiler->rdPoint3d();
    r.hasLastPointRef = pFiler->rdBool() ? 1 : 0;
    p->m_refs.push_back(std::move(r));
  }
  return eOk;
}

void dwgOutAssocFile(const KaDbDimAssocImpl* p, KaDbDwgFiler* pFiler)
{
  // Gathered over the loop so that one warning covers the association, however many references
  // lose data.
  bool intersectionsLeftOut = false;
  pFiler->wrSoftPointerId(p->m_dimension);
  pFiler->wrInt32(p->m_associativity);
  pFiler->wrBool(p->m_transSpace != 0);
  pFiler->wrUInt8(static_cast<KaUInt8>(p->m_rotatedType));
  // References beyond the number of set bits are not written, because a reader would not expect
  // them: three references with associativity 3 write two.
  const std::size_t n = std::min<std::size_t>(p->m_refs.size(), static_cast<std::size_t>(bitCount(p->m_associativity)));
  for (std::size_t i = 0; i < n; ++i)
  {
    const KaDbDimAssoc::PointRef& r = p->m_refs[i];
    pFiler->wrString(r.className);
    pFiler->wrUInt8(static_cast<KaUInt8>(r.osnapType));
    writeList(pFiler, r.mainIds, [&](const KaDbObjectId& id) { pFiler->wrSoftPointerId(id); });
    pFiler->wrInt16(r.mainSubentType);
    pFiler->wrInt32(r.mainGsMarker);
    writeList(pFiler, r.mainXrefHandles, [&](const KaString& h) { pFiler->wrString(h); });
    pFiler->wrDouble(r.nearParam);
    pFiler->wrPoint3d(r.point);
    if (r.hasIntersect)
      intersectionsLeftOut = true;
    pFiler->wrBool(r.hasLastPointRef != 0);
  }
  // A file's point reference holds no intersection: the second object of one is left out, named.
  if (intersectionsLeftOut && pFiler->database() && pFiler->database()->appServices())
    pFiler->database()->appServices()->warning(
        L"DIMASSOC handle " + p->m_id.getHandle().ascii() +
        L": the intersection objects of its point references left out, DWG files hold none");
}

KaResult dwgInAssoc(KaDbDimAssoc* pAssoc, KaDbDwgFiler* pFiler)
{
  // The two layouts differ in value types as well as in content, so this test must match the one
  // in dwgOutAssoc. The full layout below also keeps what the file form drops, such as the
  // intersection objects.
  if (pFiler->filerType() == KaDb::kFileFiler)
    return dwgInAssocFile(KaDbDimAssocImpl::getImpl(pAssoc), pFiler);
  KaDbDimAssocImpl* p = KaDbDimAssocImpl::getImpl(pAssoc);
  p->m_dimension = pFiler->rdSoftPointerId();
  p->m_associativity = pFiler->rdInt32();
  p->m_transSpace = pFiler->rdInt16();
  p->m_rotatedType = pFiler->rdInt16();
  // This list has its own count and does not depend on the associativity bits. The inner readList
  // calls take their values in the order dwgOutAssoc writes them.
  readList(pFiler, p->m_refs, [&] {
    KaDbDimAssoc::PointRef r;
    r.className = pFiler->rdString();
    r.osnapType = pFiler->rdInt16();
    readList(pFiler, r.mainIds, [&] { return pFiler->rdSoftPointerId(); });
    r.mainSubentType = pFiler->rdInt16();
    r.mainGsMarker = pFiler->rdInt32();
    readList(pFiler, r.mainXrefHandles, [&] { return pFiler->rdString(); });
    r.nearParam = pFiler->rdDouble();
    r.point = pFiler->rdPoint3d();
    // The intersection values follow even when this is false, since dwgOutAssoc writes them
    // without a condition.
    r.hasIntersect = pFiler->rdBool();
    readList(pFiler, r.intersectIds, [&] { return pFiler->rdSoftPointerId(); });
    r.intersectSubentType = pFiler->rdInt16();
    r.intersectGsMarker = pFiler->rdInt32();
    readList(pFiler, r.intersectXrefHandles, [&] { return pFiler->rdString(); });
    r.hasLastPointRef = pFiler->rdInt16();
    return r;
  });
  return eOk;
}

void dwgOutAssoc(const KaDbDimAssoc* pAssoc, KaDbDwgFiler* pFiler)
{
  const KaDbDimAssocImpl* p = KaDbDimAssocImpl::getImpl(pAssoc);
  if (pFiler->filerType() == KaDb::kFileFiler)
    return dwgOutAssocFile(p, pFiler);
  pFiler->wrSoftPointerId(p->m_dimension);
  pFiler->wrInt32(p->m_associativity);
  pFiler->wrInt16(p->m_transSpace);
  pFiler->wrInt16(p->m_rotatedType);
  // The same layout as writeList gives, a count and then the items, as readList in dwgInAssoc
  // takes it.
  pFiler->wrInt32(static_cast<KaInt32>(p->m_refs.size()));
  for (const KaDbDimAssoc::PointRef& r : p->m_refs)
  {
    pFiler->wrString(r.className);
    pFiler->wrInt16(r.osnapType);
    writeList(pFiler, r.mainIds, [&](const KaDbObjectId& id) { pFiler->wrSoftPointerId(id); });
    pFiler->wrInt16(r.mainSubentType);
    pFiler->wrInt32(r.mainGsMarker);
    writeList(pFiler, r.mainXrefHandles, [&](const KaString& h) { pFiler->wrString(h); });
    pFiler->wrDouble(r.nearParam);
    pFiler->wrPoint3d(r.point);
    pFiler->wrBool(r.hasIntersect);
    writeList(pFiler, r.intersectIds, [&](const KaDbObjectId& id) { pFiler->wrSoftPointerId(id); });
    pFiler->wrInt16(r.intersectSubentType);
    pFiler->wrInt32(r.intersectGsMarker);
    writeList(pFiler, r.intersectXrefHandles, [&](const KaString& h) { pFiler->wrString(h); });
    pFiler->wrInt16(r.hasLastPointRef);
  }
}

void dxfOutAssoc(const KaDbDimAssoc* pAssoc, KaDbDxfFiler* pFiler)
{
  const KaDbDimAssocImpl* p = KaDbDimAssocImpl::getImpl(pAssoc);
  pFiler->wrObjectId(330, p->m_dimension);
  pFiler->wrInt32(90, p->m_associativity);
  pFiler->wrInt16(70, p->m_transSpace);
  pFiler->wrInt16(71, p->m_rotatedType);
  for (const KaDbDimAssoc::PointRef& r : p->m_refs)
  {
    // The class name must lead each reference: dxfReadOwn opens a new one on group 1 and gives the
    // groups after it to the latest.
    pFiler->wrString(1, r.className);
    pFiler->wrInt16(72, r.osnapType);
    // One group for each id and no count: a path of two ids gives two 331 groups, outermost first.
    for (const KaDbObjectId& id : r.mainIds)
      pFiler->wrObjectId(331, id);
    pFiler->wrInt16(73, r.mainSubentType);
    pFiler->wrInt32(91, r.mainGsMarker);
    for (const KaString& h : r.mainXrefHandles)
      pFiler->wrString(301, h);
    pFiler->wrDouble(40, r.nearParam);
    pFiler->wrPoint3d(10, r.point);
    // Left out as a whole when there is no intersection, because reading 332, 74, 92 or 302 sets
    // hasIntersect again.
    if (r.hasIntersect)
    {
      for (const KaDbObjectId& id : r.intersectIds)
        pFiler->wrObjectId(332, id);
      pFiler->wrInt16(74, r.intersectSubentType);
      pFiler->wrInt32(92, r.intersectGsMarker);
      for (const KaString& h : r.intersectXrefHandles)
        pFiler->wrString(302, h);
    }
    pFiler->wrInt16(75, r.hasLastPointRef);
  }
}
} // namespace

KaDbDimAssocImpl* KaDbDimAssocImpl::getImpl(const KaDbDimAssoc* pObject)
{
  // The cast holds because the KaDbDimAssoc constructor creates a record of this type.
  return static_cast<KaDbDimAssocImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbDimAssocImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbDimAssoc>(this, pFiler, groupCode, pData);
}

// Takes one group and says whether it belonged to the association. For a foreign code it returns
// false without reading a value, so that the caller can try elsewhere.
bool KaDbDimAssocImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  switch (groupCode)
  {
  case 330:
    m_dimension = pFiler->rdObjectId();
    return true;
  case 90:
    m_associativity = pFiler->rdInt32();
    return true;
  case 70:
    m_transSpace = pFiler->rdInt16();
    return true;
  case 71:
    m_rotatedType = pFiler->rdInt16();
    return true;
  case 1:
    // The groups that follow fill this reference until the next group 1 opens another.
    m_refs.emplace_back();
    m_refs.back().className = pFiler->rdString();
    return true;
  default:
    break;
  }
  // Tested before the list is touched, so a foreign code cannot create an empty reference.
  const bool refCode = groupCode == 72 || groupCode == 331 || groupCode == 73 || groupCode == 91 || groupCode == 301 ||
                       groupCode == 40 || groupCode == 10 || groupCode == 332 || groupCode == 74 || groupCode == 92 ||
                       groupCode == 302 || groupCode == 75;
  if (!refCode)
    return false;
  // A reference group ahead of the first group 1 still needs a place and gets a reference with the
  // default class name.
  if (m_refs.empty())
    m_refs.emplace_back();
  KaDbDimAssoc::PointRef& r = m_refs.back();
  switch (groupCode)
  {
  case 72: r.osnapType = pFiler->rdInt16(); break;
  case 331: r.mainIds.push_back(pFiler->rdObjectId()); break;
  case 73: r.mainSubentType = pFiler->rdInt16(); break;
  case 91: r.mainGsMarker = pFiler->rdInt32(); break;
  case 301: r.mainXrefHandles.push_back(pFiler->rdString()); break;
  case 40: r.nearParam = pFiler->rdDouble(); break;
  case 10: pFiler->rdPoint3d(r.point); break;
  // Each of the four intersection groups marks the data as given, even when its value is 0, so
  // that dxfOutAssoc writes them back.
  case 332: r.intersectIds.push_back(pFiler->rdObjectId()); r.hasIntersect = true; break;
  case 74: r.intersectSubentType = pFiler->rdInt16(); r.hasIntersect = true; break;
  case 92: r.intersectGsMarker = pFiler->rdInt32(); r.hasIntersect = true; break;
  case 302: r.intersectXrefHandles.push_back(pFiler->rdString()); r.hasIntersect = true; break;
  // Only group 75 gets this far, because refCode has let no other remaining code through.
  default: r.hasLastPointRef = pFiler->rdInt16(); break;
  }
  return true;
}

// Runs the base checks and then looks for near parameters that are infinite or not a number.
// Findings are reported in either mode, but the value changes to 0 only when errors are to be
// fixed.
void KaDbDimAssocImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbObjectImpl::audit(pAudit);
  for (KaDbDimAssoc::PointRef& r : m_refs)
    if (!std::isfinite(r.nearParam))
    {
      kaEntityAuditFinding(pAudit, m_id, L"DIMASSOC", L"near parameter " + kaEntityText(r.nearParam),
                           KaString(L"not finite"), KaString(L"set to 0"));
      if (pAudit->fixErrors())
        r.nearParam = 0.0;
    }
}

KaDbDimAssoc::KaDbDimAssoc() : KaDbObject(new KaDbDimAssocImpl)
{
}

KaResult KaDbDimAssoc::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbDimAssoc::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbDimAssoc::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  // Group 1 appends, so without this a second read into the same object would add to the old
  // references. The DWG readers clear the list themselves.
  KaDbDimAssocImpl::getImpl(this)->m_refs.clear();
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbDimAssoc::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}

KaDbObjectId KaDbDimAssoc::dimension() const
{
  assertReadEnabled();
  return KaDbDimAssocImpl::getImpl(this)->m_dimension;
}

void KaDbDimAssoc::setDimension(const KaDbObjectId& id)
{
  assertWriteEnabled();
  KaDbDimAssocImpl::getImpl(this)->m_dimension = id;
}

KaInt32 KaDbDimAssoc::associativity() const
{
  assertReadEnabled();
  return KaDbDimAssocImpl::getImpl(this)->m_associativity;
}

bool KaDbDimAssoc::isTransSpace() const
{
  assertReadEnabled();
  return KaDbDimAssocImpl::getImpl(this)->m_transSpace != 0;
}

void KaDbDimAssoc::setTransSpace(bool on)
{
  assertWriteEnabled();
  KaDbDimAssocImpl::getImpl(this)->m_transSpace = on ? 1 : 0;
}

KaInt16 KaDbDimAssoc::rotatedType() const
{
  assertReadEnabled();
  return KaDbDimAssocImpl::getImpl(this)->m_rotatedType;
}

void KaDbDimAssoc::setRotatedType(KaInt16 type)
{
  assertWriteEnabled();
  KaDbDimAssocImpl::getImpl(this)->m_rotatedType = type;
}

// Hands out a copy, so changes to it reach the object only through setPointRefs.
std::vector<KaDbDimAssoc::PointRef> KaDbDimAssoc::pointRefs() const
{
  assertReadEnabled();
  return KaDbDimAssocImpl::getImpl(this)->m_refs;
}

KaResult KaDbDimAssoc::setPointRefs(KaInt32 associativity, const std::vector<PointRef>& refs)
{
  // Tested before anything is changed, so a refused call leaves the object as it was.
  // Associativity 5 takes exactly two references; 5 with one reference is refused, and so is 16.
  if (associativity < 0 || associativity > 0xF || bitCount(associativity) != static_cast<int>(refs.size()))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbDimAssocImpl* p = KaDbDimAssocImpl::getImpl(this);
  p->m_associativity = associativity;
  p->m_refs = refs;
  return eOk;
}
