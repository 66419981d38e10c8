#include "KaDbDwgRawObject.h"
#include "KaDbDatabase.h"
#include "KaDbDwgFiler.h"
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
      s.seek(static_cast<KaInt64>(after + size * 8), KaDb::kSeekFromStart);
      from = after;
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
    if (piece.kind != Piece::kReference)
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
      // A handle relative to the original's own handle is written whole.
      if (isRelative(code))
        code = 4;
      s.wrHandleParts(code, KaDbHandle(handle));
      pCopy->references.push_back(ref);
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
