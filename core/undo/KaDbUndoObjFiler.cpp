/*
 * Holds an object's written state as a list of typed items instead of plain bytes, so that two
 * states can be compared and one can be edited item by item. Numbers, reals and strings sit in the
 * item itself; points, vectors, scales and binary data go to shared pools, and the item keeps an
 * index or offset. Writing and reading share one cursor, so a written state has to be rewound
 * before it is read back, in the order it was written. The item methods at the end move single
 * items to and from another filer, which is how a diff script carries them.
 */
#include "KaDbUndoObjFiler.h"
#include "KaDbObjectId.h"
#include "KaError.h"
#include "KaRxObjectImpl.h"

#include <cstring>

namespace
{
// Stands in for an item whose index is out of range, so that reading past the end gives a default
// item instead of an error.
const KaDbUndoObjFiler::DataRef kSpare;

// Uses the id's own conversion to a stub pointer, which addressOf needs before it can cast to an
// integer.
KaDbStub* stubOf(const KaDbObjectId& id)
{
  return id;
}

// An id is kept as the address of its stub, so an item means something only in this process and
// while that stub exists. idOf is the exact reverse.
KaInt64 addressOf(const KaDbObjectId& id)
{
  return static_cast<KaInt64>(reinterpret_cast<std::uintptr_t>(stubOf(id)));
}

KaDbObjectId idOf(KaInt64 address)
{
  return KaDbObjectId(reinterpret_cast<KaDbStub*>(static_cast<std::uintptr_t>(address)));
}
} // namespace

KaSmartPtr<KaDbUndoObjFiler> KaDbUndoObjFiler::createObject(KaDbDatabase* pDb)
{
  return KaRxObjectImpl<KaDbUndoObjFiler>::createObject(pDb);
}

KaDbUndoObjFiler::KaDbUndoObjFiler(KaDbDatabase* pDb) : m_pDb(pDb)
{
  // Room for 100 items avoids the first few reallocations; it is not a limit.
  m_items.reserve(100);
}

// Items point into the pools by index, so items and pools have to be cleared together.
void KaDbUndoObjFiler::reset()
{
  m_items.clear();
  m_points2d.clear();
  m_points3d.clear();
  m_bytes.clear();
  m_cursor = 0;
}

// With 5 items and the cursor at 2, a write drops items 2 to 4, becomes item 2 and leaves the
// cursor at 3. The reference returned is good only until the list changes again, so callers fill
// it in at once.
KaDbUndoObjFiler::DataRef& KaDbUndoObjFiler::appendRef(EDataType type)
{
  // Writes land at the cursor, which its users keep at the end.
  if (m_cursor < size())
    m_items.erase(m_items.begin() + m_cursor, m_items.end());
  m_items.emplace_back();
  m_cursor = size();
  m_items.back().type = type;
  return m_items.back();
}

// An index equal to the size adds at the end. An insertion at or before the cursor moves the
// cursor along, so the next read still meets the same item: inserting at 3 with the cursor at 3
// makes it 4.
KaDbUndoObjFiler::DataRef& KaDbUndoObjFiler::insertRef(KaInt32 index, EDataType type)
{
  if (index < 0 || index > size())
    throw KaError(eInvalidIndex, KaString().format(L"undo item %d of %d", index, size()));
  auto it = m_items.emplace(m_items.begin() + index);
  if (index <= m_cursor)
    ++m_cursor;
  it->type = type;
  return *it;
}

const KaDbUndoObjFiler::DataRef& KaDbUndoObjFiler::item(KaInt32 index) const
{
  return index >= 0 && index < size() ? m_items[static_cast<std::size_t>(index)] : kSpare;
}

// The cursor moves on even past the end, so further reads keep getting kSpare. The next write sets
// it back to the end of the list.
const KaDbUndoObjFiler::DataRef& KaDbUndoObjFiler::next()
{
  const DataRef& ref = item(m_cursor);
  ++m_cursor;
  return ref;
}

// The readers do not compare the stored type with the one asked for, so the caller must read in
// the order of writing. A 300 written as int16 and read with rdInt8 comes back as 44.
bool KaDbUndoObjFiler::rdBool() { return next().number != 0; }
KaString KaDbUndoObjFiler::rdString() { return next().text; }
KaInt8 KaDbUndoObjFiler::rdInt8() { return static_cast<KaInt8>(next().number); }
KaUInt8 KaDbUndoObjFiler::rdUInt8() { return static_cast<KaUInt8>(next().number); }
KaInt16 KaDbUndoObjFiler::rdInt16() { return static_cast<KaInt16>(next().number); }
KaInt32 KaDbUndoObjFiler::rdInt32() { return static_cast<KaInt32>(next().number); }
KaInt64 KaDbUndoObjFiler::rdInt64() { return next().number; }
double KaDbUndoObjFiler::rdDouble() { return next().real; }
KaDbHandle KaDbUndoObjFiler::rdDbHandle() { return KaDbHandle(static_cast<KaUInt64>(next().number)); }
// The four kinds of reference differ only in the item's type; the stored value is a stub address
// in each case.
KaDbObjectId KaDbUndoObjFiler::rdSoftOwnershipId() { return idOf(next().number); }
KaDbObjectId KaDbUndoObjFiler::rdHardOwnershipId() { return idOf(next().number); }
KaDbObjectId KaDbUndoObjFiler::rdHardPointerId() { return idOf(next().number); }
KaDbObjectId KaDbUndoObjFiler::rdSoftPointerId() { return idOf(next().number); }

void KaDbUndoObjFiler::rdBytes(void* pBuffer, KaUInt32 nBytes)
{
  // As on a byte stream, nothing is read or written for no bytes (writers skip empty reads).
  if (nBytes == 0)
    return;
  const DataRef& ref = next();
  // Here start is an offset into the shared byte pool, not an index of an item.
  const std::size_t start = static_cast<std::size_t>(ref.start);
  if (start + nBytes > m_bytes.size())
    throw KaError(eInvalidIndex, KaString(L"undo item bytes"));
  if (nBytes)
    std::memcpy(pBuffer, m_bytes.data() + start, nBytes);
}

// The item holds an index into the point pool. Converting it to an unsigned type makes a negative
// index huge, so the one comparison catches both ends of the range.
KaGePoint2d KaDbUndoObjFiler::rdPoint2d()
{
  const DataRef& ref = next();
  return static_cast<std::size_t>(ref.number) < m_points2d.size() ? m_points2d[static_cast<std::size_t>(ref.number)]
                                                                   : throw KaError(eInvalidIndex);
}

KaGePoint3d KaDbUndoObjFiler::rdPoint3d()
{
  const DataRef& ref = next();
  return static_cast<std::size_t>(ref.number) < m_points3d.size() ? m_points3d[static_cast<std::size_t>(ref.number)]
                                                                   : throw KaError(eInvalidIndex);
}

// Vectors share the pool of the points with the same dimension, so the point reader does the
// lookup and the range check.
KaGeVector2d KaDbUndoObjFiler::rdVector2d()
{
  const KaGePoint2d p = rdPoint2d();
  return KaGeVector2d(p.x, p.y);
}

KaGeVector3d KaDbUndoObjFiler::rdVector3d()
{
  const KaGePoint3d p = rdPoint3d();
  return KaGeVector3d(p.x, p.y, p.z);
}

// A scale is stored as a 3D point, with its three factors as x, y and z.
KaGeScale3d KaDbUndoObjFiler::rdScale3d()
{
  const KaGePoint3d p = rdPoint3d();
  return KaGeScale3d(p.x, p.y, p.z);
}

void KaDbUndoObjFiler::wrBool(bool value) { appendRef(kBool).number = value ? 1 : 0; }
void KaDbUndoObjFiler::wrString(const KaString& value) { appendRef(kString).text = value; }
void KaDbUndoObjFiler::wrInt8(KaInt8 value) { appendRef(kInt8).number = value; }
void KaDbUndoObjFiler::wrUInt8(KaUInt8 value) { appendRef(kUInt8).number = value; }
void KaDbUndoObjFiler::wrInt16(KaInt16 value) { appendRef(kInt16).number = value; }
void KaDbUndoObjFiler::wrInt32(KaInt32 value) { appendRef(kInt32).number = value; }
void KaDbUndoObjFiler::wrInt64(KaInt64 value) { appendRef(kInt64).number = value; }
void KaDbUndoObjFiler::wrDouble(double value) { appendRef(kDouble).real = value; }
// The handle's 64 bits go unchanged into the signed field and are cast back on reading, so values
// above the signed range survive.
void KaDbUndoObjFiler::wrDbHandle(const KaDbHandle& handle) { appendRef(kHandle).number = static_cast<KaInt64>(static_cast<KaUInt64>(handle)); }
void KaDbUndoObjFiler::wrSoftOwnershipId(const KaDbObjectId& id) { appendRef(kSoftOwnershipId).number = addressOf(id); }
void KaDbUndoObjFiler::wrHardOwnershipId(const KaDbObjectId& id) { appendRef(kHardOwnershipId).number = addressOf(id); }
void KaDbUndoObjFiler::wrSoftPointerId(const KaDbObjectId& id) { appendRef(kSoftPointerId).number = addressOf(id); }
void KaDbUndoObjFiler::wrHardPointerId(const KaDbObjectId& id) { appendRef(kHardPointerId).number = addressOf(id); }

// With 10 bytes in the pool, writing 4 more makes an item with start 10 and number 4, and the pool
// grows to 14. No bytes make no item, matching rdBytes; if only one side skipped them, each later
// read would be off by one item.
void KaDbUndoObjFiler::wrBytes(const void* pBuffer, KaUInt32 nBytes)
{
  if (nBytes == 0)
    return;
  DataRef& ref = appendRef(kBinary);
  ref.number = nBytes;
  ref.start = static_cast<KaInt32>(m_bytes.size());
  const auto* p = static_cast<const signed char*>(pBuffer);
  m_bytes.insert(m_bytes.end(), p, p + nBytes);
}

// The pool's size before the push is the index the new point gets. The other pooled writers below
// work the same way.
void KaDbUndoObjFiler::wrPoint2d(const KaGePoint2d& value)
{
  appendRef(kPoint2d).number = static_cast<KaInt64>(m_points2d.size());
  m_points2d.push_back(value);
}

void KaDbUndoObjFiler::wrPoint3d(const KaGePoint3d& value)
{
  appendRef(kPoint3d).number = static_cast<KaInt64>(m_points3d.size());
  m_points3d.push_back(value);
}

void KaDbUndoObjFiler::wrVector2d(const KaGeVector2d& value)
{
  appendRef(kVector2d).number = static_cast<KaInt64>(m_points2d.size());
  m_points2d.emplace_back(value.x, value.y);
}

void KaDbUndoObjFiler::wrVector3d(const KaGeVector3d& value)
{
  appendRef(kVector3d).number = static_cast<KaInt64>(m_points3d.size());
  m_points3d.emplace_back(value.x, value.y, value.z);
}

void KaDbUndoObjFiler::wrScale3d(const KaGeScale3d& value)
{
  appendRef(kScale3d).number = static_cast<KaInt64>(m_points3d.size());
  m_points3d.emplace_back(value.sx, value.sy, value.sz);
}

// Pooled values are compared by content, because equal points may sit at index 0 in one filer and
// 3 in the other. The types must match as well, so a point and a vector with equal coordinates
// differ. An item of type kNone equals nothing, not even another such item.
bool KaDbUndoObjFiler::isItemEqual(KaInt32 index, const KaDbUndoObjFiler& other, KaInt32 otherIndex) const
{
  const DataRef& a = item(index);
  const DataRef& b = other.item(otherIndex);
  if (a.type != b.type || a.type == kNone)
    return false;
  switch (a.type)
  {
  case kString:
    return a.text == b.text;
  case kBinary:
    // The lengths are compared first, so memcmp does not run past the shorter of the two.
    return a.number == b.number &&
           (a.number == 0 || std::memcmp(m_bytes.data() + a.start, other.m_bytes.data() + b.start,
                                         static_cast<std::size_t>(a.number)) == 0);
  // This is an exact comparison, so a NaN differs even from itself and counts as a change.
  case kDouble:
    return a.real == b.real;
  case kPoint2d:
  case kVector2d:
    return m_points2d.at(static_cast<std::size_t>(a.number)) == other.m_points2d.at(static_cast<std::size_t>(b.number));
  case kPoint3d:
  case kVector3d:
  case kScale3d:
    return m_points3d.at(static_cast<std::size_t>(a.number)) == other.m_points3d.at(static_cast<std::size_t>(b.number));
  default:
    return a.number == b.number;
  }
}

// Writes the type byte and then the value, in the layout rdItem expects; a change to one switch
// needs the same change in the other.
void KaDbUndoObjFiler::wrItem(KaInt32 index, KaDbDwgFiler* pFiler) const
{
  const DataRef& ref = item(index);
  pFiler->wrInt8(static_cast<KaInt8>(ref.type));
  switch (ref.type)
  {
  case kNone: break;
  case kBool: pFiler->wrBool(ref.number != 0); break;
  case kInt8: pFiler->wrInt8(static_cast<KaInt8>(ref.number)); break;
  case kUInt8: pFiler->wrUInt8(static_cast<KaUInt8>(ref.number)); break;
  case kInt16: pFiler->wrInt16(static_cast<KaInt16>(ref.number)); break;
  case kInt32: pFiler->wrInt32(static_cast<KaInt32>(ref.number)); break;
  case kInt64: pFiler->wrInt64(ref.number); break;
  case kSoftOwnershipId: pFiler->wrSoftOwnershipId(idOf(ref.number)); break;
  case kHardOwnershipId: pFiler->wrHardOwnershipId(idOf(ref.number)); break;
  case kSoftPointerId: pFiler->wrSoftPointerId(idOf(ref.number)); break;
  case kHardPointerId: pFiler->wrHardPointerId(idOf(ref.number)); break;
  case kString: pFiler->wrString(ref.text); break;
  case kBinary:
    // The type does not tell how many bytes follow, so the length goes first.
    pFiler->wrInt32(static_cast<KaInt32>(ref.number));
    pFiler->wrBytes(m_bytes.data() + ref.start, static_cast<KaUInt32>(ref.number));
    break;
  case kDouble: pFiler->wrDouble(ref.real); break;
  case kHandle: pFiler->wrDbHandle(KaDbHandle(static_cast<KaUInt64>(ref.number))); break;
  case kPoint2d: pFiler->wrPoint2d(m_points2d.at(static_cast<std::size_t>(ref.number))); break;
  case kPoint3d: pFiler->wrPoint3d(m_points3d.at(static_cast<std::size_t>(ref.number))); break;
  case kVector2d:
  {
    const KaGePoint2d& p = m_points2d.at(static_cast<std::size_t>(ref.number));
    pFiler->wrVector2d(KaGeVector2d(p.x, p.y));
    break;
  }
  case kVector3d:
  {
    const KaGePoint3d& p = m_points3d.at(static_cast<std::size_t>(ref.number));
    pFiler->wrVector3d(KaGeVector3d(p.x, p.y, p.z));
    break;
  }
  case kScale3d:
  {
    const KaGePoint3d& p = m_points3d.at(static_cast<std::size_t>(ref.number));
    pFiler->wrScale3d(KaGeScale3d(p.x, p.y, p.z));
    break;
  }
  }
}

// The reverse of wrItem, except that the item goes in at the given index and later items move up
// by one. Pooled values are added at the end of their pool wherever the item goes, so the order of
// a pool need not follow the order of the items.
void KaDbUndoObjFiler::rdItem(KaInt32 index, KaDbDwgFiler* pFiler)
{
  const KaInt8 kind = pFiler->rdInt8();
  // This range check relies on the type values running without gaps from kNone to kScale3d.
  if (kind < kNone || kind > kScale3d)
    throw KaError(eFilerError, KaString().format(L"undo item kind %d", kind));
  const EDataType type = static_cast<EDataType>(kind);
  // The value is read before the item is made, so a failed read leaves the items as they were.
  DataRef ref;
  ref.type = type;
  switch (type)
  {
  case kNone: break;
  case kBool: ref.number = pFiler->rdBool() ? 1 : 0; break;
  case kInt8: ref.number = pFiler->rdInt8(); break;
  case kUInt8: ref.number = pFiler->rdUInt8(); break;
  case kInt16: ref.number = pFiler->rdInt16(); break;
  case kInt32: ref.number = pFiler->rdInt32(); break;
  case kInt64: ref.number = pFiler->rdInt64(); break;
  case kSoftOwnershipId: ref.number = addressOf(pFiler->rdSoftOwnershipId()); break;
  case kHardOwnershipId: ref.number = addressOf(pFiler->rdHardOwnershipId()); break;
  case kSoftPointerId: ref.number = addressOf(pFiler->rdSoftPointerId()); break;
  case kHardPointerId: ref.number = addressOf(pFiler->rdHardPointerId()); break;
  case kString: ref.text = pFiler->rdString(); break;
  case kBinary:
  {
    const KaInt32 n = pFiler->rdInt32();
    if (n < 0)
      throw KaError(eFilerError, KaString(L"undo item size"));
    // The bytes are read into a buffer of their own first, so a failed read does not leave part of
    // them in the pool.
    std::vector<signed char> bytes(static_cast<std::size_t>(n));
    if (n)
      pFiler->rdBytes(bytes.data(), static_cast<KaUInt32>(n));
    ref.number = n;
    ref.start = static_cast<KaInt32>(m_bytes.size());
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    break;
  }
  case kDouble: ref.real = pFiler->rdDouble(); break;
  case kHandle: ref.number = static_cast<KaInt64>(static_cast<KaUInt64>(pFiler->rdDbHandle())); break;
  case kPoint2d:
    ref.number = static_cast<KaInt64>(m_points2d.size());
    m_points2d.push_back(pFiler->rdPoint2d());
    break;
  case kVector2d:
  {
    const KaGeVector2d v = pFiler->rdVector2d();
    ref.number = static_cast<KaInt64>(m_points2d.size());
    m_points2d.emplace_back(v.x, v.y);
    break;
  }
  case kPoint3d:
    ref.number = static_cast<KaInt64>(m_points3d.size());
    m_points3d.push_back(pFiler->rdPoint3d());
    break;
  case kVector3d:
  {
    const KaGeVector3d v = pFiler->rdVector3d();
    ref.number = static_cast<KaInt64>(m_points3d.size());
    m_points3d.emplace_back(v.x, v.y, v.z);
    break;
  }
  case kScale3d:
  {
    const KaGeScale3d s = pFiler->rdScale3d();
    ref.number = static_cast<KaInt64>(m_points3d.size());
    m_points3d.emplace_back(s.sx, s.sy, s.sz);
    break;
  }
  }
  // The index is checked only here, after the value has been consumed from the other filer.
  insertRef(index, type) = ref;
}

// Goes through this filer's own writers, because an index or offset is valid only in the pools of
// the filer that made it: a point at 7 in the source may land at 0 here. An item of type kNone
// adds nothing.
void KaDbUndoObjFiler::append(const KaDbUndoObjFiler& source, const DataRef& ref)
{
  switch (ref.type)
  {
  case kNone: break;
  case kBool: wrBool(ref.number != 0); break;
  case kInt8: wrInt8(static_cast<KaInt8>(ref.number)); break;
  case kUInt8: wrUInt8(static_cast<KaUInt8>(ref.number)); break;
  case kInt16: wrInt16(static_cast<KaInt16>(ref.number)); break;
  case kInt32: wrInt32(static_cast<KaInt32>(ref.number)); break;
  case kInt64: wrInt64(ref.number); break;
  case kSoftOwnershipId: wrSoftOwnershipId(idOf(ref.number)); break;
  case kHardOwnershipId: wrHardOwnershipId(idOf(ref.number)); break;
  case kSoftPointerId: wrSoftPointerId(idOf(ref.number)); break;
  case kHardPointerId: wrHardPointerId(idOf(ref.number)); break;
  case kString: wrString(ref.text); break;
  case kBinary:
  {
    // Copied first: the source may be this filer, whose pool the write grows.
    const std::vector<signed char> bytes(source.m_bytes.begin() + ref.start, source.m_bytes.begin() + ref.start + ref.number);
    wrBytes(bytes.data(), static_cast<KaUInt32>(bytes.size()));
    break;
  }
  case kDouble: wrDouble(ref.real); break;
  case kHandle: wrDbHandle(KaDbHandle(static_cast<KaUInt64>(ref.number))); break;
  // The explicit copy matters when the source is this filer: growing the pool could otherwise move
  // the point while it is being added.
  case kPoint2d: wrPoint2d(KaGePoint2d(source.m_points2d.at(static_cast<std::size_t>(ref.number)))); break;
  case kPoint3d: wrPoint3d(KaGePoint3d(source.m_points3d.at(static_cast<std::size_t>(ref.number)))); break;
  case kVector2d:
  {
    const KaGePoint2d p = source.m_points2d.at(static_cast<std::size_t>(ref.number));
    wrVector2d(KaGeVector2d(p.x, p.y));
    break;
  }
  case kVector3d:
  {
    const KaGePoint3d p = source.m_points3d.at(static_cast<std::size_t>(ref.number));
    wrVector3d(KaGeVector3d(p.x, p.y, p.z));
    break;
  }
  case kScale3d:
  {
    const KaGePoint3d p = source.m_points3d.at(static_cast<std::size_t>(ref.number));
    wrScale3d(KaGeScale3d(p.x, p.y, p.z));
    break;
  }
  }
}

// The items are added at the cursor, which should stand at the end, since the first write drops
// whatever follows it.
void KaDbUndoObjFiler::copyItems(const KaDbUndoObjFiler& other, KaInt32 start, KaInt32 n)
{
  for (KaInt32 i = 0; i < n; ++i)
  {
    // By value: appending may move the other filer's items when it is this one.
    const DataRef ref = other.item(start + i);
    append(other, ref);
  }
}

// Deleting 3 items at 4 out of 10 removes 4 to 6, and the old item 7 becomes item 4. Pool entries
// of deleted items stay, which keeps the indexes in the remaining items valid. The cursor is not
// adjusted, so rewind before reading, as readObjectDiff does.
void KaDbUndoObjFiler::deleteItemsAt(KaInt32 start, KaInt32 n)
{
  if (n <= 0)
    return;
  if (start < 0 || start + n > size())
    throw KaError(eInvalidIndex, KaString().format(L"undo items %d..%d of %d", start, start + n - 1, size()));
  m_items.erase(m_items.begin() + start, m_items.begin() + start + n);
}
