/*
 * Turns the bits of a DWG file into text, object types and ids and back, spreading one object over
 * up to three streams: its own bits, a handle stream and a text stream. A reference read goes
 * through readId or rdObjectId, then resolve, then knownId, which falls back on idOf; those last
 * two also tell the controller, if one is set. References written pass through writeId. Version,
 * own handle, streams, code page and stubs are state the caller sets beforehand, since the same
 * bits read differently under other settings.
 */
#include "KaDwgFileFiler.h"
#include "KaDbDatabase.h"
#include "KaDbFilerController.h"
#include "KaDbStub.h"
#include "KaDxfCodePage.h"

#include <string>

KaDb::FilerType KaDwgFileFiler::filerType() const
{
  return KaDb::kFileFiler;
}

KaDb::DwgVersion KaDwgFileFiler::dwgVersion(KaDb::MaintReleaseVer* pMaintReleaseVer) const
{
  if (pMaintReleaseVer)
    *pMaintReleaseVer = m_maint;
  return m_version;
}

KaDbDatabase* KaDwgFileFiler::database() const
{
  // The base stream's drawing serves while none is set here; idOf relies on this, the fast path of
  // knownId does not.
  return m_pDb ? m_pDb : KaDwgStream::database();
}

void KaDwgFileFiler::setController(KaDbFilerController* pController)
{
  m_pController = pController;
}

// Works backwards from the last bit and moves the position of bits, so the caller must seek before
// reading on. For data of bits 0 to 1000 with 160 bits of text, the flag is bit 999, the size word
// starts at 983 and the text at 823.
KaUInt64 KaDwgFileFiler::stringStreamStart(KaDwgStream& bits, KaUInt64 dataStart, KaUInt64 dataEnd)
{
  if (dataEnd <= dataStart || dataEnd > bits.length())
    throw KaError(eDwgObjectImproperlyRead, L"its data ends outside its bits");
  bits.seek(static_cast<KaInt64>(dataEnd - 1), KaDb::kSeekFromStart);
  // Without text the flag bit ends the data: a reader of records until the end must stop before it.
  if (!bits.rdBool())
    return dataEnd - 1;
  KaUInt64 at = dataEnd - 1;
  auto rdSizeBefore = [&]() -> KaUInt64 {
    // The position never falls below dataStart, so this unsigned difference cannot wrap; the size
    // check further down rests on the same rule.
    if (at - dataStart < 16)
      throw KaError(eDwgObjectImproperlyRead, L"its text size lies before its data");
    at -= 16;
    bits.seek(static_cast<KaInt64>(at), KaDb::kSeekFromStart);
    return bits.rdRawUInt16();
  };
  KaUInt64 size = rdSizeBefore();
  // The top bit marks a size beyond 15 bits, whose upper part stands in the word before. A size of
  // 100000 is stored as 0x86A0 preceded by 3: 0x6A0 plus 3 << 15.
  if (size & 0x8000)
    size = (size & 0x7FFF) | (rdSizeBefore() << 15);
  if (size > at - dataStart)
    throw KaError(eDwgObjectImproperlyRead, KaString().format(L"its text of %llu bits runs before its data",
                                                              static_cast<unsigned long long>(size)));
  return at - size;
}

int KaDwgFileFiler::rdObjectType(KaDwgStream& bits, KaDb::DwgVersion version)
{
  // The cast through 16 unsigned bits keeps a type of 0x8000 or more from turning negative.
  if (version < KaDb::kDHL_2010)
    return static_cast<KaUInt16>(bits.rdInt16());
  switch (bits.rdBB())
  {
  case 0:
    return bits.rdUInt8();
  case 1:
    return 0x1F0 + bits.rdUInt8();
  // Prefixes 2 and 3 read alike; wrObjectType gives only 2.
  default:
    return bits.rdRawUInt16();
  }
}

void KaDwgFileFiler::wrObjectType(KaDwgStream& bits, KaDb::DwgVersion version, int type)
{
  if (version < KaDb::kDHL_2010)
    bits.wrInt16(static_cast<KaInt16>(type));
  else if (type >= 0 && type < 0x100)
  {
    bits.wrBB(0);
    bits.wrUInt8(static_cast<KaUInt8>(type));
  }
  else if (type >= 0x1F0 && type < 0x2F0)
  {
    // Type 500 (0x1F4) goes out as prefix 1 and byte 4, taking 10 bits instead of 18.
    bits.wrBB(1);
    bits.wrUInt8(static_cast<KaUInt8>(type - 0x1F0));
  }
  else
  {
    bits.wrBB(2);
    bits.wrRawUInt16(static_cast<KaUInt16>(type));
  }
}

// Has to stay in step with wrObjectType. Before 2010 the short carries a 2-bit prefix of its own:
// 0 and 256 need nothing more, 1 to 255 add a byte, other values add 16 bits.
unsigned KaDwgFileFiler::objectTypeBits(KaDb::DwgVersion version, int type)
{
  if (version < KaDb::kDHL_2010)
    return type == 0 || type == 256 ? 2 : type > 0 && type < 256 ? 10 : 18;
  return (type >= 0 && type < 0x100) || (type >= 0x1F0 && type < 0x2F0) ? 10 : 18;
}

KaString KaDwgFileFiler::rdString()
{
  if (m_version >= KaDb::kDHL_2007)
    return m_pStrings ? m_pStrings->rdString() : KaString();
  // Kept so that a failed read of the bytes can put the position back before the count, leaving
  // the stream as it was when the error goes on to the caller.
  const KaUInt64 start = tell();
  const KaUInt16 count = static_cast<KaUInt16>(rdInt16());
  if (count == 0)
    return KaString();
  std::string bytes(count, '\0');
  try
  {
    rdBytes(bytes.data(), count);
  }
  catch (...)
  {
    seek(static_cast<KaInt64>(start), KaDb::kSeekFromStart);
    throw;
  }
  // Only zeros that close the text are dropped; one in the middle stays.
  while (!bytes.empty() && bytes.back() == 0)
    bytes.pop_back();
  if (!m_pCodePage || KaDxfCodePage::isPlain(bytes))
    return KaDxfCodePage::toKaString(bytes);
  std::string utf8;
  // Adds up over strings until takeBadText collects and clears it.
  m_badText += m_pCodePage->toUtf8(bytes, utf8);
  return KaDxfCodePage::toKaString(utf8);
}

std::string KaDwgFileFiler::narrowTextOut(std::string_view utf8)
{
  if (narrowTextCodePage() < 0)
    return std::string(utf8);
  std::string bytes;
  m_pCodePage->fromUtf8(utf8, bytes);
  return bytes;
}

std::string KaDwgFileFiler::narrowTextIn(std::string_view fileText)
{
  if (narrowTextCodePage() < 0)
    return std::string(fileText);
  std::string utf8;
  m_badText += m_pCodePage->toUtf8(fileText, utf8);
  return utf8;
}

// Gives -1 where narrow text passes unchanged: no code page, 2007 or later, or a UTF-8 code page.
// A result of 0 or more means m_pCodePage is set, which narrowTextOut and narrowTextIn count on
// when they use it.
int KaDwgFileFiler::narrowTextCodePage() const
{
  return m_pCodePage && m_version < KaDb::kDHL_2007 && !m_pCodePage->isUtf8() ? m_pCodePage->number() : -1;
}

void KaDwgFileFiler::wrString(const KaString& value)
{
  if (m_version >= KaDb::kDHL_2007)
  {
    // Text given nowhere to go would be lost without a trace.
    if (!m_pStrings)
      throw KaError(eNotApplicable, L"text of a DWG 2007 or later file needs the text stream of its data");
    m_pStrings->wrString(value);
    return;
  }
  std::string utf8;
  KaDxfCodePage::fromKaString(value, utf8);
  std::string bytes;
  if (!m_pCodePage || KaDxfCodePage::isPlain(utf8))
    bytes = std::move(utf8);
  else
    m_pCodePage->fromUtf8(utf8, bytes);
  // Counted after the conversion, because the file's count is of encoded bytes, not of characters.
  wrTextCount(bytes.size());
  wrBytes(bytes.data(), static_cast<KaUInt32>(bytes.size()));
}

KaDbObjectId KaDwgFileFiler::idOf(KaUInt64 handle, KaDb::ReferenceType type)
{
  // Handle 0 never comes here: knownId answers it.
  KaDbDatabase* pDb = m_pDb ? m_pDb : database();
  if (!pDb)
    return KaDbObjectId();
  // Must come before the lookup, which is asked to make what is missing: a damaged handle would
  // otherwise enter the drawing.
  if (handle > kMaxHandle)
    throw KaError(eDwgObjectImproperlyRead, L"a reference to handle " + KaDbHandle(handle).ascii() +
                                                L", beyond the handles a drawing can give");
  // Looked up here too, since knownId skips the stubs when only the base stream knows the drawing.
  KaDbStub* pStub = handle < m_nStubs ? m_pStubs[handle] : nullptr;
  const KaDbObjectId id = pStub ? KaDbObjectId(pStub) : pDb->getKaDbObjectId(KaDbHandle(handle), true);
  if (m_pController)
    m_pController->addReference(id, type);
  return id;
}

// Every id of an object comes here, on the workers' hot path: a stub known before the read goes
// straight to the controller; handle 0 (no id, named by each entity without an extension dictionary)
// is no reference; any other handle takes idOf.
inline KaDbObjectId KaDwgFileFiler::knownId(KaUInt64 handle, KaDb::ReferenceType type)
{
  if (handle == 0)
    return KaDbObjectId();
  if (m_pDb && handle < m_nStubs)
    if (KaDbStub* pStub = m_pStubs[handle])
    {
      const KaDbObjectId id(pStub);
      if (m_pController)
        m_pController->addReference(id, type);
      return id;
    }
  return idOf(handle, type);
}

// The kind comes from the caller; the code in the file only steers resolve. With own handle 0x2A,
// code 6 names 0x2B, and code 0xC with value 4 names 0x26.
KaDbObjectId KaDwgFileFiler::readId(KaDb::ReferenceType type)
{
  KaDwgStream& stream = m_pHandles ? *m_pHandles : *this;
  KaUInt8 header = 0;
  const KaUInt64 raw = static_cast<KaUInt64>(stream.rdHandleParts(header));
  return knownId(resolve(header, raw, m_ownHandle), type);
}

KaDbObjectId KaDwgFileFiler::rdObjectId(KaDb::ReferenceType* pRefType)
{
  KaDwgStream& stream = m_pHandles ? *m_pHandles : *this;
  KaUInt8 header = 0;
  const KaUInt64 raw = static_cast<KaUInt64>(stream.rdHandleParts(header));
  const int code = header >> 4;
  static constexpr KaDb::ReferenceType kTypes[] = {KaDb::kSoftOwnershipRef, KaDb::kHardOwnershipRef,
                                                   KaDb::kSoftPointerRef, KaDb::kHardPointerRef};
  // The table follows the codes the wr methods give: code 3 picks kTypes[1], hard ownership.
  const KaDb::ReferenceType type = code >= 2 && code <= 5 ? kTypes[code - 2] : KaDb::kSoftPointerRef;
  if (pRefType)
    *pRefType = type;
  return knownId(resolve(header, raw, m_ownHandle), type);
}

void KaDwgFileFiler::addReference(const KaDbObjectId& id, KaDb::ReferenceType type)
{
  // What the base filer does, with the controller at hand (a 2000 entity's next link comes here): its
  // marks tell the block table at the end of a load which blocks are referenced.
  if (m_pController)
    m_pController->addReference(id, type);
}

// Handles are written absolute; relative codes are met only in reading. A null id still writes a
// reference, to handle 0, so the references after it keep their places.
void KaDwgFileFiler::writeId(KaUInt8 code, const KaDbObjectId& id)
{
  KaDwgStream& stream = m_pHandles ? *m_pHandles : *this;
  // The stub's own handle in line unless the id forwards to another.
  const KaDbStub* pStub = id;
  if (!pStub)
    stream.wrHandleParts(code, KaDbHandle());
  else
    stream.wrHandleParts(code, pStub->isSet(kStubRedirected) ? id.getHandle() : pStub->getHandle());
}

KaDbObjectId KaDwgFileFiler::rdSoftOwnershipId()
{
  return readId(KaDb::kSoftOwnershipRef);
}

KaDbObjectId KaDwgFileFiler::rdHardOwnershipId()
{
  return readId(KaDb::kHardOwnershipRef);
}

KaDbObjectId KaDwgFileFiler::rdHardPointerId()
{
  return readId(KaDb::kHardPointerRef);
}

KaDbObjectId KaDwgFileFiler::rdSoftPointerId()
{
  return readId(KaDb::kSoftPointerRef);
}

void KaDwgFileFiler::wrSoftOwnershipId(const KaDbObjectId& id)
{
  writeId(2, id);
}

void KaDwgFileFiler::wrHardOwnershipId(const KaDbObjectId& id)
{
  writeId(3, id);
}

void KaDwgFileFiler::wrSoftPointerId(const KaDbObjectId& id)
{
  writeId(4, id);
}

void KaDwgFileFiler::wrHardPointerId(const KaDbObjectId& id)
{
  writeId(5, id);
}
