/*
 * Files a sweep node of a solid's history in three forms: a DWG file's, the one for other DWG
 * filers, and DXF's. dwgIn and dwgOut choose between the first two by the filer's type and handle
 * the whole record in one step, while DXF goes section by section through the expression, node and
 * base functions. Each reader and its writer must keep the same order, as DWG data has no codes
 * and DXF repeats some. The profile and path stay raw bytes that are passed through, not
 * interpreted.
 */
#include "KaDbShSweep.h"
#include "KaDbShSweepImpl.h"

#include "KaDbEntityMembers.h"

#include <algorithm>

namespace
{
using Impl = KaDbShSweepImpl;
using Sweep = KaDbShSweep;

constexpr const wchar_t* kBaseMarker = L"AcDbShSweepBase";
constexpr const wchar_t* kMarker = L"AcDbShSweep";
// The DXF codes of m_reals, index by index. They skip 46 and 47, which the two transforms use.
constexpr int kRealCodes[6] = {42, 43, 44, 45, 48, 49};
// Upper bound of 268435456 for counts read from data, checked before memory is sized by them.
constexpr KaInt32 kMostBits = 1 << 28;

// Reads what copyOutSwept wrote. The count here is of bytes, stored apart from the bit count,
// because the record may hold one byte more than the bits take.
void copyInSwept(Impl::Swept& swept, KaDbDwgFiler* pFiler)
{
  swept.type = pFiler->rdInt32();
  swept.bits = pFiler->rdInt32();
  const KaInt32 n = pFiler->rdInt32();
  // Without this check a negative count would turn into a huge size in the cast below.
  if (n < 0 || n > kMostBits)
    throw KaError(eInvalidInput, KaString().format(L"ACSH_SWEEP_CLASS: %d bytes of an entity's data", static_cast<int>(n)));
  swept.bytes.resize(static_cast<KaBinaryData::size_type>(n));
  if (n)
    pFiler->rdBytes(&swept.bytes[0], static_cast<KaUInt32>(n));
}

void copyOutSwept(const Impl::Swept& swept, KaDbDwgFiler* pFiler)
{
  pFiler->wrInt32(swept.type);
  pFiler->wrInt32(swept.bits);
  pFiler->wrInt32(static_cast<KaInt32>(swept.bytes.size()));
  // Empty data has no element 0 to point at, so the write is left out; the count 0 already tells
  // the reader.
  if (swept.bytes.size())
    pFiler->wrBytes(&swept.bytes[0], static_cast<KaUInt32>(swept.bytes.size()));
}

// DWG files give an entity's data as its type, the count of bits and the bytes the bits take; DXF files
// give a byte more (0xCC in every drawing seen), which the record keeps as DXF's form.
constexpr KaUInt8 kDxfExtraByte = 0xCC;

KaUInt32 bytesOfBits(KaInt32 bits)
{
  // Rounds up to whole bytes: 13 bits give (13 + 7) / 8 = 2, 16 bits give 2 and 0 bits give 0. The
  // sum is made in 64 bits so that adding 7 cannot overflow.
  return static_cast<KaUInt32>((static_cast<KaInt64>(bits) + 7) / 8);
}

void fileInSwept(Impl::Swept& swept, KaDbDwgFiler* pFiler)
{
  swept.type = pFiler->rdInt32();
  swept.bits = pFiler->rdInt32();
  // Must come before bytesOfBits, whose result sizes the buffer.
  if (swept.bits < 0 || swept.bits > kMostBits)
    throw KaError(eInvalidInput,
                  KaString().format(L"ACSH_SWEEP_CLASS: %d bits of an entity's data", static_cast<int>(swept.bits)));
  const KaUInt32 n = bytesOfBits(swept.bits);
  // One place more than the file holds, for the byte DXF adds. With 13 bits, 2 bytes are read and
  // the third is set below, so a later DXF write gives 3.
  swept.bytes.resize(n + 1);
  if (n)
    pFiler->rdBytes(&swept.bytes[0], n);
  swept.bytes[n] = kDxfExtraByte;
}

// Writes only the bytes the bits take, so the extra byte kept for DXF never reaches a DWG file: 3
// kept bytes with 13 bits go out as 2.
void fileOutSwept(const Impl::Swept& swept, KaDbDwgFiler* pFiler)
{
  pFiler->wrInt32(swept.type);
  pFiler->wrInt32(swept.bits);
  // A DXF read checked that the bytes cover the bits.
  if (const KaUInt32 n = bytesOfBits(swept.bits))
    pFiler->wrBytes(&swept.bytes[0], n);
}

// A DWG file's form, as example_2000.dwg, example_r14.dwg and example_2018.dwg give it: the node; the
// version, base point and reals as DXF orders them; solid, alignment and 71; the flags 292..294, the
// reference vector, the flags 295 and 296; the two transforms; the profile and the path.
KaResult fileIn(Impl* p, KaDbDwgFiler* pFiler)
{
  // A node that cannot be held ends the read here, before any field of the sweep is touched, and
  // its result goes up to the caller.
  if (const KaResult res = p->m_node.dwgInFile(pFiler); res != eOk)
    return res;
  p->m_major = pFiler->rdInt32();
  p->m_minor = pFiler->rdInt32();
  p->m_basePoint = pFiler->rdPoint3d();
  for (double& value : p->m_reals)
    value = pFiler->rdDouble();
  p->m_solid = pFiler->rdBool();
  p->m_alignment = pFiler->rdInt16();
  p->m_misc = pFiler->rdInt16();
  // The five flags are not adjacent in a file: indices 0 to 2 (292 to 294) come before the
  // reference vector, 3 and 4 after it.
  for (int i = 0; i < 3; ++i)
    p->m_flags[i] = pFiler->rdBool();
  p->m_referenceVector = pFiler->rdPoint3d();
  for (int i = 3; i < 5; ++i)
    p->m_flags[i] = pFiler->rdBool();
  for (double* pValues : {p->m_profileTransform, p->m_pathTransform})
    for (int i = 0; i < 16; ++i)
      pValues[i] = pFiler->rdDouble();
  // In a file the profile and path data come last; in the copy form of dwgIn they follow the base
  // point.
  for (Impl::Swept& swept : p->m_swept)
    fileInSwept(swept, pFiler);
  return eOk;
}

// The mirror of fileIn; a change of order in one needs the same change in the other.
void fileOut(const Impl* p, KaDbDwgFiler* pFiler)
{
  p->m_node.dwgOutFile(pFiler);
  pFiler->wrInt32(p->m_major);
  pFiler->wrInt32(p->m_minor);
  pFiler->wrPoint3d(p->m_basePoint);
  for (double value : p->m_reals)
    pFiler->wrDouble(value);
  pFiler->wrBool(p->m_solid);
  pFiler->wrInt16(p->m_alignment);
  pFiler->wrInt16(p->m_misc);
  for (int i = 0; i < 3; ++i)
    pFiler->wrBool(p->m_flags[i]);
  pFiler->wrPoint3d(p->m_referenceVector);
  for (int i = 3; i < 5; ++i)
    pFiler->wrBool(p->m_flags[i]);
  for (const double* pValues : {p->m_profileTransform, p->m_pathTransform})
    for (int i = 0; i < 16; ++i)
      pFiler->wrDouble(pValues[i]);
  for (const Impl::Swept& swept : p->m_swept)
    fileOutSwept(swept, pFiler);
}

KaResult dwgIn(Sweep* pSweep, KaDbDwgFiler* pFiler)
{
  Impl* p = Impl::getImpl(pSweep);
  // A file's form has a fixed order of its own and drops the extra byte. Other filers get the form
  // below, which keeps the bytes exactly as held.
  if (pFiler->filerType() == KaDb::kFileFiler)
    return fileIn(p, pFiler);
  p->m_node.copyIn(pFiler);
  p->m_major = pFiler->rdInt32();
  p->m_minor = pFiler->rdInt32();
  p->m_basePoint = pFiler->rdPoint3d();
  for (Impl::Swept& swept : p->m_swept)
    copyInSwept(swept, pFiler);
  // The three arrays differ in length, so the pointer comparison picks 6 for the reals and 16 for
  // each transform: 38 doubles in all.
  for (double* pValues : {p->m_reals, p->m_profileTransform, p->m_pathTransform})
    for (int i = 0; i < (pValues == p->m_reals ? 6 : 16); ++i)
      pValues[i] = pFiler->rdDouble();
  p->m_solid = pFiler->rdBool();
  p->m_alignment = pFiler->rdInt16();
  p->m_misc = pFiler->rdInt16();
  for (bool& flag : p->m_flags)
    flag = pFiler->rdBool();
  p->m_referenceVector = pFiler->rdPoint3d();
  return eOk;
}

// Writes what dwgIn reads, by the same choice of filer type; the two forms cannot be read for each
// other.
void dwgOut(const Sweep* pSweep, KaDbDwgFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pSweep);
  if (pFiler->filerType() == KaDb::kFileFiler)
    return fileOut(p, pFiler);
  p->m_node.copyOut(pFiler);
  pFiler->wrInt32(p->m_major);
  pFiler->wrInt32(p->m_minor);
  pFiler->wrPoint3d(p->m_basePoint);
  for (const Impl::Swept& swept : p->m_swept)
    copyOutSwept(swept, pFiler);
  for (const double* pValues : {p->m_reals, p->m_profileTransform, p->m_pathTransform})
    for (int i = 0; i < (pValues == p->m_reals ? 6 : 16); ++i)
      pFiler->wrDouble(pValues[i]);
  pFiler->wrBool(p->m_solid);
  pFiler->wrInt16(p->m_alignment);
  pFiler->wrInt16(p->m_misc);
  for (bool flag : p->m_flags)
    pFiler->wrBool(flag);
  pFiler->wrPoint3d(p->m_referenceVector);
}

KaResult dxfInExpr(Sweep* pSweep, KaDbDxfFiler* pFiler)
{
  // The node's DXF functions return nothing, so this wrapper supplies the result that the step's
  // signature needs.
  Impl::getImpl(pSweep)->m_node.dxfInExpr(pFiler);
  return eOk;
}

void dxfOutExpr(const Sweep* pSweep, KaDbDxfFiler* pFiler)
{
  Impl::getImpl(pSweep)->m_node.dxfOutExpr(pFiler);
}

KaResult dxfInNode(Sweep* pSweep, KaDbDxfFiler* pFiler)
{
  Impl::getImpl(pSweep)->m_node.dxfInNode(pFiler);
  return eOk;
}

void dxfOutNode(const Sweep* pSweep, KaDbDxfFiler* pFiler)
{
  Impl::getImpl(pSweep)->m_node.dxfOutNode(pFiler);
}

// The type under typeCode, the bit count (90), then the bytes in 310 groups: as many as the bits take, and
// the byte more a file gives.
void dxfInSwept(KaDbAssocDxfCursor& in, KaDbDxfFiler* pFiler, int typeCode, Impl::Swept& swept)
{
  swept.type = in.int32(typeCode);
  swept.bits = in.int32(90);
  if (swept.bits < 0 || swept.bits > kMostBits)
    in.fail(KaString().format(L"bit count %d out of range", static_cast<int>(swept.bits)));
  // Drops bytes from an earlier read, since the loop below appends.
  swept.bytes.resize(0);
  // Looks at the next group and takes it only if it is a 310, so the group after the last chunk is
  // left for the next read. No 310 at all leaves the data empty.
  while (in.at(310))
  {
    pFiler->nextItem();
    KaBinaryData chunk;
    pFiler->rdBinaryChunk(chunk);
    for (KaUInt8 byte : chunk)
      swept.bytes.append(byte);
  }
  // More bytes than needed are accepted, fewer are not: 13 bits pass with 2 or 3 bytes and fail
  // with 1. fileOutSwept relies on this when it writes by the bit count.
  if (static_cast<KaInt64>(swept.bytes.size()) * 8 < swept.bits)
    in.fail(KaString().format(L"%d bits in %d bytes", static_cast<int>(swept.bits), static_cast<int>(swept.bytes.size())));
}

void dxfOutSwept(KaDbDxfFiler* pFiler, int typeCode, const Impl::Swept& swept)
{
  pFiler->wrInt32(typeCode, swept.type);
  pFiler->wrInt32(90, swept.bits);
  // Taking the address of element 0 is valid only when there is one; with no bytes the loop does
  // not run and no 310 group is written.
  const KaUInt8* pBytes = swept.bytes.size() ? &swept.bytes[0] : nullptr;
  // Splits the bytes into groups of at most 127: 300 bytes go out as 127, 127 and 46.
  for (size_t at = 0; at < swept.bytes.size(); at += 127)
    pFiler->wrBinaryChunk(310, pBytes + at, static_cast<KaUInt32>(std::min<size_t>(127, swept.bytes.size() - at)));
}

// Group 90 comes three times here, as the major version and then as the bit count of the profile
// and of the path. Only the order of the calls tells them apart.
KaResult dxfInBase(Sweep* pSweep, KaDbDxfFiler* pFiler)
{
  Impl* p = Impl::getImpl(pSweep);
  KaDbAssocDxfCursor in(pFiler, kBaseMarker);
  p->m_major = in.int32(90);
  p->m_minor = in.int32(91);
  p->m_basePoint = in.point(10);
  // Index 0 is the profile under type code 92, index 1 the path under 93; sweptEntityType and
  // sweptEntityBits use the same indices.
  dxfInSwept(in, pFiler, 92, p->m_swept[0]);
  dxfInSwept(in, pFiler, 93, p->m_swept[1]);
  for (int i = 0; i < 6; ++i)
    p->m_reals[i] = in.real(kRealCodes[i]);
  // Sixteen groups share one code, so an entry's place in the matrix is given by its turn alone.
  for (double& value : p->m_profileTransform)
    value = in.real(46);
  for (double& value : p->m_pathTransform)
    value = in.real(47);
  p->m_solid = in.flag(290);
  p->m_alignment = in.int16(70);
  p->m_misc = in.int16(71);
  for (int i = 0; i < 5; ++i)
    p->m_flags[i] = in.flag(292 + i);
  p->m_referenceVector = in.point(11);
  in.end();
  return eOk;
}

// Must write the groups in the order dxfInBase asks for them.
void dxfOutBase(const Sweep* pSweep, KaDbDxfFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pSweep);
  pFiler->wrInt32(90, p->m_major);
  pFiler->wrInt32(91, p->m_minor);
  pFiler->wrPoint3d(10, p->m_basePoint);
  dxfOutSwept(pFiler, 92, p->m_swept[0]);
  dxfOutSwept(pFiler, 93, p->m_swept[1]);
  for (int i = 0; i < 6; ++i)
    pFiler->wrDouble(kRealCodes[i], p->m_reals[i]);
  for (double value : p->m_profileTransform)
    pFiler->wrDouble(46, value);
  for (double value : p->m_pathTransform)
    pFiler->wrDouble(47, value);
  pFiler->wrBool(290, p->m_solid);
  pFiler->wrInt16(70, p->m_alignment);
  pFiler->wrInt16(71, p->m_misc);
  for (int i = 0; i < 5; ++i)
    pFiler->wrBool(292 + i, p->m_flags[i]);
  pFiler->wrPoint3d(11, p->m_referenceVector);
}
} // namespace

// DXF: the history node's sections, an empty AcDbShPrimitive; under AcDbShSweepBase the version (90, 91),
// a base point (10), the profile (92 type, 90 bits, 310 bytes) and the path (93, 90, 310), the reals (42 to
// 45, 48, 49), the profile's transform (16 x 46) and the path's (16 x 47), solid (290), alignment (70),
// 71, the flags 292 to 296 and the reference vector (11); an empty AcDbShSweep. Other filers than a file's
// take the fields in that order.
template <>
struct KaDbClassDescription<KaDbShSweep>
{
  using Base = KaDbObject;
  using Impl = KaDbShSweepImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr bool kDxfReadApart = true;
  // The first custom step carries the whole DWG record, the node and the sweep included, which is
  // why the later ones have nullptr for DWG. Giving them DWG functions as well would file data
  // twice.
  static constexpr auto kSteps = std::tuple(
      kaMarker(KaDbShNodeData::kExprMarker), kaCustom<Sweep>("expression", dwgIn, dwgOut, dxfInExpr, dxfOutExpr),
      kaMarker(KaDbShNodeData::kNodeMarker), kaCustom<Sweep>("node", nullptr, nullptr, dxfInNode, dxfOutNode),
      kaMarker(KaDbShNodeData::kPrimitiveMarker), kaMarker(kBaseMarker),
      kaCustom<Sweep>("sweep", nullptr, nullptr, dxfInBase, dxfOutBase), kaMarker(kMarker));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbShSweep, KaDbObject, L"AcDbShSweep", L"ACSH_SWEEP_CLASS", KaDb::kDHL_2013, 0, 1153,
                                   L"ObjectDBX Classes", 0)

KaDbShSweep::KaDbShSweep() : KaDbObject(new KaDbShSweepImpl)
{
}

KaDbShSweepImpl* KaDbShSweepImpl::getImpl(const KaDbShSweep* pObject)
{
  // The cast is unchecked; it holds because the constructor creates a KaDbShSweepImpl.
  return static_cast<KaDbShSweepImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbShSweepImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kadbDescribedDxfReadData<KaDbShSweep>(this, pFiler, groupCode, pData);
}

KaInt32 KaDbShSweep::nodeId() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_node.nodeId;
}

KaDbObjectId KaDbShSweep::materialId() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_node.material;
}

KaInt32 KaDbShSweep::sweptEntityType(int which) const
{
  assertReadEnabled();
  // An index other than 0 or 1 gives 0 instead of reaching outside the array. A new object's types
  // are 0 too, so 0 does not tell the two cases apart.
  return which == 0 || which == 1 ? Impl::getImpl(this)->m_swept[which].type : 0;
}

KaInt32 KaDbShSweep::sweptEntityBits(int which) const
{
  assertReadEnabled();
  return which == 0 || which == 1 ? Impl::getImpl(this)->m_swept[which].bits : 0;
}

double KaDbShSweep::scale() const
{
  assertReadEnabled();
  // Index 4 matches code 48 in kRealCodes, the scale, which is 1 in a new object.
  return Impl::getImpl(this)->m_reals[4];
}

bool KaDbShSweep::isSolid() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_solid;
}

KA_ENTITY_DEFINE_DESCRIBED_FILING(KaDbShSweep)
