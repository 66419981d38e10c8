/*
 * Implements a counted chain node whose group code selects both the type of its value and the way
 * an 8-byte slot holds it. kindOf maps the code to one of a few stateless factories that build and
 * free the value. The slot carries no type of its own, so accessors check the code before they
 * touch it. The code must therefore be set before the value, the order newRb and copyFrom follow.
 * Copying and comparing settle the special codes first and send the rest through
 * kaVisitDxfValueKind.
 */
#include "KaResBuf.h"
#include "KaCmColor.h"
#include "KaDbValueServices.h"
#include "KaDxfValueKind.h"
#include "KaError_InvalidResBuf.h"
#include "KaRxObjectImpl.h"
#include "KaSelectionSet.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <new>

// The returned KaRxObjectPtr takes its own reference from p.get(), so the node outlives p.
KA_RX_DEFINE_TABLE_MEMBERS(KaResBuf, KaRxObject, {
  KaSmartPtr<KaResBuf> p = KaRxObjectImpl<KaResBuf>::createObject();
  return KaRxObjectPtr(p.get());
});

namespace
{
using Data = KaResBuf::Data;

// How a code's value occupies the slot: what an empty value is and how it is freed.
struct type_factory
{
  // Expects raw storage: a value still living in the slot would leak, so callers destroy it first
  // or build into a fresh Data.
  virtual void construct(Data& slot) const = 0;
  // Must be called on the factory that built the slot, since the slot cannot tell what it holds.
  virtual void destroy(Data& slot) const = 0;
};

// Values that fit in the slot as an object of their own (one pointer wide).
template <class T>
struct factory_for final : type_factory
{
  static_assert(sizeof(T) <= sizeof(Data) && alignof(T) <= alignof(Data), "does not fit the slot");
  void construct(Data& slot) const override { ::new (static_cast<void*>(slot.bytes)) T(); }
  void destroy(Data& slot) const override { std::launder(reinterpret_cast<T*>(slot.bytes))->~T(); }
};

// Values kept on the heap, the slot holding their pointer.
template <class T>
struct ptr_factory_for final : type_factory
{
  void construct(Data& slot) const override { slot.pointer = new T(); }
  void destroy(Data& slot) const override
  {
    delete static_cast<T*>(slot.pointer);
    slot.pointer = nullptr;
  }
};

// Plain values: integers, reals, flags and handles live in the 64 bits themselves.
struct mem_factory final : type_factory
{
  // Zeroes all 64 bits, so a new node reads as 0, 0.0 or false, whichever its code asks for.
  void construct(Data& slot) const override { slot.int64 = 0; }
  void destroy(Data&) const override {}
};

// A wide string is larger than the slot, so it is held through a pointer like the point and colour.
constexpr factory_for<KaDbObjectId> kIdKind;
constexpr factory_for<KaRxObjectPtr> kObjectKind;
constexpr ptr_factory_for<KaCmColor> kColorKind;
constexpr ptr_factory_for<KaString> kStringKind;
constexpr factory_for<KaBinaryData> kBinaryKind;
constexpr ptr_factory_for<KaGePoint3d> kPointKind;
constexpr mem_factory kMemKind;

bool holdsId(int code)
{
  return code == -1 || code == -2 || code == 5006;
}

// Returns one of the shared constants above, so two codes are held alike exactly when the
// addresses match; setRestype relies on that. The special codes are tested before the DXF type,
// and valueType must exclude the same ones, or a typed getter would read the slot as the wrong
// kind.
const type_factory& kindOf(int code)
{
  if (holdsId(code))
    return kIdKind;
  if (code == 5007 || code == 5023)
    return kObjectKind;
  if (code == 5011)
    return kColorKind;
  const int type = KaDxfCode::_getType(code);
  if (KaDxfCode::isText(type))
    return kStringKind;
  if (type == KaDxfCode::kBinaryChunk)
    return kBinaryKind;
  if (type == KaDxfCode::kPoint)
    return kPointKind;
  return kMemKind;
}

[[noreturn]] void invalidResBuf()
{
  throw KaError_InvalidResBuf();
}

// The point and binary getters report this error, while their setters throw KaError_InvalidResBuf
// for the same mismatch.
[[noreturn]] void invalidGroupCode()
{
  throw KaError(eInvalidGroupCode);
}

// Valid only for a T that kindOf keeps inside the slot (id, object pointer, binary data); strings,
// points and colours are reached through slot.pointer instead. The caller checks the code first.
template <class T>
T& in(Data& slot)
{
  return *std::launder(reinterpret_cast<T*>(slot.bytes));
}

template <class T>
const T& in(const Data& slot)
{
  return *std::launder(reinterpret_cast<const T*>(slot.bytes));
}

// The integer a node of an integer type holds, as its getters see it. 8-bit values are stored
// widened to 16 bits, and a code changed to another integer type keeps its slot, so every type but
// the flag is read at its stored width and the getters narrow it.
KaInt64 storedInteger(const Data& slot, int type)
{
  switch (type)
  {
  // Only the low byte counts: 256 stored under a 16-bit code reads as false once the code is
  // changed to a flag.
  case KaDxfCode::kBool:
    return (slot.int64 & 0xFF) != 0;
  case KaDxfCode::kInt32:
    return static_cast<KaInt32>(slot.int64 & 0xFFFFFFFF);
  case KaDxfCode::kInt64:
    return slot.int64;
  default:
    return static_cast<KaInt16>(slot.int64 & 0xFFFF);
  }
}

// An integer getter: 5 unless the node's type is one the getter accepts.
template <class T>
T integerAs(const Data& slot, int type, std::initializer_list<int> accepted)
{
  // Accepting a wider type does not check the range: getInt8 on a 16-bit node holding 300 returns
  // 44 (300 - 256).
  if (std::find(accepted.begin(), accepted.end(), type) == accepted.end())
    invalidResBuf();
  return static_cast<T>(storedInteger(slot, type));
}

// Codes whose nodes carry nothing to copy.
bool copiesNothing(int code)
{
  switch (code)
  {
  case 5000:
  case 5014:
  case 5016:
  case 5017:
  case 5018:
  case 5019:
  case 5021:
    return true;
  default:
    return false;
  }
}

// Codes whose nodes are equal by their code alone.
bool isValueLessMarker(int code)
{
  // -3 is listed here but not in copiesNothing, so comparing such a node stops at the code while
  // copying it goes on to the DXF type.
  switch (code)
  {
  case -3:
  case 5000:
  case 5014:
  case 5016:
  case 5017:
  case 5018:
  case 5019:
  case 5021:
    return true;
  default:
    return false;
  }
}
} // namespace

KaResBuf::KaResBuf()
{
  // Builds the slot for the default code, so that setRestype and the destructor find a value of
  // the kind they destroy.
  kindOf(m_restype).construct(m_data);
}

KaResBuf::~KaResBuf()
{
  // A nested chain (5023) is released here, one level of recursion per level of nesting, unlike
  // the successors handled below.
  kindOf(m_restype).destroy(m_data);
  // Walk the nodes only this chain holds; each one is destroyed while its successor is still held
  // here, so its own walk stops at once.
  KaResBufPtr pNext = std::move(m_pNext);
  // In A, B, C the temporary pointer holds C while B dies, and B's own reference then goes,
  // leaving C with one and the loop running. A node with another holder ends the walk and keeps
  // its tail.
  while (!pNext.isNull() && pNext->numRefs() == 1)
    pNext = KaResBufPtr(pNext->m_pNext);
}

int KaResBuf::valueType() const
{
  // kNone makes the integer, real, point and binary accessors refuse the codes that hold their own
  // kinds, whatever type the DXF table gives them.
  if (holdsId(m_restype) || m_restype == 5007 || m_restype == 5011 || m_restype == 5023)
    return KaDxfCode::kNone;
  return KaDxfCode::_getType(m_restype);
}

void KaResBuf::setRestype(int restype)
{
  const type_factory& oldKind = kindOf(m_restype);
  const type_factory& newKind = kindOf(restype);
  // Between codes of one kind the stored bits stay. 70000 under a 32-bit code reads as 4464 after
  // a change to a 16-bit one (70000 - 65536), and going from a real to an integer code reads part
  // or all of the double's bit pattern.
  if (&oldKind != &newKind)
  {
    // Build first: if that throws, the node keeps its old code and value.
    Data fresh{};
    newKind.construct(fresh);
    oldKind.destroy(m_data);
    // Data is a plain union without a destructor, so copying its bytes hands the new value over to
    // m_data and nothing is freed twice.
    std::memcpy(&m_data, &fresh, sizeof(Data));
  }
  m_restype = restype;
}

KaResBufPtr KaResBuf::newRb(int restype)
{
  KaResBufPtr p = createObject();
  p->setRestype(restype);
  return p;
}

#define KA_RESBUF_NEW(Type, Setter)                        \
  KaResBufPtr KaResBuf::newRb(int restype, Type value)     \
  {                                                        \
    KaResBufPtr p = newRb(restype);                        \
    p->Setter(value);                                      \
    return p;                                              \
  }
// Unsigned values go through the signed setters with their bits kept: KaUInt8 200 is stored as
// -56. A value whose type does not suit the code makes the setter throw, and p then releases the
// node.
KA_RESBUF_NEW(bool, setBool)
KA_RESBUF_NEW(KaInt8, setInt8)
KA_RESBUF_NEW(KaUInt8, setInt8)
KA_RESBUF_NEW(KaInt16, setInt16)
KA_RESBUF_NEW(KaUInt16, setInt16)
KA_RESBUF_NEW(KaInt32, setInt32)
KA_RESBUF_NEW(KaUInt32, setInt32)
KA_RESBUF_NEW(KaInt64, setInt64)
KA_RESBUF_NEW(KaUInt64, setInt64)
KA_RESBUF_NEW(double, setDouble)
KA_RESBUF_NEW(const wchar_t*, setString)
KA_RESBUF_NEW(const KaString&, setString)
KA_RESBUF_NEW(const KaGePoint2d&, setPoint2d)
KA_RESBUF_NEW(const KaGePoint3d&, setPoint3d)
KA_RESBUF_NEW(const KaGeVector2d&, setVector2d)
KA_RESBUF_NEW(const KaGeVector3d&, setVector3d)
KA_RESBUF_NEW(const KaDbObjectId&, setObjectId)
#undef KA_RESBUF_NEW

KaResBufPtr KaResBuf::setNext(KaResBuf* pNext)
{
  // Drops the reference to the old successor, so a tail nobody else holds is freed; insert keeps
  // it. The new successor is returned, not this node, which lets a caller step along while
  // building a chain.
  m_pNext = pNext;
  return m_pNext;
}

KaResBufPtr KaResBuf::last() const
{
  // Walks the whole chain, so appending through last() costs more with each node. A single node is
  // its own last.
  const KaResBuf* p = this;
  while (!p->m_pNext.isNull())
    p = p->m_pNext.get();
  return KaResBufPtr(p);
}

KaResBufPtr KaResBuf::insert(KaResBuf* pChain)
{
  if (!pChain)
    throw KaError(eNullObjectPointer);
  KaResBufPtr pLast = pChain->last();
  KaResBufPtr pChainHead(pChain);
  // The chain's end must take over the old successor before m_pNext is overwritten, or the tail is
  // lost: inserting B, C after A in A, D gives A, B, C, D. The chain must not already contain this
  // node or its tail; that would form a cycle, which last() never leaves.
  pLast->m_pNext = m_pNext;
  m_pNext = pChainHead;
  return pChainHead;
}

const KaString& KaResBuf::getString() const
{
  if (!KaDxfCode::isText(valueType()))
    invalidResBuf();
  // The reference points into the node's heap string and dies with the node or with a change to a
  // code of another kind.
  return *static_cast<const KaString*>(m_data.pointer);
}

void KaResBuf::setString(const KaString& value)
{
  if (!KaDxfCode::isText(valueType()))
    invalidResBuf();
  *static_cast<KaString*>(m_data.pointer) = value;
}

bool KaResBuf::getBool() const
{
  return integerAs<bool>(m_data, valueType(), {KaDxfCode::kBool, KaDxfCode::kInt16, KaDxfCode::kInt32});
}

void KaResBuf::setBool(bool value)
{
  if (valueType() != KaDxfCode::kBool)
    invalidResBuf();
  // The setters assign all 64 bits, so nothing of an earlier, wider value stays behind.
  m_data.int64 = value ? 1 : 0;
}

KaInt8 KaResBuf::getInt8() const
{
  return integerAs<KaInt8>(m_data, valueType(), {KaDxfCode::kInt8, KaDxfCode::kInt16, KaDxfCode::kInt32});
}

void KaResBuf::setInt8(KaInt8 value)
{
  if (valueType() != KaDxfCode::kInt8)
    invalidResBuf();
  // Keeps the sign while widening: -1 reads back as -1 at 8, 16, 32 and 64 bits.
  m_data.int64 = static_cast<KaInt16>(value);
}

KaInt16 KaResBuf::getInt16() const
{
  // Accepts a flag node too, which getInt32 and getInt64 refuse.
  return integerAs<KaInt16>(m_data, valueType(),
                            {KaDxfCode::kBool, KaDxfCode::kInt8, KaDxfCode::kInt16, KaDxfCode::kInt32});
}

void KaResBuf::setInt16(KaInt16 value)
{
  if (valueType() != KaDxfCode::kInt16)
    invalidResBuf();
  m_data.int64 = value;
}

KaInt32 KaResBuf::getInt32() const
{
  return integerAs<KaInt32>(m_data, valueType(), {KaDxfCode::kInt8, KaDxfCode::kInt16, KaDxfCode::kInt32});
}

void KaResBuf::setInt32(KaInt32 value)
{
  if (valueType() != KaDxfCode::kInt32)
    invalidResBuf();
  m_data.int64 = value;
}

KaInt64 KaResBuf::getInt64() const
{
  return integerAs<KaInt64>(m_data, valueType(),
                            {KaDxfCode::kInt8, KaDxfCode::kInt16, KaDxfCode::kInt32, KaDxfCode::kInt64});
}

void KaResBuf::setInt64(KaInt64 value)
{
  if (valueType() != KaDxfCode::kInt64)
    invalidResBuf();
  m_data.int64 = value;
}

double KaResBuf::getDouble() const
{
  const int type = valueType();
  if (type != KaDxfCode::kReal && type != KaDxfCode::kAngle)
    invalidResBuf();
  return m_data.real;
}

void KaResBuf::setDouble(double value)
{
  const int type = valueType();
  if (type != KaDxfCode::kReal && type != KaDxfCode::kAngle)
    invalidResBuf();
  m_data.real = value;
}

const KaGePoint3d& KaResBuf::getPoint3d() const
{
  if (valueType() != KaDxfCode::kPoint)
    invalidGroupCode();
  return *static_cast<const KaGePoint3d*>(m_data.pointer);
}

KaGePoint2d KaResBuf::getPoint2d() const
{
  const KaGePoint3d& p = getPoint3d();
  return {p.x, p.y};
}

KaGeVector3d KaResBuf::getVector3d() const
{
  return getPoint3d().asVector();
}

KaGeVector2d KaResBuf::getVector2d() const
{
  const KaGePoint3d& p = getPoint3d();
  return {p.x, p.y};
}

void KaResBuf::setPoint3d(const KaGePoint3d& value)
{
  if (valueType() != KaDxfCode::kPoint)
    invalidResBuf();
  *static_cast<KaGePoint3d*>(m_data.pointer) = value;
}

void KaResBuf::setVector3d(const KaGeVector3d& value)
{
  setPoint3d(KaGePoint3d(value.x, value.y, value.z));
}

void KaResBuf::setPoint2d(const KaGePoint2d& value)
{
  if (valueType() != KaDxfCode::kPoint)
    invalidResBuf();
  // z keeps its value: setting (4, 5) on a node holding (1, 2, 3) leaves (4, 5, 3).
  KaGePoint3d* p = static_cast<KaGePoint3d*>(m_data.pointer);
  p->x = value.x;
  p->y = value.y;
}

void KaResBuf::setVector2d(const KaGeVector2d& value)
{
  setPoint2d(KaGePoint2d(value.x, value.y));
}

const KaBinaryData& KaResBuf::getBinaryChunk() const
{
  if (valueType() != KaDxfCode::kBinaryChunk)
    invalidGroupCode();
  return in<KaBinaryData>(m_data);
}

void KaResBuf::setBinaryChunk(const KaBinaryData& value)
{
  if (valueType() != KaDxfCode::kBinaryChunk)
    invalidResBuf();
  in<KaBinaryData>(m_data) = value;
}

KaDbHandle KaResBuf::getHandle() const
{
  const int type = valueType();
  // These types must count as text in KaDxfCode::isText, since that is what puts a KaString behind
  // the pointer. A kString node can be read as a handle, but setHandle refuses to write one.
  if (type == KaDxfCode::kString || type == KaDxfCode::kLayerName || type == KaDxfCode::kHandle)
    return KaDbHandle(*static_cast<const KaString*>(m_data.pointer));
  if (KaDxfCode::isId(type))
    return KaDbHandle(static_cast<KaUInt64>(m_data.int64));
  invalidResBuf();
}

void KaResBuf::setHandle(const KaDbHandle& value)
{
  const int type = valueType();
  if (type == KaDxfCode::kLayerName || type == KaDxfCode::kHandle)
    *static_cast<KaString*>(m_data.pointer) = value.ascii();
  else if (KaDxfCode::isId(type))
    m_data.int64 = static_cast<KaInt64>(static_cast<KaUInt64>(value));
  else
    invalidResBuf();
}

const KaDbObjectId& KaResBuf::getEntName() const
{
  if (!holdsId(m_restype))
    invalidResBuf();
  return in<KaDbObjectId>(m_data);
}

KaDbObjectId KaResBuf::getObjectId(KaDbDatabase* pDb) const
{
  if (holdsId(m_restype))
    return in<KaDbObjectId>(m_data);
  const KaDbHandle handle = getHandle();
  // Nothing to look up for the null handle: it stands for the null id in any database.
  if (handle.isNull())
    return KaDbObjectId::kNull;
  if (!pDb)
    throw KaError(eNoDatabase);
  return KaDbValueServices::get().getObjectId(pDb, handle);
}

void KaResBuf::setObjectId(const KaDbObjectId& id)
{
  // Other codes keep only the handle, so the id's database is forgotten and getObjectId has to be
  // given one.
  if (holdsId(m_restype))
    in<KaDbObjectId>(m_data) = id;
  else
    setHandle(id.isNull() ? KaDbHandle() : id.getHandle());
}

const KaCmColor& KaResBuf::getColor() const
{
  if (m_restype != 5011)
    invalidResBuf();
  return *static_cast<const KaCmColor*>(m_data.pointer);
}

void KaResBuf::setColor(const KaCmColor& color)
{
  if (m_restype != 5011)
    invalidResBuf();
  *static_cast<KaCmColor*>(m_data.pointer) = color;
}

KaSmartPtr<KaSelectionSet> KaResBuf::getPickSet() const
{
  if (m_restype != 5007)
    invalidResBuf();
  return KaSmartPtr<KaSelectionSet>(in<KaRxObjectPtr>(m_data));
}

void KaResBuf::setPickSet(const KaSelectionSet* pSelectionSet)
{
  if (m_restype != 5007)
    invalidResBuf();
  // Stores a counted reference, not a copy: later changes to the set show through the node.
  in<KaRxObjectPtr>(m_data) = pSelectionSet;
}

KaResBufPtr KaResBuf::getResBuf() const
{
  if (m_restype != 5023)
    invalidResBuf();
  return KaResBufPtr(in<KaRxObjectPtr>(m_data));
}

void KaResBuf::setResBuf(const KaResBuf* pChain)
{
  if (m_restype != 5023)
    invalidResBuf();
  in<KaRxObjectPtr>(m_data) = pChain;
}

bool KaResBuf::operator==(const KaResBuf& other) const
{
  if (this == &other)
    return true;
  if (m_restype != other.m_restype)
    return false;
  if (isValueLessMarker(m_restype))
    return true;
  if (holdsId(m_restype))
    return in<KaDbObjectId>(m_data) == in<KaDbObjectId>(other.m_data);
  // Compared by identity: two nested chains with equal contents but different head nodes are
  // unequal.
  if (m_restype == 5007 || m_restype == 5023)
    return in<KaRxObjectPtr>(m_data).get() == in<KaRxObjectPtr>(other.m_data).get();
  if (m_restype == 5011)
    return getColor() == other.getColor();
  // The visitor passes a tag type for the DXF type, so if constexpr compiles only the branch that
  // fits it and each getter meets a type it accepts.
  return kaVisitDxfValueKind(valueType(), [&](auto kind) -> bool {
    using K = decltype(kind);
    if constexpr (K::kIsReal)
    {
      // The tolerance is absolute: a difference of 5e-11 counts as equal, 1e-9 does not. NaN
      // equals nothing, except when a node is compared with itself.
      const double d = m_data.real - other.m_data.real;
      return d >= -1e-10 && d <= 1e-10;
    }
    else if constexpr (K::kIsId)
      return m_data.int64 == other.m_data.int64;
    else if constexpr (K::kType == KaDxfCode::kInt8)
      return getInt16() == other.getInt16(); // at the width 8-bit values are stored
    else if constexpr (K::kHasValue)
      return K::get(*this) == K::get(other);
    else
      invalidGroupCode();
  });
}

void KaResBuf::copyFrom(const KaRxObject* pSource)
{
  if (!pSource)
    return;
  KaResBufPtr pSrc(pSource); // 63 for another kind of object
  if (pSrc.get() == this)
    return;
  const KaResBuf& src = *pSrc;
  // Comes first because the setters below check the code. If one of them throws, the node already
  // has the new code, with an empty value or, when the kind did not change, its old one.
  setRestype(src.m_restype);
  if (copiesNothing(m_restype))
    return;
  if (m_restype == 5011)
  {
    setColor(src.getColor());
    return;
  }
  // Selection sets and nested chains are shared with the source, not duplicated.
  if (holdsId(m_restype) || m_restype == 5007 || m_restype == 5023)
  {
    if (holdsId(m_restype))
      in<KaDbObjectId>(m_data) = in<KaDbObjectId>(src.m_data);
    else
      in<KaRxObjectPtr>(m_data) = in<KaRxObjectPtr>(src.m_data);
    return;
  }
  kaVisitDxfValueKind(valueType(), [&](auto kind) {
    using K = decltype(kind);
    if constexpr (K::kIsId)
      setHandle(src.getHandle());
    else if constexpr (K::kHasValue)
      K::set(*this, K::get(src));
    else
      invalidGroupCode();
  });
}

bool kadbCompareRbChains(const KaResBuf* pFirst, const KaResBuf* pSecond)
{
  // Equal pointers end the walk, whether both are null or both chains have reached a shared node,
  // whose tail needs no comparing. When one chain is shorter, its pointer turns null first and the
  // result is false.
  while (pFirst != pSecond)
  {
    if (!pFirst || !pSecond)
      return false;
    if (*pFirst != *pSecond)
      return false;
    // next() returns a temporary, but the raw pointer stays valid because the current node still
    // holds its successor.
    pFirst = pFirst->next().get();
    pSecond = pSecond->next().get();
  }
  return true;
}
