/*
 * Keeps the value of a parameter or expression with its data type, and converts, compares, prints
 * and files it. Values come in through setValue, which sets the group code, then the value, then
 * m_dataType. The accessors branch on m_dataType, so the three have to change together. Assignment
 * from a variant or a result buffer chain goes through the same setters and rebuilds the
 * successors as new variants. References are held as handles and turn into ids against a database.
 * Filing covers this node without its successors, and the reader picks the type of the value from
 * the code.
 */
#include "KaDbEvalVariant.h"

#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaDxfValueKind.h"
#include "KaError.h"
#include "KaRxObjectImpl.h"
#include "KaViVezaClassTable.h"

#include <cmath>
#include <cwchar>

// Objects made through the class are the counted form. The returned pointer needs its own
// reference, as p drops its one on return.
KA_RX_DEFINE_TABLE_MEMBERS(KaDbEvalVariant, KaResBuf, {
  KaSmartPtr<KaDbEvalVariant> p(new KaRxObjectImpl<KaDbEvalVariant>(), kKaRxObjAttach);
  return KaRxObjectPtr(p.get());
});

namespace
{
// dxfInFields compares the text exactly, so writer and reader have to share this constant.
const wchar_t* const kNullMarker = L"AcDbEvalVariant NULL = -9999";

// Value types a variant takes as they are; 8-bit integers widen, the rest is not kept.
constexpr bool holdsKind(int type)
{
  return type != KaDxfCode::kNone && type != KaDxfCode::kBool && type != KaDxfCode::kBinaryChunk &&
         type != KaDxfCode::kObjectId;
}

bool isReference(int type)
{
  // Relies on the four reference types being consecutive, 8 to 11 in DataType; no other type may
  // be numbered between them.
  return type >= KaDbEvalVariant::kHardOwnership && type <= KaDbEvalVariant::kSoftPointer;
}
} // namespace

// Construction

KaDbEvalVariant::KaDbEvalVariant(const KaDbEvalVariant& other) : KaStaticRxObject<KaResBuf>()
{
  *this = other;
}

KaDbEvalVariant::KaDbEvalVariant(const KaDbEvalVariant* pOther)
{
  if (pOther)
    *this = *pOther;
}

KaDbEvalVariant::KaDbEvalVariant(KaDbEvalVariant&& other) noexcept
{
  *this = std::move(other);
}

KaDbEvalVariant::KaDbEvalVariant(double value) { *this = value; }
KaDbEvalVariant::KaDbEvalVariant(KaInt16 value) { *this = value; }
KaDbEvalVariant::KaDbEvalVariant(KaInt32 value) { *this = value; }
KaDbEvalVariant::KaDbEvalVariant(KaInt64 value) { *this = value; }
KaDbEvalVariant::KaDbEvalVariant(const KaDbObjectId& id) { *this = id; }
KaDbEvalVariant::KaDbEvalVariant(const KaGePoint2d& value) { *this = value; }
KaDbEvalVariant::KaDbEvalVariant(const KaGePoint3d& value) { *this = value; }
// Takes code 1, unlike the assignment from a string, which uses 5005.
KaDbEvalVariant::KaDbEvalVariant(const KaString& value) { setValue(1, value); }
KaDbEvalVariant::KaDbEvalVariant(const KaResBuf* pChain) { *this = pChain; }

// Assignment

KaDbEvalVariant& KaDbEvalVariant::operator=(double value) { setValue(40, value); return *this; }
KaDbEvalVariant& KaDbEvalVariant::operator=(KaInt16 value) { setValue(70, value); return *this; }
KaDbEvalVariant& KaDbEvalVariant::operator=(KaInt32 value) { setValue(90, value); return *this; }
KaDbEvalVariant& KaDbEvalVariant::operator=(KaInt64 value) { setValue(160, value); return *this; }
KaDbEvalVariant& KaDbEvalVariant::operator=(const KaDbObjectId& id) { setValue(330, id); return *this; }
// 5002 is the code by which dwgInFields tells a 2D point from a 3D one.
KaDbEvalVariant& KaDbEvalVariant::operator=(const KaGePoint2d& value) { setValue(5002, value); return *this; }
KaDbEvalVariant& KaDbEvalVariant::operator=(const KaGePoint3d& value) { setValue(5009, value); return *this; }
KaDbEvalVariant& KaDbEvalVariant::operator=(const KaString& value) { setValue(5005, value); return *this; }

// Copies by data type rather than by code: the value branches set a fixed code, so a real held
// under 140 is copied as 40.
KaDbEvalVariant& KaDbEvalVariant::operator=(const KaDbEvalVariant& other)
{
  // A self-assignment would relink the successors while walking them.
  if (this == &other)
    return *this;
  switch (other.m_dataType)
  {
  case kNull:
    clear();
    break;
  case kReal:
    setValue(40, other.getDouble());
    break;
  case kShort:
    setValue(70, other.getInt16());
    break;
  case kLong:
    setValue(90, other.getInt32());
    break;
  case kString:
    setValue(1, other.getString());
    break;
  case kPoint3d:
    setValue(5009, other.getPoint3d());
    break;
  case kPoint2d:
    setValue(5002, other.getPoint2d());
    break;
  case kInt64:
    setValue(160, other.getInt64());
    break;
  default:
    if (isReference(other.m_dataType))
    {
      // The reference is held as a handle: copying the handle needs no database.
      setRestype(other.restype());
      setHandle(other.getHandle());
      // No setValue overload takes a handle, so the data type is set here.
      m_dataType = other.m_dataType;
    }
    break;
  }
  assignSuccessors(&other);
  return *this;
}

// Takes over the value and the successors without making new nodes, and leaves other null with no
// successors.
KaDbEvalVariant& KaDbEvalVariant::operator=(KaDbEvalVariant&& other) noexcept
{
  if (this == &other)
    return *this;
  clear();
  setRestype(other.restype());
  // The base version is named because the override casts to a variant and runs the copy
  // assignment, which would rebuild the chain.
  KaResBuf::copyFrom(&other);
  setNext(other.next().get());
  m_dataType = other.m_dataType;
  // Done after this variant has linked the chain, so that the nodes have an owner throughout.
  other.setNext(nullptr);
  other.setRestype(0);
  other.m_dataType = kNull;
  return *this;
}

KaDbEvalVariant& KaDbEvalVariant::operator=(const KaResBuf* pChain)
{
  // A null chain changes nothing; it does not clear the variant.
  if (!pChain)
    return *this;
  assignNode(pChain);
  assignSuccessors(pChain);
  return *this;
}

// Translates one result buffer to the variant's fixed codes: text kinds go under 1, integers of 8
// and 16 bits under 70. A buffer with code 62 and value 3 becomes a kShort 3 under 70.
void KaDbEvalVariant::assignNode(const KaResBuf* pSource)
{
  const int code = pSource->restype();
  switch (KaDxfCode::_getType(code))
  {
  case KaDxfCode::kName:
  case KaDxfCode::kString:
  case KaDxfCode::kLayerName:
  case KaDxfCode::kHandle:
    setValue(1, pSource->getString());
    break;
  case KaDxfCode::kInt8:
    setValue(70, static_cast<KaInt16>(pSource->getInt8()));
    break;
  case KaDxfCode::kInt16:
    setValue(70, pSource->getInt16());
    break;
  case KaDxfCode::kInt32:
    setValue(90, pSource->getInt32());
    break;
  case KaDxfCode::kReal:
  case KaDxfCode::kAngle:
    setValue(40, pSource->getDouble());
    break;
  case KaDxfCode::kPoint:
    setValue(5009, pSource->getPoint3d());
    break;
  default:
    break; // nothing a variant holds: it keeps what it had
  }
}

void KaDbEvalVariant::assignSuccessors(const KaResBuf* pSource)
{
  KaResBufPtr pNext = pSource->next();
  if (pNext.isNull())
    return;
  // Iterative, so a long chain takes constant stack.
  KaDbEvalVariant* pTail = this;
  for (; !pNext.isNull(); pNext = pNext->next())
  {
    KaSmartPtr<KaDbEvalVariant> pNode(new KaRxObjectImpl<KaDbEvalVariant>(), kKaRxObjAttach);
    // A node of a kind that assignNode skips stays null but is still linked, so positions in the
    // chain match the source.
    pNode->assignNode(pNext.get());
    // The link keeps the node alive after pNode goes out of scope; pTail is a plain pointer and
    // relies on it.
    pTail->setNext(pNode.get());
    pTail = pNode.get();
  }
}

void KaDbEvalVariant::copyFrom(const KaRxObject* pSource)
{
  // Anything that does not cast to a variant is ignored, and the present value stays.
  KaSmartPtr<KaDbEvalVariant> p = cast(pSource);
  if (!p.isNull())
    *this = *p;
}

void KaDbEvalVariant::clear()
{
  // The code is reset with the data type, because the DWG form of a null is its code with no value
  // after it.
  setRestype(kNullCode);
  m_dataType = kNull;
}

// Typed access

KaResult KaDbEvalVariant::setValue(int code, double value)
{
  return store(code, kReal, [&] { setDouble(value); });
}

KaResult KaDbEvalVariant::setValue(int code, KaInt16 value)
{
  return store(code, kShort, [&] { setInt16(value); });
}

KaResult KaDbEvalVariant::setValue(int code, KaInt32 value)
{
  return store(code, kLong, [&] { setInt32(value); });
}

KaResult KaDbEvalVariant::setValue(int code, KaInt64 value)
{
  return store(code, kInt64, [&] { setInt64(value); });
}

KaResult KaDbEvalVariant::setValue(int code, const KaString& value)
{
  return store(code, kString, [&] { setString(value); });
}

KaResult KaDbEvalVariant::setValue(int code, const KaGePoint3d& value)
{
  return store(code, kPoint3d, [&] { setPoint3d(value); });
}

KaResult KaDbEvalVariant::setValue(int code, const KaGePoint2d& value)
{
  return store(code, kPoint2d, [&] { setPoint2d(value); });
}

// The code picks the kind of reference, as the id alone does not tell it: 360 gives
// kHardOwnership, 330 gives kSoftPointer.
KaResult KaDbEvalVariant::setValue(int code, const KaDbObjectId& id)
{
  setRestype(code);
  setObjectId(id);
  switch (code)
  {
  case 360:
    m_dataType = kHardOwnership;
    return eOk;
  case 350:
    m_dataType = kSoftOwnership;
    return eOk;
  case 340:
    m_dataType = kHardPointer;
    return eOk;
  case 330:
    m_dataType = kSoftPointer;
    return eOk;
  default:
    return eNotApplicable;
  }
}

// Exact reading, with no conversion: a kShort 5 asked for as KaInt32 gives eWrongObjectType and
// leaves value alone, whereas getAsInt returns 5.
#define KA_EVAL_GET(Type, DataType, Getter) \
  KaResult KaDbEvalVariant::getValue(Type& value) const \
  {                                                     \
    if (m_dataType != DataType)                         \
      return eWrongObjectType;                          \
    value = Getter();                                   \
    return eOk;                                         \
  }
KA_EVAL_GET(double, kReal, getDouble)
KA_EVAL_GET(KaInt16, kShort, getInt16)
KA_EVAL_GET(KaInt32, kLong, getInt32)
KA_EVAL_GET(KaInt64, kInt64, getInt64)
KA_EVAL_GET(KaString, kString, getString)
KA_EVAL_GET(KaGePoint3d, kPoint3d, getPoint3d)
KA_EVAL_GET(KaGePoint2d, kPoint2d, getPoint2d)
#undef KA_EVAL_GET

KaResult KaDbEvalVariant::getValue(KaDbObjectId& id, KaDbDatabase* pDb) const
{
  if (!isReference(m_dataType))
    return eWrongObjectType;
  id = getObjectId(pDb);
  return eOk;
}

KaInt32 KaDbEvalVariant::getAsInt() const
{
  if (m_dataType == kShort)
    return getInt16();
  if (m_dataType == kLong)
    return getInt32();
  // Adding 0.5 and taking the floor sends halves upward: 2.5 gives 3, -2.5 gives -2.
  const double rounded = std::floor(getDouble() + 0.5);
  // Checked before the cast, because casting a double outside the integer's range is undefined.
  if (std::fabs(rounded) > 2147483647.0)
    throw KaError(eInvalidResBuf);
  return static_cast<KaInt32>(rounded);
}

double KaDbEvalVariant::getAsDouble() const
{
  switch (m_dataType)
  {
  case kReal:
    return getDouble();
  case kShort:
    return getInt16();
  case kInt64:
    return static_cast<double>(getInt64());
  default:
    return getInt32();
  }
}

KaString KaDbEvalVariant::toString() const
{
  KaString text;
  switch (m_dataType)
  {
  case kReal:
    // Twelve significant digits: 1/3 gives 0.333333333333, so the text may not give back the exact
    // value.
    text.format(L"%.12g", getDouble());
    return text.isEmpty() ? KaString(L"0") : text;
  case kLong:
    return text.format(L"%d", getInt32());
  case kShort:
    return text.format(L"%d", static_cast<int>(getInt16()));
  case kString:
    return getString();
  case kPoint3d:
  {
    const KaGePoint3d& p = getPoint3d();
    text.format(L"%.12g %.12g %.12g", p.x, p.y, p.z);
    return text.isEmpty() ? KaString(L"0 0 0") : text;
  }
  case kInt64:
    return text.format(L"%lld", static_cast<long long>(getInt64()));
  case kPoint2d:
  {
    const KaGePoint2d p = getPoint2d();
    text.format(L"%.12g %.12g", p.x, p.y);
    return text.isEmpty() ? KaString(L"0 0") : text;
  }
  default:
    // A reference prints as its handle, a null variant as empty text.
    return isReference(m_dataType) ? getHandle().ascii() : KaString();
  }
}

// Comparison

bool KaDbEvalVariant::operator==(const KaDbEvalVariant& other) const
{
  // The data types have to match first, so a kShort 5 and a kLong 5 are unequal. Codes and
  // successors take no part.
  if (m_dataType != other.m_dataType)
    return false;
  switch (m_dataType)
  {
  case kNull:
    return true;
  case kReal:
    // The tolerance is absolute: 1.0 and 1.00000000005 are equal, while for large values it
    // amounts to an exact match.
    return std::fabs(getDouble() - other.getDouble()) < 1e-10;
  case kShort:
    return getInt16() == other.getInt16();
  case kLong:
    return getInt32() == other.getInt32();
  case kInt64:
    return getInt64() == other.getInt64();
  case kString:
    return getString() == other.getString();
  case kPoint3d:
    return getPoint3d() == other.getPoint3d();
  case kPoint2d:
    return getPoint2d() == other.getPoint2d();
  default:
    // Equal handles match whatever database they come from.
    return isReference(m_dataType) && getHandle() == other.getHandle();
  }
}

bool KaDbEvalVariant::operator>(const KaDbEvalVariant& other) const
{
  // Types are ordered by their enum numbers, whatever the values: a kShort 1 (type 3) is greater
  // than a kLong 100 (type 2).
  if (m_dataType != other.m_dataType)
    return m_dataType > other.m_dataType;
  switch (m_dataType)
  {
  case kReal:
    return getDouble() > other.getDouble();
  case kShort:
    return getInt16() > other.getInt16();
  case kLong:
    return getInt32() > other.getInt32();
  case kInt64:
    return getInt64() > other.getInt64();
  case kString:
    // Compares character codes, so case counts: "a" is greater than "B".
    return std::wcscmp(getString().c_str(), other.getString().c_str()) > 0;
  default:
    // Points, references and nulls have no order within their type: neither of two is greater.
    return false;
  }
}

// Filing

void KaDbEvalVariant::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  // The code leads, since dwgInFields chooses from it how to read the value.
  pFiler->wrInt16(static_cast<KaInt16>(restype()));
  // Used for references alone: the filer takes ids, the variant holds handles.
  KaDbDatabase* pDb = pFiler->database();
  switch (m_dataType)
  {
  case kReal:
    pFiler->wrDouble(getDouble());
    break;
  case kLong:
    pFiler->wrInt32(getInt32());
    break;
  case kShort:
    pFiler->wrInt16(getInt16());
    break;
  case kString:
    pFiler->wrString(getString());
    break;
  case kHardOwnership:
    pFiler->wrHardOwnershipId(getObjectId(pDb));
    break;
  case kSoftOwnership:
    pFiler->wrSoftOwnershipId(getObjectId(pDb));
    break;
  case kHardPointer:
    pFiler->wrHardPointerId(getObjectId(pDb));
    break;
  case kSoftPointer:
    pFiler->wrSoftPointerId(getObjectId(pDb));
    break;
  case kPoint3d:
    pFiler->wrPoint3d(getPoint3d());
    break;
  case kInt64:
    pFiler->wrInt64(getInt64());
    break;
  case kPoint2d:
  {
    // A full point: the reader takes a point for this code.
    const KaGePoint2d p = getPoint2d();
    pFiler->wrPoint3d(KaGePoint3d(p.x, p.y, 0.0));
    break;
  }
  default:
    break;
  }
}

KaResult KaDbEvalVariant::dwgInFields(KaDbDwgFiler* pFiler)
{
  // Cleared first, so that a code whose kind is not kept leaves a null variant rather than the old
  // value.
  clear();
  const int code = pFiler->rdInt16();
  // The visitor calls the lambda with a tag type for the code's kind; the constexpr branches let
  // each tag compile only the read and the setValue that fit it.
  return kaVisitDxfValueKind(KaDxfCode::_getType(code), [&](auto kind) -> KaResult {
    using K = decltype(kind);
    if constexpr (K::kType == KaDxfCode::kInt8)
      return setValue(70, pFiler->rdInt16()); // no 8-bit variant: kept as a 16-bit integer
    else if constexpr (K::kType == KaDxfCode::kPoint)
    {
      const KaGePoint3d p = K::read(pFiler);
      // Code 5002 alone gives a 2D point, dropping the z that dwgOutFields added: (3, 4, 0) comes
      // back as (3, 4).
      return code == 5002 ? setValue(code, KaGePoint2d(p.x, p.y)) : setValue(code, p);
    }
    else if constexpr (holdsKind(K::kType))
      return setValue(code, K::read(pFiler));
    else
      return eOk;
  });
}

void KaDbEvalVariant::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  const int code = restype();
  switch (m_dataType)
  {
  case kNull:
    // A null goes out as a marker text under 309, in place of its own code -9999.
    pFiler->wrString(309, KaString(kNullMarker));
    break;
  case kReal:
    pFiler->wrDouble(code, getDouble());
    break;
  case kLong:
    pFiler->wrInt32(code, getInt32());
    break;
  case kShort:
    pFiler->wrInt16(code, getInt16());
    break;
  case kString:
    pFiler->wrString(code, getString());
    break;
  case kPoint3d:
    pFiler->wrPoint3d(code, getPoint3d());
    break;
  case kInt64:
    pFiler->wrInt64(code, getInt64());
    break;
  case kPoint2d:
  {
    // DXF has no group for a variant's 2D point: the value goes as a point, z 0.
    const KaGePoint2d p = getPoint2d();
    pFiler->wrPoint3d(10, KaGePoint3d(p.x, p.y, 0.0));
    break;
  }
  default:
    if (isReference(m_dataType))
      pFiler->wrObjectId(code, getObjectId(pFiler->database()));
    else
      pFiler->wrInt16(70, -1);
    break;
  }
}

KaResult KaDbEvalVariant::dxfInFields(KaDbDxfFiler* pFiler)
{
  clear();
  const int code = pFiler->nextItem();
  return kaVisitDxfValueKind(KaDxfCode::_getType(code), [&](auto kind) -> KaResult {
    using K = decltype(kind);
    if constexpr (K::kType == KaDxfCode::kInt8)
      return setValue(70, static_cast<KaInt16>(pFiler->rdInt8()));
    else if constexpr (K::kIsReal)
      return setValue(code, pFiler->rdDouble());
    else if constexpr (K::kIsText)
    {
      const KaString text = K::read(pFiler);
      // Both have to match: other text under 309 is an ordinary string. For the marker nothing is
      // stored, as clear has already made the variant null.
      return code == 309 && text == kNullMarker ? eOk : setValue(code, text);
    }
    else if constexpr (holdsKind(K::kType))
      return setValue(code, K::read(pFiler));
    else
      return eOk;
  });
}
