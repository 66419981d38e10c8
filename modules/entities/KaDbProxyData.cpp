/*
 * Carries the content of a proxy, the raw bits and references of an object kept uninterpreted,
 * through DXF groups, the bit streams of a DWG file and a plain field-by-field form for other
 * filers. Each reader has a writer that must take the same fields in the same order. They share
 * m_dataBits, the count of bits used in m_data, and m_drawingFormat, with the version in its low
 * 16 bits and the maintenance release above them. dwgInFile joins 2007 text to the data and
 * dwgOutFile splits it off again. m_classForm, set on a file read, decides whether a file write
 * gives the class's own record or a proxy's.
 */
#include "KaDbProxyData.h"

#include "KaBitBinaryData.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDwgFiler.h"
#include "KaDbObject.h"
#include "KaDbProxyEntity.h"
#include "KaDbProxyEntityImpl.h"
#include "KaDbProxyObject.h"
#include "KaDbProxyObjectImpl.h"
#include "KaDwgStream.h"
#include "KaProxyClass.h"
#include "KaRxDictionary.h"
#include "KaRxInit.h"
#include "KaStaticRxObject.h"
#include "KaDbDxfFiler.h"
#include "KaDbEntityFilingSteps.h"

#include <algorithm>
#include <cstring>

namespace
{

// A DWG version as its users know it: the release that brought it.
KaString versionName(KaInt32 version)
{
  switch (version)
  {
  case KaDb::kDHL_R13: return L"R13";
  case KaDb::kDHL_R14: return L"R14";
  case KaDb::kDHL_2000: return L"2000";
  case KaDb::kDHL_2004: return L"2004";
  case KaDb::kDHL_2007: return L"2007";
  case KaDb::kDHL_2010: return L"2010";
  case KaDb::kDHL_2013: return L"2013";
  case KaDb::kDHL_2018: return L"2018";
  default: return KaString().format(L"number %d", static_cast<int>(version));
  }
}

// Whether the system has the class of the name (the drawing's class list holds a record for one it lacks).
bool isBuilt(const KaString& name)
{
  // Being listed is not enough: an entry that is a KaProxyClass counts as not built, and so does
  // every name when there is no dictionary.
  KaRxDictionary* pClasses = karxClassDictionary();
  KaRxObjectPtr pEntry = pClasses ? pClasses->getAt(name) : KaRxObjectPtr();
  return pEntry.get() && dynamic_cast<KaRxClass*>(pEntry.get()) && !dynamic_cast<KaProxyClass*>(pEntry.get());
}

// The same four codes that codeOf gives. The DWG writers switch on them and write any other code
// as a soft pointer, so a code added here needs a case there too.
bool isReferenceCode(int code)
{
  return code == 330 || code == 340 || code == 350 || code == 360;
}

// The file form reads what is left of the object's streams: only a file's bit streams have them.
KaDwgStream* fileStream(KaDbDwgFiler* pFiler)
{
  KaDwgStream* pStream = KaDwgStream::cast(static_cast<KaRxObject*>(pFiler));
  if (!pStream)
    throw KaError(eNotApplicable, KaString(L"the DWG file form of a proxy needs the bit streams of a DWG file"));
  return pStream;
}

// Bits from positions from..to of data (from 2007 its text and the text's size lie at its end).
KaBitBinaryData bitRange(const KaBitBinaryData& data, KaUInt64 from, KaUInt64 to)
{
  // Bit 0 is the top bit of byte 0. With from 3 and to 11 the result has 8 bits, and source bit 3
  // becomes its bit 0. The loop only sets bits, so it counts on the new buffer starting as zeros.
  // An empty or reversed range gives no bits.
  KaBitBinaryData out;
  out.setBitSize(to > from ? to - from : 0);
  KaUInt8* q = out.asArrayPtr();
  const KaUInt8* p = data.getPtr();
  for (KaUInt64 i = from; i < to; ++i)
    if (p[i / 8] & (0x80u >> (i % 8)))
      q[(i - from) / 8] |= static_cast<KaUInt8>(0x80u >> ((i - from) % 8));
  return out;
}

// Reads n bits, highest first, starting at any bit: the byte 0xA0 with at 0 and n 3 gives 5. The
// caller keeps at + n within the data and n at 64 or less.
KaUInt64 bitsAt(const KaBitBinaryData& data, KaUInt64 at, unsigned n)
{
  KaUInt64 v = 0;
  for (unsigned i = 0; i < n; ++i)
    v = (v << 1) | ((data.getPtr()[(at + i) / 8] >> (7 - (at + i) % 8)) & 1u);
  return v;
}

// Where the text of data in the 2007 form starts; the data's end when it has none or its tail does not
// say so soundly (its bits then stay data).
KaUInt64 textStart(const KaBitBinaryData& data, KaUInt64* pTextBits)
{
  // Read backwards from the end: a flag bit, the 16-bit size before it, and before that a second
  // 16 bits when the size is a long one. With 100 bits, the flag set and a size of 40, the text
  // starts at 100 - 17 - 40 = 43 and ends before bit 83.
  const KaUInt64 n = data.bitSize();
  *pTextBits = 0;
  if (n == 0 || !bitsAt(data, n - 1, 1) || n < 17)
    return n;
  // The size is a raw short: its bytes are little-endian.
  auto rawShort = [&](KaUInt64 at) {
    const KaUInt64 v = bitsAt(data, at, 16);
    // Bytes 28 00 come out of bitsAt as 0x2800 and are swapped to 0x0028, a size of 40.
    return ((v & 0xFF) << 8) | (v >> 8);
  };
  KaUInt64 size = rawShort(n - 17);
  KaUInt64 tail = 17;
  // The top bit of the first short says that a second one holds the higher bits; only 15 bits of
  // the first count, hence the shift by 15. The tail grows from 17 to 33 bits.
  if (size & 0x8000)
  {
    if (n < 33)
      return n;
    size = ((size & 0x7FFF) | (rawShort(n - 33) << 15));
    tail = 33;
  }
  // Compared with n - tail rather than by adding, so the subtraction in the last line cannot wrap
  // below zero.
  if (size > n - tail)
    return n;
  *pTextBits = size;
  return n - tail - size;
}

KaInt16 codeOf(KaDb::ReferenceType type)
{
  switch (type)
  {
  case KaDb::kHardPointerRef: return 340;
  case KaDb::kSoftOwnershipRef: return 350;
  case KaDb::kHardOwnershipRef: return 360;
  default: return 330;
  }
}
} // namespace

bool KaDbProxyData::dxfRead(KaDbDxfFiler* pFiler, int groupCode, KaBinaryData* pGraphics)
{
  // The groups depend on their order: 92 or 160 sends the following 310 groups to the graphics, 93
  // sends them to m_data. Since 310 appends and references are pushed, the caller starts from
  // asRead(), or old content would stay in front. False means the group is not a proxy's.
  switch (groupCode)
  {
  case 90:
    m_classId = pFiler->rdInt32();
    return true;
  case 91:
    m_applicationClassId = pFiler->rdInt32();
    return true;
  case 92:
    if (!pGraphics)
      return false;
    // The count is read only to step past it; the 310 groups bring the bytes themselves, and
    // dxfOut counts them anew.
    pFiler->rdInt32();
    m_inGraphics = m_graphicsSeen = true;
    return true;
  case 160:
    if (!pGraphics)
      return false;
    pFiler->rdInt64();
    m_inGraphics = m_graphicsSeen = true;
    return true;
  case 93:
    m_dataBits = pFiler->rdInt32();
    m_inGraphics = false;
    return true;
  case 310:
    // Before any 92 or 160 the flag is false, so bytes go to the data.
    kaEntityDxfAppendBinary(pFiler, m_inGraphics && pGraphics ? *pGraphics : m_data);
    return true;
  case 94:
    // The value is dropped and only its presence kept; dxfOut writes 0.
    pFiler->rdInt32();
    m_hasEndMark = true;
    return true;
  case 95:
    m_drawingFormat = pFiler->rdInt32();
    m_hasDrawingFormat = true;
    return true;
  case 70:
    m_originalFormat = pFiler->rdInt16();
    m_hasOriginalFormat = true;
    return true;
  default:
    if (!isReferenceCode(groupCode))
      return false;
    m_references.push_back({static_cast<KaInt16>(groupCode), pFiler->rdObjectId()});
    return true;
  }
}

void KaDbProxyData::dxfOut(KaDbDxfFiler* pFiler, const KaBinaryData* pGraphics) const
{
  pFiler->wrInt32(90, m_classId);
  pFiler->wrInt32(91, m_applicationClassId);
  // Graphics that were announced but empty are still written, with a size of 0, so that the groups
  // come back as they were read.
  if (pGraphics && (m_graphicsSeen || !pGraphics->empty()))
  {
    if (pFiler->dwgVersion() >= KaDb::kDHL_2010)
      pFiler->wrInt64(160, static_cast<KaInt64>(pGraphics->size()));
    else
      pFiler->wrInt32(92, static_cast<KaInt32>(pGraphics->size()));
    kaEntityDxfOutBinary(pFiler, 310, *pGraphics);
  }
  pFiler->wrInt32(93, static_cast<KaInt32>(m_dataBits));
  kaEntityDxfOutBinary(pFiler, 310, m_data);
  // Written in stored order, between the data and the end mark; the order of the references is
  // part of what is kept.
  for (const Reference& r : m_references)
    pFiler->wrObjectId(r.code, r.id);
  if (m_hasEndMark)
    pFiler->wrInt32(94, 0);
  if (m_hasDrawingFormat)
    pFiler->wrInt32(95, m_drawingFormat);
  if (m_hasOriginalFormat)
    pFiler->wrInt16(70, m_originalFormat);
}

void KaDbProxyData::dwgIn(KaDbDwgFiler* pFiler)
{
  m_classId = pFiler->rdInt32();
  m_applicationClassId = pFiler->rdInt32();
  m_dataBits = pFiler->rdInt64();
  const KaInt32 n = pFiler->rdInt32();
  // A negative count is refused before it can become a huge unsigned size in resize.
  if (n < 0)
    throw KaError(eInvalidInput, KaString(L"proxy data size"));
  m_data.resize(static_cast<KaBinaryData::size_type>(n));
  if (n)
    pFiler->rdBytes(m_data.asArrayPtr(), static_cast<KaUInt32>(n));
  const KaInt32 refs = pFiler->rdInt32();
  if (refs < 0)
    throw KaError(eInvalidInput, KaString(L"proxy reference count"));
  m_references.clear();
  for (KaInt32 i = 0; i < refs; ++i)
  {
    Reference r;
    // The code precedes its id, because it tells which kind of id to read next. dwgOut writes the
    // pair in the same order.
    r.code = pFiler->rdInt16();
    switch (r.code)
    {
    case 340: r.id = pFiler->rdHardPointerId(); break;
    case 350: r.id = pFiler->rdSoftOwnershipId(); break;
    case 360: r.id = pFiler->rdHardOwnershipId(); break;
    default: r.id = pFiler->rdSoftPointerId(); break;
    }
    m_references.push_back(r);
  }
  m_drawingFormat = pFiler->rdInt32();
  m_originalFormat = pFiler->rdInt16();
  // The flags are filed so that a proxy passed through a filer that is not a file still writes the
  // same optional groups and the same record form. m_pOriginalClass and m_inGraphics are not
  // carried.
  m_graphicsSeen = pFiler->rdBool();
  m_hasEndMark = pFiler->rdBool();
  m_hasDrawingFormat = pFiler->rdBool();
  m_hasOriginalFormat = pFiler->rdBool();
  m_classForm = pFiler->rdBool();
}

void KaDbProxyData::dwgOut(KaDbDwgFiler* pFiler) const
{
  pFiler->wrInt32(m_classId);
  pFiler->wrInt32(m_applicationClassId);
  pFiler->wrInt64(m_dataBits);
  pFiler->wrInt32(static_cast<KaInt32>(m_data.size()));
  if (!m_data.empty())
    pFiler->wrBytes(m_data.getPtr(), static_cast<KaUInt32>(m_data.size()));
  pFiler->wrInt32(static_cast<KaInt32>(m_references.size()));
  for (const Reference& r : m_references)
  {
    pFiler->wrInt16(r.code);
    switch (r.code)
    {
    case 340: pFiler->wrHardPointerId(r.id); break;
    case 350: pFiler->wrSoftOwnershipId(r.id); break;
    case 360: pFiler->wrHardOwnershipId(r.id); break;
    default: pFiler->wrSoftPointerId(r.id); break;
    }
  }
  pFiler->wrInt32(m_drawingFormat);
  pFiler->wrInt16(m_originalFormat);
  pFiler->wrBool(m_graphicsSeen);
  pFiler->wrBool(m_hasEndMark);
  pFiler->wrBool(m_hasDrawingFormat);
  pFiler->wrBool(m_hasOriginalFormat);
  pFiler->wrBool(m_classForm);
}

void KaDbProxyData::dwgInFile(KaDbDwgFiler* pFiler, bool entity)
{
  KaDwgStream* pStream = fileStream(pFiler);
  KaDb::MaintReleaseVer maint = KaDb::kMRelease0;
  const KaDb::DwgVersion version = pFiler->dwgVersion(&maint);
  const bool from2000 = version >= KaDb::kDHL_2000;
  // Before 2000 a proxy's record has neither format, so a later DXF write leaves out groups 94, 95
  // and 70.
  m_hasEndMark = m_hasDrawingFormat = m_hasOriginalFormat = from2000;
  m_graphicsSeen = false;
  m_classForm = pStream->standsForClass() != 0;
  // A default taken from the file itself. It stands for class-form data and for proxies before
  // 2000; the records read below replace it. Version 27 with maintenance 5 would be held as 5 *
  // 65536 + 27 = 327707.
  m_drawingFormat = static_cast<KaInt32>(version) | (static_cast<KaInt32>(maint) << 16);
  m_originalFormat = 0;
  if (m_classForm)
  {
    // No class numbers are in the stream here, so reading them would eat the first bits of the
    // data. The type is supplied and the class number comes from the stream object.
    m_classId = entity ? 498 : 499;
    m_applicationClassId = pStream->standsForClass();
  }
  else
  {
    m_classId = pFiler->rdInt32();
    m_applicationClassId = pFiler->rdInt32();
    if (version >= KaDb::kDHL_2018)
    {
      // From 2018 version and maintenance release are two numbers; they are packed into the one
      // m_drawingFormat that the older records hold ready-made.
      const KaInt32 format = pFiler->rdInt32();
      m_drawingFormat = (format & 0xFFFF) | (pFiler->rdInt32() << 16);
    }
    else if (from2000)
      m_drawingFormat = pFiler->rdInt32();
    if (from2000)
      m_originalFormat = pFiler->rdBool() ? 1 : 0;
  }
  KaBitBinaryData bits;
  // Takes all that is left, so the record's own fields must have been read before this.
  pStream->rdEndBits(bits);
  if (KaDwgStream* pText = pStream->textStream())
  {
    // The data keeps the form of its version: from 2007 its text and the text's size at its end.
    KaBitBinaryData text;
    pText->rdEndBits(text);
    KaBitBinaryData all;
    // Sized for both parts up front, then set again after close, so that the count is exactly
    // their sum.
    all.setBitSize(bits.bitSize() + text.bitSize());
    KaStaticRxObject<KaDwgStream> join;
    join.openW(&all);
    join.wrEndBits(bits);
    join.wrEndBits(text);
    join.close();
    all.setBitSize(bits.bitSize() + text.bitSize());
    // Data of a version before 2007 has no text: the flag saying so is the file's, not the data's.
    const KaUInt64 textBits = text.bitSize();
    // Data of 120 bits in a version before 2007, read from a newer file, would otherwise come out
    // as 121 bits, the last being the file's 0 flag. The bit is dropped only when it is the whole
    // text part and is 0.
    if ((m_drawingFormat & 0xFFFF) < KaDb::kDHL_2007 && textBits == 1 && !bitsAt(all, all.bitSize() - 1, 1))
      all = bits;
    bits = all;
  }
  m_dataBits = static_cast<KaInt64>(bits.bitSize());
  // Rounded up to whole bytes: 43 bits take 6 bytes, and m_dataBits tells how many of the 48
  // count.
  m_data.resize(static_cast<KaBinaryData::size_type>((bits.bitSize() + 7) / 8));
  if (!m_data.empty())
    std::memcpy(m_data.asArrayPtr(), bits.getPtr(), m_data.size());
  m_references.clear();
  // The ids are read through pStream while the end is tested on pRefs, so the loop relies on that
  // read moving pRefs on. Fewer than 8 bits left are not read as a reference.
  if (KaDwgStream* pRefs = pStream->referenceStream())
    while (pRefs->length() > pRefs->tell() && pRefs->length() - pRefs->tell() >= 8)
    {
      KaDb::ReferenceType type = KaDb::kSoftPointerRef;
      const KaDbObjectId id = pStream->rdObjectId(&type);
      m_references.push_back({codeOf(type), id});
    }
}

KaString KaDbProxyData::dwgOutFile(KaDbDwgFiler* pFiler) const
{
  KaString note;
  KaDwgStream* pStream = fileStream(pFiler);
  const KaDb::DwgVersion version = pFiler->dwgVersion();
  const KaInt32 dataVersion = m_drawingFormat & 0xFFFF;
  // Data of an object of a class the system lacks is that class's only in the version it was read in;
  // elsewhere it goes as a proxy's record, which names its version.
  const bool asClass = m_classForm && dataVersion == static_cast<KaInt32>(version);
  // The type has to agree with the form chosen: the class's number when the record is written as
  // its own, 498 or 499 when class numbers and formats go in front of the data.
  pStream->setWrittenType(asClass ? m_applicationClassId : m_classId);
  if (!asClass)
  {
    pFiler->wrInt32(m_classId);
    pFiler->wrInt32(m_applicationClassId);
    if (version >= KaDb::kDHL_2018)
    {
      // The reverse of the packing in dwgInFile: low half first, then the high half.
      pFiler->wrInt32(dataVersion);
      pFiler->wrInt32((m_drawingFormat >> 16) & 0xFFFF);
    }
    else if (version >= KaDb::kDHL_2000)
      pFiler->wrInt32(m_drawingFormat);
    if (version >= KaDb::kDHL_2000)
      pFiler->wrBool(m_originalFormat != 0);
  }
  KaBitBinaryData bits;
  // Cut to the bytes there are, so the copy below cannot read past m_data: 6 bytes with a count of
  // 50 give 48 bits, and a negative count gives none.
  bits.setBitSize(static_cast<KaUInt64>(std::max<KaInt64>(0, std::min<KaInt64>(m_dataBits, static_cast<KaInt64>(m_data.size()) * 8))));
  if (bits.bitSize())
    std::memcpy(bits.asArrayPtr(), m_data.getPtr(), static_cast<std::size_t>((bits.bitSize() + 7) / 8));
  KaDwgStream* pText = pStream->textStream();
  if (pText && dataVersion >= KaDb::kDHL_2007)
  {
    // The file puts the text in the object's own text stream and says its size again at the end.
    KaUInt64 textBits = 0;
    // A start equal to the bit count means no text was found; the two cases after this one tell a
    // clear flag from a set flag without a sound size.
    const KaUInt64 start = textStart(bits, &textBits);
    if (start < bits.bitSize())
    {
      // The size and flag at the tail are left out of both parts. With 100 bits and the text at
      // 43, bits 0 to 42 go to the data and 43 to 82 to the text; dropping 83 to 99 avoids a
      // second size.
      pStream->wrEndBits(bitRange(bits, 0, start));
      pText->wrEndBits(bitRange(bits, start, start + textBits));
    }
    else if (bits.bitSize() && !bitsAt(bits, bits.bitSize() - 1, 1))
      pStream->wrEndBits(bitRange(bits, 0, bits.bitSize() - 1));
    else
    {
      // Its last bit says it has text, but no sound size of it precedes: the file's form cannot say so.
      pStream->wrEndBits(bits);
      note = L"its data of the 2007 form gives no sound size of its text, written with a bit more saying it has none";
    }
  }
  else
    pStream->wrEndBits(bits);
  // References follow the data in the order they were read, each written with the call for its own
  // kind, since dwgInFile gets the code back from that kind.
  for (const Reference& r : m_references)
    switch (r.code)
    {
    case 340: pFiler->wrHardPointerId(r.id); break;
    case 350: pFiler->wrSoftOwnershipId(r.id); break;
    case 360: pFiler->wrHardOwnershipId(r.id); break;
    default: pFiler->wrSoftPointerId(r.id); break;
    }
  return note;
}

void KaDbProxyData::nameProxyForm(const KaDbObject* pObject, KaDbDwgFiler* pDwg, KaDbDxfFiler* pDxf) const
{
  if (!pObject->database())
    return;
  // A filer without a controller is a trial write, which would otherwise repeat each warning.
  const bool fileWrite = pDwg && pDwg->filerType() == KaDb::kFileFiler && pDwg->controller();
  const KaInt32 dataVersion = m_drawingFormat & 0xFFFF;
  if (!m_classForm)
  {
    // A proxy of an R13 or R14 file does not say the version of its data: the file's is assumed.
    const KaDb::DwgVersion version = fileWrite ? pDwg->dwgVersion() : KaDb::kDHL_Unknown;
    if (fileWrite && version <= KaDb::kDHL_R14 && m_hasDrawingFormat && dataVersion != static_cast<KaInt32>(version))
      kaEntityWarn(pObject, m_classId == 498 ? L"ACAD_PROXY_ENTITY" : L"ACAD_PROXY_OBJECT",
                   KaString().format(L"the version of its data (%d) left out, a proxy of a DWG R13 or R14 file cannot say it",
                                     static_cast<int>(dataVersion)));
    return;
  }
  const bool toDxf = pDxf && pDxf->filerType() == KaDb::kFileFiler;
  // Here m_classForm is true, so the only losses of form are DXF files and DWG files of another
  // version. This must stay the opposite of asClass in dwgOutFile, or the warning and the record
  // written would disagree.
  if (!toDxf && !(fileWrite && dataVersion != static_cast<KaInt32>(pDwg->dwgVersion())))
    return;
  const KaRxClass* pClass = KaDbDatabaseFiling(pObject->database()).classOfNumber(m_applicationClassId);
  // A class of the system may stand aside for a form of its data it does not read (another version of it).
  const KaString cls = pClass && isBuilt(pClass->name()) ? L"its class does not read this form of its data"
                                                         : L"its class is not built here";
  const KaString why = toDxf ? cls + L", and DXF holds such data only in a proxy"
                             : cls + L", and the data is that of another DWG version (" + versionName(dataVersion) +
                                   L"), which only a file of that version takes as the class's own";
  const bool entity = m_classId == 498;
  const KaString proxy = entity ? L"ACAD_PROXY_ENTITY" : L"ACAD_PROXY_OBJECT";
  // The warning goes under the class's DXF name when the drawing's class list gives one, otherwise
  // under the proxy's own name.
  const KaString name = pClass && !pClass->dxfName().isEmpty() ? pClass->dxfName() : proxy;
  const KaString kept = KaString().format(L"its data (%lld bits), its %d references%ls and its class's name kept as read",
                                          static_cast<long long>(m_dataBits), static_cast<int>(m_references.size()),
                                          entity ? L", its graphics" : L"");
  kaEntityWarn(pObject, name.c_str(), L"written as " + proxy + L" with " + kept + L": " + why);
}

std::vector<KaString> KaDbProxyData::repair(bool fix)
{
  std::vector<KaString> found;
  const KaInt64 most = static_cast<KaInt64>(m_data.size()) * 8;
  if (m_dataBits < 0 || m_dataBits > most)
  {
    // The finding is returned whether or not it is fixed. For 6 bytes the limit is 48, and both a
    // count of 50 and a negative one are set to 48.
    found.push_back(KaString().format(L"data size %lld bits beyond its %lld bits of data, set to %lld",
                                      static_cast<long long>(m_dataBits), static_cast<long long>(most),
                                      static_cast<long long>(most)));
    if (fix)
      m_dataBits = most;
  }
  return found;
}

KaProxyStuff* KaDbProxyData::of(const KaDbObject* pObject)
{
  // The pointer leads into the object's own record: the caller does not own it, and must not keep
  // it longer than the object.
  if (KaDbProxyObjectPtr pProxy = KaDbProxyObject::cast(pObject); !pProxy.isNull())
    return &KaDbProxyObjectImpl::getImpl(pProxy.get())->m_proxy;
  if (KaDbProxyEntityPtr pProxy = KaDbProxyEntity::cast(pObject); !pProxy.isNull())
    return &KaDbProxyEntityImpl::getImpl(pProxy.get())->m_proxy;
  return nullptr;
}

KaDb::DwgVersion KaDbProxyData::drawingFormat(KaDb::MaintReleaseVer* pMaintReleaseVer) const
{
  if (pMaintReleaseVer)
    *pMaintReleaseVer = static_cast<KaDb::MaintReleaseVer>((m_drawingFormat >> 16) & 0xFFFF);
  return static_cast<KaDb::DwgVersion>(m_drawingFormat & 0xFFFF);
}
