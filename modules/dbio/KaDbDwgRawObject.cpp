#include "KaDbDwgRawObject.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbDatabase.h"
#include "KaDbDwgFiler.h"
#include "KaDbIdMapping.h"
#include "KaDbIdPair.h"
#include "KaDbXlateFilerImpl.h"
#include "KaDwgFileFiler.h"
#include "KaDwgStream.h"
#include "KaRawCopyFiling.h"
#include "KaRxMembers.h"
#include "KaStaticRxObject.h"

#include <algorithm>
#include <vector>

KaRxClass* KaDbDwgRawObject::g_pDesc = nullptr;

KaRxClass* KaDbDwgRawObject::desc()
{
  return g_pDesc;
}

KaRxClass* KaDbDwgRawObject::isA() const
{
  return g_pDesc;
}

KaRxObject* KaDbDwgRawObject::queryX(const KaRxClass* pClass) const
{
  return kaQueryXImpl<KaDbDwgRawObject, KaDbObject>(this, pClass);
}

void KaDbDwgRawObject::rxInit()
{
  if (g_pDesc)
    throw KaError(eExtendedError, KaString(L"KaDbDwgRawObject"));
  // Never filed through the class list: the object writes its own data.
  g_pDesc = newKaRxClass(L"KaDbDwgRawObject", KaDbObject::desc(), &pseudoConstructor);
}

void KaDbDwgRawObject::rxUninit()
{
  if (!g_pDesc)
    return;
  deleteKaRxClass(g_pDesc);
  g_pDesc = nullptr;
}

KaRxObjectPtr KaDbDwgRawObject::pseudoConstructor()
{
  return KaRxObjectPtr(static_cast<KaRxObject*>(new KaDbDwgRawObject), kKaRxObjAttach);
}

KaDbDwgRawObject::KaDbDwgRawObject() = default;
KaDbDwgRawObject::~KaDbDwgRawObject() = default;

KaSmartPtr<KaDbDwgRawObject> KaDbDwgRawObject::create(KaDb::DwgVersion version, int type, std::string dxfName,
                                                      KaString className, bool entity, KaBitBinaryData bits,
                                                      KaUInt64 handleStart)
{
  KaSmartPtr<KaDbDwgRawObject> p(new KaDbDwgRawObject, kKaRxObjAttach);
  p->m_version = version;
  p->m_type = type;
  p->m_dxfName = std::move(dxfName);
  p->m_className = std::move(className);
  p->m_entity = entity;
  p->m_bits = std::move(bits);
  p->m_handleStart = handleStart;
  return p;
}

// ---- Copies in memory ----

struct KaDbDwgRawObject::Copy
{
  // The reference pieces in order: the id named, or (kept) the handle a file gave that named nothing.
  struct Reference
  {
    bool kept = false;
    KaDbObjectId id;
    KaUInt64 handle = 0;
  };
  std::vector<Reference> references;
  KaUInt64 ownHandle = 0; // for a copy outside any drawing
};

namespace
{
// The parts of the data a copy rewrites, between runs of bits it keeps as they are.
struct Piece
{
  enum Kind : KaUInt8
  {
    kBits = 0,        // kept as they are
    kOwnHandle = 1,   // the object's handle
    kSizeField = 2,   // R13 and R14: the size of the data before the handles, after the extended data
    kHandleStart = 3, // where the handle stream starts
    kReference = 4,   // a handle the object names
    kXDataHandle = 5, // a handle of its extended data (1003, 1005): eight bytes, most significant first
  };
  Kind kind = kBits;
  KaUInt64 from = 0, to = 0; // kBits: the bits of the data
  KaUInt8 code = 0;          // kReference: its code as read
  KaUInt64 handle = 0;       // kReference: the handle named, relative codes resolved
  int type = KaDb::kSoftPointerRef;
  bool owner = false; // kReference: an object's owner
};

int typeOfCode(KaUInt8 code)
{
  switch (code)
  {
  case 2:
    return KaDb::kSoftOwnershipRef;
  case 3:
    return KaDb::kHardOwnershipRef;
  case 5:
    return KaDb::kHardPointerRef;
  default:
    return KaDb::kSoftPointerRef;
  }
}

bool isRelative(KaUInt8 code)
{
  return code == 6 || code == 8 || code == 0xA || code == 0xC;
}

// Where the handles (1003 a layer, 1005 any object) of one application's extended-data items stand in its
// bytes, as a DWG file of the version gives them; none where an item does not read.
std::vector<std::size_t> xdataHandles(const std::vector<KaUInt8>& bytes, KaDb::DwgVersion version)
{
  std::vector<std::size_t> handles;
  std::size_t at = 0;
  while (at < bytes.size())
  {
    const KaUInt8 code = bytes[at++];
    std::size_t size = 0;
    switch (code)
    {
    case 0: // a string
      if (version >= KaDb::kDHL_2007)
        size = at + 2 <= bytes.size() ? 2 + 2 * std::size_t(bytes[at] | bytes[at + 1] << 8) : SIZE_MAX;
      else
        size = at < bytes.size() ? 3 + std::size_t(bytes[at]) : SIZE_MAX;
      break;
    case 2:
      size = 1;
      break;
    case 3:
    case 5:
      if (at + 8 <= bytes.size())
        handles.push_back(at);
      size = 8;
      break;
    case 4: // binary data
      size = at < bytes.size() ? 1 + std::size_t(bytes[at]) : SIZE_MAX;
      break;
    case 10:
    case 11:
    case 12:
    case 13:
      size = 24;
      break;
    case 40:
    case 41:
    case 42:
      size = 8;
      break;
    case 70:
      size = 2;
      break;
    case 71:
      size = 4;
      break;
    default:
      size = SIZE_MAX;
    }
    if (size > bytes.size() - at)
      return {};
    at += size;
  }
  return handles;
}

// Splits the data: the own handle, the application handles of the extended data, the handle stream's
// references; everything else kept as bits. What does not parse is kept as bits too.
std::vector<Piece> split(const KaDbDwgRawObject& raw)
{
  const KaBitBinaryData& bits = raw.bits();
  const KaUInt64 n = bits.bitSize();
  const KaDb::DwgVersion version = raw.version();
  const KaUInt64 offset = KaDwgFileFiler::objectTypeBits(version, raw.type()) +
                          (version >= KaDb::kDHL_2000 && version < KaDb::kDHL_2010 ? 32 : 0);
  const KaUInt64 handles = raw.handleStart() >= offset ? std::min(raw.handleStart() - offset, n) : n;
  std::vector<Piece> pieces;
  const auto keep = [&pieces](KaUInt64 from, KaUInt64 to) {
    if (to > from)
      pieces.push_back(Piece{Piece::kBits, from, to});
  };
  KaStaticRxObject<KaDwgStream> s;
  s.openR(bits.getPtr(), n);
  KaUInt64 at = 0;
  KaUInt64 own = 0;
  try
  {
    KaUInt8 header = 0;
    own = static_cast<KaUInt64>(s.rdHandleParts(header));
    std::vector<Piece> head{Piece{Piece::kOwnHandle}};
    // Extended data: its size, its application's handle, its bytes, until a size of 0.
    KaUInt64 from = s.tell();
    for (;;)
    {
      const KaUInt64 size = static_cast<KaUInt16>(s.rdInt16());
      if (size == 0)
        break;
      const KaUInt64 before = s.tell();
      const KaUInt64 app = static_cast<KaUInt64>(s.rdHandleParts(header));
      const KaUInt64 after = s.tell();
      if (after + size * 8 > handles)
        throw KaError(eInvalidInput);
      if (before > from)
        head.push_back(Piece{Piece::kBits, from, before});
      Piece ref{Piece::kReference};
      ref.code = static_cast<KaUInt8>(header >> 4);
      ref.handle = KaDwgFileFiler::resolve(header, app, own);
      ref.type = KaDb::kHardPointerRef; // the application's record comes with a copy to another drawing
      head.push_back(ref);
      from = after;
      // The handles among its items name objects of the drawing too.
      std::vector<KaUInt8> bytes(size);
      for (KaUInt8& byte : bytes)
        byte = s.rdUInt8();
      for (const std::size_t at : xdataHandles(bytes, version))
      {
        const KaUInt64 start = after + 8 * at;
        if (start > from)
          head.push_back(Piece{Piece::kBits, from, start});
        Piece item{Piece::kXDataHandle};
        for (std::size_t i = 0; i < 8; ++i)
          item.handle = (item.handle << 8) | bytes[at + i];
        item.type = bytes[at - 1] == 3 ? KaDb::kHardPointerRef : KaDb::kSoftPointerRef;
        head.push_back(item);
        from = start + 64;
      }
    }
    // Before 2000 the size of the data before the handles follows (an entity's graphics first).
    if (version < KaDb::kDHL_2000)
    {
      if (raw.isEntity() && s.rdBool())
      {
        const KaUInt64 graphics = s.rdRawUInt32();
        if (s.tell() + graphics * 8 > handles)
          throw KaError(eInvalidInput);
        s.seek(static_cast<KaInt64>(s.tell() + graphics * 8), KaDb::kSeekFromStart);
      }
      const KaUInt64 size = s.tell();
      s.rdRawUInt32();
      head.push_back(Piece{Piece::kBits, from, size});
      head.push_back(Piece{Piece::kSizeField});
      from = s.tell();
    }
    pieces = std::move(head);
    at = from;
  }
  catch (const KaError&)
  {
    // What does not parse is kept as it is, the object's own handle with it.
    pieces.clear();
    at = 0;
  }
  keep(at, handles);
  pieces.push_back(Piece{Piece::kHandleStart});
  s.seek(static_cast<KaInt64>(handles), KaDb::kSeekFromStart);
  at = handles;
  bool first = true;
  try
  {
    while (n - s.tell() >= 8)
    {
      KaUInt8 header = 0;
      const KaUInt64 value = static_cast<KaUInt64>(s.rdHandleParts(header));
      Piece ref{Piece::kReference};
      ref.code = static_cast<KaUInt8>(header >> 4);
      ref.handle = KaDwgFileFiler::resolve(header, value, own);
      ref.type = typeOfCode(ref.code);
      // An object's handle stream begins with its owner; an entity's may not.
      ref.owner = first && !raw.isEntity();
      first = false;
      pieces.push_back(ref);
      at = s.tell();
    }
  }
  catch (const KaError&)
  {
    // The rest is padding or data its class would know.
  }
  keep(at, n);
  return pieces;
}

KaBitBinaryData bitsOf(const KaBitBinaryData& bits, KaUInt64 from, KaUInt64 to)
{
  KaStaticRxObject<KaDwgStream> s;
  s.openR(bits.getPtr(), to);
  s.seek(static_cast<KaInt64>(from), KaDb::kSeekFromStart);
  KaBitBinaryData part;
  s.rdEndBits(part);
  return part;
}

// The handle a copy's extended data names for the source's id: the id's copy where a copy into another
// drawing, or one exploded or made a block, copied it too; none where another drawing's copy has not the
// object; the source's where a copy stays in its drawing.
KaUInt64 xdataHandleOfCopy(const KaDbIdMapping& mapping, const KaDbObjectId& id, KaDbDatabase* pHolder)
{
  KaDbDatabase* pSource = mapping.origDb() ? mapping.origDb() : pHolder;
  const bool otherDatabase = pSource != mapping.destDb();
  const KaDb::DeepCloneType context = mapping.deepCloneContext();
  if (!(context == KaDb::kDcExplode || context == KaDb::kDcBlock || otherDatabase))
    return static_cast<KaUInt64>(id.getHandle());
  KaDbIdPair pair(id, KaDbObjectId(), false);
  if (mapping.compute(pair) && !pair.value().isNull())
    return static_cast<KaUInt64>(pair.value().getHandle());
  return otherDatabase && id.database() != mapping.destDb() ? 0 : static_cast<KaUInt64>(id.getHandle());
}

void invalid()
{
  throw KaError(eInvalidInput, KaString(L"the data of a copy of an object kept as read"));
}
} // namespace

void KaDbDwgRawObject::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  KaDbObject::dwgOutFields(pFiler);
  if (!KaRawCopyFiling::carriesData(pFiler))
    return;
  pFiler->wrInt32(static_cast<KaInt32>(m_version));
  pFiler->wrInt32(m_type);
  pFiler->wrString(KaString(m_dxfName.c_str()));
  pFiler->wrString(m_className);
  pFiler->wrBool(m_entity);
  const std::vector<Piece> pieces = split(*this);
  KaUInt64 own = 0;
  {
    KaStaticRxObject<KaDwgStream> s;
    s.openR(m_bits.getPtr(), m_bits.bitSize());
    try
    {
      KaUInt8 header = 0;
      own = static_cast<KaUInt64>(s.rdHandleParts(header));
    }
    catch (const KaError&)
    {
    }
  }
  pFiler->wrInt64(static_cast<KaInt64>(m_pCopy ? m_pCopy->ownHandle : own));
  KaDbDatabase* pDb = database();
  pFiler->wrInt32(static_cast<KaInt32>(pieces.size()));
  std::size_t next = 0;
  for (const Piece& piece : pieces)
  {
    pFiler->wrUInt8(piece.kind);
    if (piece.kind == Piece::kBits)
    {
      const KaBitBinaryData part = bitsOf(m_bits, piece.from, piece.to);
      pFiler->wrInt64(static_cast<KaInt64>(part.bitSize()));
      pFiler->wrBytes(part.getPtr(), static_cast<KaUInt32>(part.length()));
      continue;
    }
    if (piece.kind != Piece::kReference && piece.kind != Piece::kXDataHandle)
      continue;
    pFiler->wrUInt8(piece.code);
    pFiler->wrUInt8(static_cast<KaUInt8>(piece.type));
    pFiler->wrBool(piece.owner);
    Copy::Reference ref;
    if (m_pCopy && next < m_pCopy->references.size())
      ref = m_pCopy->references[next++];
    else
    {
      ref.id = piece.handle == 0 || !pDb ? KaDbObjectId() : pDb->getKaDbObjectId(KaDbHandle(piece.handle), false);
      ref.kept = piece.handle != 0 && ref.id.isNull();
      ref.handle = piece.handle;
    }
    if (piece.kind == Piece::kXDataHandle && pFiler->filerType() == KaDb::kIdXlateFiler)
    {
      // Translated as the extended data of built objects is: a handle naming nothing becomes none.
      // A caller that keeps the extended data as it is (a block's references translated after an insert)
      // has the handles kept too.
      const auto* pXlate = dynamic_cast<const KaDbXlateFilerImpl*>(pFiler);
      const KaDbIdMapping* pMapping = pXlate ? pXlate->idMapping() : nullptr;
      if (pXlate && !pXlate->translatesXData())
        ref.handle = ref.kept || ref.id.isNull() ? ref.handle : static_cast<KaUInt64>(ref.id.getHandle());
      else
        ref.handle = ref.kept || ref.id.isNull() || !pMapping ? 0 : xdataHandleOfCopy(*pMapping, ref.id, database());
      ref.kept = true;
    }
    pFiler->wrBool(ref.kept);
    if (ref.kept)
      pFiler->wrInt64(static_cast<KaInt64>(ref.handle));
    else
      KaRawCopyFiling::writeId(pFiler, piece.type, ref.id);
  }
}

KaResult KaDbDwgRawObject::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  if (const KaResult res = KaDbObject::dwgInFields(pFiler); res != eOk)
    return res;
  if (!KaRawCopyFiling::carriesData(pFiler))
    return eOk;
  m_version = static_cast<KaDb::DwgVersion>(pFiler->rdInt32());
  m_type = pFiler->rdInt32();
  m_dxfName = pFiler->rdString().toUtf8();
  m_className = pFiler->rdString();
  m_entity = pFiler->rdBool();
  auto pCopy = std::make_unique<Copy>();
  pCopy->ownHandle = static_cast<KaUInt64>(pFiler->rdInt64());
  const KaUInt64 own = objectId().isNull() ? pCopy->ownHandle : static_cast<KaUInt64>(objectId().getHandle());
  const KaInt32 count = pFiler->rdInt32();
  if (count < 0)
    invalid();
  // The data before the size field (R13, R14) is written last, when the size is known.
  KaBinaryData body;
  KaStaticRxObject<KaDwgStream> s;
  s.openW(&body);
  bool sizeField = false;
  KaUInt64 sizeAt = 0;
  KaUInt64 handleStart = 0;
  bool started = false;
  for (KaInt32 i = 0; i < count; ++i)
  {
    const KaUInt8 kind = pFiler->rdUInt8();
    switch (kind)
    {
    case Piece::kBits:
    {
      const KaInt64 nBits = pFiler->rdInt64();
      if (nBits < 0)
        invalid();
      KaBitBinaryData part;
      part.setBitSize(static_cast<KaUInt64>(nBits));
      if (part.length() > 0)
        pFiler->rdBytes(part.asArrayPtr(), static_cast<KaUInt32>(part.length()));
      s.wrEndBits(part);
      break;
    }
    case Piece::kOwnHandle:
      s.wrHandleParts(0, KaDbHandle(own));
      break;
    case Piece::kSizeField:
      // Written when the size is known.
      sizeField = true;
      sizeAt = s.bitPosition();
      s.wrRawUInt32(0);
      break;
    case Piece::kHandleStart:
      handleStart = s.bitPosition();
      started = true;
      break;
    case Piece::kReference:
    case Piece::kXDataHandle:
    {
      KaUInt8 code = pFiler->rdUInt8();
      const int type = pFiler->rdUInt8();
      const bool owner = pFiler->rdBool();
      Copy::Reference ref;
      ref.kept = pFiler->rdBool();
      if (ref.kept)
        ref.handle = static_cast<KaUInt64>(pFiler->rdInt64());
      else
        ref.id = KaRawCopyFiling::readId(pFiler, type);
      // An object names the owner it has now.
      if (owner && !ref.kept)
        ref.id = ownerId();
      const KaUInt64 handle = ref.kept ? ref.handle : ref.id.isNull() ? 0 : static_cast<KaUInt64>(ref.id.getHandle());
      // A handle the translation settled names an object of the drawing the copy is in.
      if (kind == Piece::kXDataHandle && ref.kept && handle != 0 && database())
      {
        const KaDbObjectId named = database()->getKaDbObjectId(KaDbHandle(handle), false);
        if (!named.isNull())
          ref = Copy::Reference{false, named, handle};
      }
      pCopy->references.push_back(ref);
      if (kind == Piece::kXDataHandle)
      {
        for (int shift = 56; shift >= 0; shift -= 8)
          s.wrUInt8(static_cast<KaUInt8>(handle >> shift));
        break;
      }
      // A handle relative to the original's own handle is written whole.
      if (isRelative(code))
        code = 4;
      s.wrHandleParts(code, KaDbHandle(handle));
      break;
    }
    default:
      invalid();
    }
  }
  if (!started)
    invalid();
  const KaUInt64 bodyBits = s.bitPosition();
  s.close();
  const KaUInt64 offset = KaDwgFileFiler::objectTypeBits(m_version, m_type) +
                          (m_version >= KaDb::kDHL_2000 && m_version < KaDb::kDHL_2010 ? 32 : 0);
  KaBitBinaryData bits;
  KaStaticRxObject<KaDwgStream> out;
  out.openW(&bits);
  if (sizeField)
  {
    KaBitBinaryData whole;
    whole.setBitSize(bodyBits);
    if (bodyBits)
      std::copy(body.asArrayPtr(), body.asArrayPtr() + whole.length(), whole.asArrayPtr());
    out.wrEndBits(bitsOf(whole, 0, sizeAt));
    out.wrRawUInt32(static_cast<KaUInt32>(offset + handleStart));
    out.wrEndBits(bitsOf(whole, sizeAt + 32, bodyBits));
  }
  else
    out.wrBitRun(body.asArrayPtr(), bodyBits);
  const KaUInt64 total = out.bitPosition();
  out.close();
  bits.setBitSize(total);
  m_bits = std::move(bits);
  m_handleStart = offset + handleStart;
  m_pCopy = std::move(pCopy);
  return eOk;
}

void KaDbDwgRawObject::appendToOwner(KaDbIdPair& pair, KaDbObject* pOwner, KaDbIdMapping& mapping)
{
  KaDbBlockTableRecord* pBlock = m_entity ? KaDbBlockTableRecord::cast(pOwner) : nullptr;
  KaDbBlockTableRecordImpl* pList = pBlock ? KaDbBlockTableRecordImpl::getImpl(pBlock) : nullptr;
  if (!pList || pBlock->objectId().isNull())
  {
    KaDbObject::appendToOwner(pair, pOwner, mapping);
    return;
  }
  pBlock->assertWriteEnabled(true, true);
  // A list of the linked form is made whole, and one not resident yet made so, before an id joins it.
  pList->verifyContent(nullptr);
  if (!pList->isDBROContent())
    pList->makeDBROList();
  assertWriteEnabled();
  setOwnerId(pBlock->objectId());
  // The writer places it by its owner's list: the space marker, the owner it names and its neighbours.
  pList->appendLoadedId(objectId());
  pList->setFlags(KaDbBlockTableRecordImpl::kSortentsNeedUpdate, KaDbBlockTableRecordImpl::kSortentsNeedUpdate);
}

bool KaDbDwgRawObject::placedBits(int mode, KaUInt64 owner, const std::pair<KaUInt64, KaUInt64>* pLinks,
                                  KaBitBinaryData& placed) const
{
  if (!m_entity)
    return false;
  const KaUInt64 n = m_bits.bitSize();
  const KaUInt64 offset = KaDwgFileFiler::objectTypeBits(m_version, m_type) +
                          (m_version >= KaDb::kDHL_2000 && m_version < KaDb::kDHL_2010 ? 32 : 0);
  if (m_handleStart < offset || m_handleStart - offset > n)
    return false;
  const KaUInt64 handles = m_handleStart - offset;
  struct Ref
  {
    KaUInt8 code;
    KaUInt64 value;
  };
  std::vector<Ref> refs;
  KaUInt64 modeAt = 0, linksAt = 0, refsEnd = handles;
  int oldMode = 0;
  KaUInt32 reactors = 0;
  bool xdictMissing = false, byLayerLinetype = true, noLinks = true;
  KaUInt64 own = 0;
  KaStaticRxObject<KaDwgStream> s;
  s.openR(m_bits.getPtr(), n);
  try
  {
    KaUInt8 header = 0;
    own = static_cast<KaUInt64>(s.rdHandleParts(header));
    for (KaUInt64 size = static_cast<KaUInt16>(s.rdInt16()); size != 0; size = static_cast<KaUInt16>(s.rdInt16()))
    {
      s.rdHandleParts(header);
      s.seek(static_cast<KaInt64>(s.tell() + size * 8), KaDb::kSeekFromStart);
    }
    if (s.rdBool())
    {
      const KaUInt64 graphics = m_version >= KaDb::kDHL_2010 ? static_cast<KaUInt64>(s.rdInt64()) : s.rdRawUInt32();
      if (graphics > (handles - s.tell()) / 8)
        return false;
      s.seek(static_cast<KaInt64>(s.tell() + graphics * 8), KaDb::kSeekFromStart);
    }
    if (m_version < KaDb::kDHL_2000)
      s.rdRawUInt32();
    modeAt = s.tell();
    oldMode = s.rdBB();
    reactors = static_cast<KaUInt32>(s.rdInt32());
    if (m_version >= KaDb::kDHL_2004)
      xdictMissing = s.rdBool();
    if (m_version > KaDb::kDHL_2010)
      s.rdBool();
    if (m_version <= KaDb::kDHL_R14)
      byLayerLinetype = s.rdBool();
    linksAt = s.tell();
    if (m_version <= KaDb::kDHL_2000)
      noLinks = s.rdBool();
    if (s.tell() > handles)
      return false;
    s.seek(static_cast<KaInt64>(handles), KaDb::kSeekFromStart);
    while (n - s.tell() >= 8)
    {
      const KaUInt64 value = static_cast<KaUInt64>(s.rdHandleParts(header));
      refs.push_back(Ref{static_cast<KaUInt8>(header >> 4), value});
      refsEnd = s.tell();
    }
  }
  catch (const KaError&)
  {
    // A last piece that is no handle is padding; a head that does not read is kept as it is.
    if (modeAt == 0 || s.tell() < handles)
      return false;
  }
  // Where the links stand among the references: after the owner, the reactors and the dictionary (R13 and
  // R14: the layer and a linetype too).
  std::size_t linkIndex = (oldMode == 0 ? 1 : 0) + reactors + (xdictMissing ? 0 : 1);
  if (m_version <= KaDb::kDHL_R14)
    linkIndex += byLayerLinetype ? 1 : 2;
  const bool linked = m_version <= KaDb::kDHL_2000;
  if (linked && !noLinks && refs.size() < linkIndex + 2)
    return false;
  if (refs.size() < (oldMode == 0 ? 1u : 0u) + reactors)
    return false;
  std::pair<KaUInt64, KaUInt64> oldLinks{own - 1, own + 1};
  if (linked && !noLinks)
    oldLinks = {KaDwgFileFiler::resolve(static_cast<KaUInt8>(refs[linkIndex].code << 4), refs[linkIndex].value, own),
                KaDwgFileFiler::resolve(static_cast<KaUInt8>(refs[linkIndex + 1].code << 4), refs[linkIndex + 1].value, own)};
  const KaUInt64 oldOwner =
      oldMode == 0 && !refs.empty() ? KaDwgFileFiler::resolve(static_cast<KaUInt8>(refs[0].code << 4), refs[0].value, own) : 0;
  const bool newLinks = linked && pLinks && *pLinks != oldLinks;
  if (mode == oldMode && (mode != 0 || owner == oldOwner) && !newLinks)
    return false;
  // The references anew: the links first (they stand after the owner), then the owner.
  if (newLinks)
  {
    if (!noLinks)
      refs.erase(refs.begin() + static_cast<std::ptrdiff_t>(linkIndex), refs.begin() + static_cast<std::ptrdiff_t>(linkIndex) + 2);
    refs.insert(refs.begin() + static_cast<std::ptrdiff_t>(linkIndex), {Ref{4, pLinks->first}, Ref{4, pLinks->second}});
  }
  if (oldMode == 0)
    refs.erase(refs.begin());
  if (mode == 0)
    refs.insert(refs.begin(), Ref{4, owner});
  KaBinaryData bytes;
  KaStaticRxObject<KaDwgStream> out;
  out.openW(&bytes);
  out.wrEndBits(bitsOf(m_bits, 0, modeAt));
  out.wrBB(static_cast<KaUInt8>(mode));
  out.wrEndBits(bitsOf(m_bits, modeAt + 2, linked ? linksAt : handles));
  if (linked)
  {
    out.wrBool(newLinks ? false : noLinks);
    out.wrEndBits(bitsOf(m_bits, linksAt + 1, handles));
  }
  for (const Ref& ref : refs)
    out.wrHandleParts(ref.code, KaDbHandle(ref.value));
  out.wrEndBits(bitsOf(m_bits, refsEnd, n));
  const KaUInt64 total = out.bitPosition();
  out.close();
  placed.setBitSize(total);
  if (total)
    std::copy(bytes.asArrayPtr(), bytes.asArrayPtr() + placed.length(), placed.asArrayPtr());
  return true;
}
