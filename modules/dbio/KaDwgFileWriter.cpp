#include "KaDwgFileWriter.h"
#include "KaDbBlockTable.h"
#include "KaDbClassSection.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDwgClassMap.h"
#include "KaDbDwgVersionNames.h"
#include "KaDbDwgRawObject.h"
#include "KaDbEntity.h"
#include "KaDbEntityImpl.h"
#include "KaBitBinaryData.h"
#include "KaObjectContainer.h"
#include "KaDbDxfProxy.h"
#include "KaDbDxfRawEntity.h"
#include "KaDbDxfRawObject.h"
#include "KaViVezaClassTable.h"
#include "KaDbFilerController.h"
#include "KaDbHostAppServices.h"
#include "KaDbObject.h"
#include "KaDbObjectImpl.h"
#include "KaDbOpenObject.h"
#include "KaXData.h"
#include "KaXDataIteratorImpl.h"
#include "KaDbStub.h"
#include "KaDwgCrc.h"
#include "KaDwgFileFiler.h"
#include "KaDwgFileHeader.h"
#include "KaDwgModular.h"
#include "KaDwgObjectMap.h"
#include "KaDwgObjectTypes.h"
#include "KaDwgParallelLoader.h"
#include "KaDwgInfoSections.h"
#include "KaDwgPreview.h"
#include "KaPngBitmap.h"
#include "KaDxfDrawingData.h"
#include "KaDwgDataStore.h"
#include "KaDwgR18Container.h"
#include "KaDwgR18IncrementalWriter.h"
#include "KaDwgR21Container.h"
#include "KaDwgSummaryInfo.h"
#include "KaDwgR21Stream.h"
#include "KaDwgSentinel.h"
#include "KaIdFiler.h"
#include "KaProxyClass.h"
#include "KaRxInit.h"
#include "KaStaticRxObject.h"
#include "KaStreamBuf.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

namespace
{
// The most bytes of records put out at once.
constexpr std::size_t kLargestRun = std::size_t(1) << 20;

// What a stub holds, told by its class (a dynamic_cast across our libraries compares type names: the
// casts of the save's walks were a tenth of it). No class derives from these in C++.
template <class T> T* exactly(KaRxObject* pAny)
{
  return pAny && T::desc() && pAny->isA() == T::desc() ? static_cast<T*>(kaDbObjectOf(pAny)) : nullptr;
}

KaDbDxfProxy* dxfProxyOf(KaRxObject* pAny)
{
  const KaRxClass* pClass = pAny ? pAny->isA() : nullptr;
  return pClass && (pClass == KaDbDxfProxy::desc() || pClass == KaDbDxfProxy::entityDesc())
             ? static_cast<KaDbDxfProxy*>(kaDbObjectOf(pAny))
             : nullptr;
}

// An entity's record says it is one; its class must say so too (a DXF proxy entity is an object in C++).
KaDbEntity* entityOf(KaDbObject* pObject)
{
  return pObject && KaDbObjectImpl::getImpl(pObject)->isEntity() && pObject->isKindOf(KaDbEntity::desc())
             ? static_cast<KaDbEntity*>(pObject)
             : nullptr;
}

// Classes that keep what a file gave them (modeler data, a proxy's data) write a DWG file only from the
// form a file of the version gave, and some have no DWG file form for every value (the solid history's
// sweep): a trial write tells before the lists are made whether they can.
bool keepsFileForm(const KaRxClass* pClass)
{
  static const wchar_t* const kNames[] = {L"AcDbRegion", L"AcDb3dSolid", L"AcDbBody", L"AcDbProxyEntity",
                                          L"AcDbProxyObject", L"AcDbDimAssoc", L"AcDbLight",
                                          L"AcDbSubDMesh", L"AcDbHelix", L"AcDbDetailViewStyle",
                                          L"AcDbSectionViewStyle", L"AcDbMentalRayRenderSettings",
                                          L"AcDbRapidRTRenderSettings", L"AcDbShSweep"};
  if (!pClass)
    return false;
  for (const wchar_t* name : kNames)
    if (pClass->name() == name)
      return true;
  return false;
}

void putRl(std::string& out, KaUInt32 v)
{
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void putRs(std::string& out, KaUInt16 v)
{
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
void putMark(std::string& out, KaDwgSentinel::Kind kind)
{
  out.append(reinterpret_cast<const char*>(KaDwgSentinel::bytes(kind)), KaDwgSentinel::kSize);
}

// The bits a stream wrote; the stream is closed.
KaBitBinaryData takeBits(KaDwgStream& stream, KaBinaryData& data)
{
  const KaUInt64 n = stream.tell();
  stream.close();
  KaBitBinaryData bits;
  bits.setBitSize(n);
  if (n)
    std::memcpy(bits.asArrayPtr(), data.getPtr(), static_cast<std::size_t>((n + 7) / 8));
  return bits;
}

// The maintenance release a file of the version names in its head. 2013's files give 8, and readers take a
// 2013 file of a lower one for a 2010 file in some places and not in others (the sections' second size word).
KaUInt8 maintReleaseOf(KaDb::DwgVersion version)
{
  return version == KaDb::kDHL_2013 ? 8 : 0;
}

// The six characters that open a file of the version.
const char* versionName(KaDb::DwgVersion version)
{
  switch (version)
  {
  case KaDb::kDHL_2004:
    return "AC1018";
  case KaDb::kDHL_2007:
    return "AC1021";
  case KaDb::kDHL_2010:
    return "AC1024";
  case KaDb::kDHL_2013:
    return "AC1027";
  case KaDb::kDHL_2018:
    return "AC1032";
  default:
    return KaDwgFileHeader::versionText(version) ? KaDwgFileHeader::versionText(version) : "AC????";
  }
}

// The bits a stream wrote, in the array it wrote them to; the stream is closed. The bits stay where
// they are (a copy of each stream's bits for each object was a tenth of a save).
struct BitRun
{
  const KaUInt8* pBytes = nullptr;
  KaUInt64 nBits = 0;
  BitRun() = default;
  BitRun(const KaUInt8* p, KaUInt64 n) : pBytes(p), nBits(n) {}
  BitRun(const KaBitBinaryData& bits) : pBytes(bits.getPtr()), nBits(bits.bitSize())
  {
    if (nBits > KaUInt64(bits.length()) * 8)
      throw KaError(eInvalidInput, KaString(L"bit size beyond the bytes"));
  }
};

BitRun closedBits(KaDwgStream& stream, const KaBinaryData& data)
{
  const KaUInt64 n = stream.tell();
  stream.close();
  return BitRun(data.getPtr(), n);
}

// From 2007 the data ends with its text: the text's bits, their count (in two words past 15 bits) and
// a bit saying whether there is any.
void putDataWithText(KaDwgStream& out, const BitRun& main, const BitRun& text)
{
  out.wrBitRun(main.pBytes, main.nBits);
  const KaUInt64 n = text.nBits;
  if (n == 0)
  {
    out.wrBool(false);
    return;
  }
  if (n >= (KaUInt64(1) << 30))
    throw KaError(eInvalidInput, KaString(L"its text is larger than a DWG object can hold"));
  out.wrBitRun(text.pBytes, n);
  if (n >= 0x8000)
  {
    out.wrRawUInt16(static_cast<KaUInt16>(n >> 15));
    out.wrRawUInt16(static_cast<KaUInt16>((n & 0x7FFF) | 0x8000));
  }
  else
    out.wrRawUInt16(static_cast<KaUInt16>(n));
  out.wrBool(true);
}

KaUInt64 textTailBits(const BitRun& text)
{
  const KaUInt64 n = text.nBits;
  return n == 0 ? 1 : n + (n >= 0x8000 ? 32 : 16) + 1;
}

std::string utf8Of(const KaString& s)
{
  std::string out;
  KaDxfCodePage::fromKaString(s, out);
  return out;
}
} // namespace

KaDwgFileWriter::KaDwgFileWriter(KaDbDatabase* pDb, KaStreamBuf* pStream, KaDb::DwgVersion version,
                                 KaDbFilerController* pController)
    : m_pDb(pDb), m_pStream(pStream), m_version(version), m_pController(pController)
{
}

KaDwgFileWriter::~KaDwgFileWriter() = default;

void KaDwgFileWriter::warn(const KaString& text)
{
  if (KaDbHostAppServices* pHost = m_pDb->appServices())
    pHost->warning(text);
}

void KaDwgFileWriter::leaveOut(const std::string& dxfName, KaUInt64 handle, const KaString& why)
{
  ++m_leftOut;
  warn(KaDxfCodePage::toKaString(dxfName) + L" handle " + KaDbHandle(handle).ascii() + L": left out, " + why);
}

std::string KaDwgFileWriter::framed(int startMark, int endMark, const KaBinaryData& data) const
{
  std::string out;
  putMark(out, static_cast<KaDwgSentinel::Kind>(startMark));
  const std::size_t from = out.size();
  putRl(out, data.length());
  // 2018, and 2010 and 2013 from their fourth release, give a second size word.
  if (m_version >= KaDb::kDHL_2018 || (m_version >= KaDb::kDHL_2010 && maintReleaseOf(m_version) > 3))
    putRl(out, 0);
  if (data.length())
    out.append(reinterpret_cast<const char*>(data.getPtr()), data.length());
  putRs(out, KaDwgCrc::compute(KaDwgCrc::kSeed, out.data() + from, out.size() - from));
  putMark(out, static_cast<KaDwgSentinel::Kind>(endMark));
  return out;
}

std::string KaDwgFileWriter::headerSection()
{
  KaBinaryData data, textData, handleData;
  KaStaticRxObject<KaDwgFileFiler> filer;
  KaStaticRxObject<KaDwgR21Stream> strings;
  KaStaticRxObject<KaDwgStream> handles;
  filer.openW(&data);
  filer.setVersion(m_version, KaDb::kMRelease0);
  filer.setController(m_pController);
  filer.setDatabase(m_pDb);
  filer.setCodePage(&m_codePage);
  const bool split = m_version >= KaDb::kDHL_2007;
  if (split)
  {
    strings.openW(&textData);
    handles.openW(&handleData);
    filer.setStringStream(&strings);
    filer.setHandleStream(&handles);
  }
  try
  {
    m_pDb->dwgOutFields(&filer);
  }
  catch (const KaError& e)
  {
    throw KaError(e.code(), L"Section HEADER: " + e.description());
  }
  if (!split)
  {
    filer.close();
    return framed(KaDwgSentinel::kHeaderStart, KaDwgSentinel::kHeaderEnd, data);
  }
  return framed(KaDwgSentinel::kHeaderStart, KaDwgSentinel::kHeaderEnd,
                splitData(takeBits(filer, data), takeBits(strings, textData), takeBits(handles, handleData)));
}

std::string KaDwgFileWriter::classesSection()
{
  KaBinaryData data, textData;
  KaStaticRxObject<KaDwgFileFiler> filer;
  KaStaticRxObject<KaDwgR21Stream> strings;
  filer.openW(&data);
  filer.setVersion(m_version, KaDb::kMRelease0);
  filer.setController(m_pController);
  filer.setDatabase(m_pDb);
  filer.setCodePage(&m_codePage);
  const bool split = m_version >= KaDb::kDHL_2007;
  if (split)
  {
    strings.openW(&textData);
    filer.setStringStream(&strings);
  }
  KaDbClassSection::dwgOutClassesData(&filer);
  if (!split)
  {
    filer.close();
    return framed(KaDwgSentinel::kClassesStart, KaDwgSentinel::kClassesEnd, data);
  }
  return framed(KaDwgSentinel::kClassesStart, KaDwgSentinel::kClassesEnd,
                splitData(takeBits(filer, data), takeBits(strings, textData), KaBitBinaryData()));
}

KaBinaryData KaDwgFileWriter::splitData(const KaBitBinaryData& main, const KaBitBinaryData& text,
                                        const KaBitBinaryData& handles)
{
  // Its size in bits first: where the references begin.
  const KaUInt64 end = 32 + main.bitSize() + textTailBits(text);
  if (end + handles.bitSize() > 0xFFFFFFF0ull)
    throw KaError(eInvalidInput, KaString(L"a section larger than a DWG file can hold"));
  KaBinaryData data;
  KaStaticRxObject<KaDwgStream> out;
  out.openW(&data);
  out.wrRawUInt32(static_cast<KaUInt32>(end));
  putDataWithText(out, main, text);
  out.wrEndBits(handles);
  out.close();
  return data;
}

std::size_t KaDwgFileWriter::sizeOf(const Record& r) const
{
  // As objectRecord wrote it: the data's size (a modular short), from 2010 the references' (a modular char),
  // the data, the check sum.
  const auto* q = reinterpret_cast<const KaUInt8*>(r.p);
  std::size_t n = 0;
  std::size_t head = 0;
  for (unsigned shift = 0;; shift += 15)
  {
    const unsigned word = q[head] | (unsigned(q[head + 1]) << 8);
    head += 2;
    n |= std::size_t(word & 0x7FFF) << shift;
    if (!(word & 0x8000))
      break;
  }
  if (m_version >= KaDb::kDHL_2010)
    while (q[head++] & 0x80)
    {
    }
  return head + n + 2;
}

KaDwgFileWriter::Record KaDwgFileWriter::kept(KaUInt64 handle)
{
  const Record r{handle, m_store.add(m_record.data(), m_record.size())};
  if (sizeOf(r) != m_record.size())
    throw KaError(eInvalidInput, L"handle " + KaDbHandle(handle).ascii() + L": its record's head does not give its size");
  return r;
}

std::string KaDwgFileWriter::objectMap(KaInt64& at) const
{
  std::size_t i = 0;
  return KaDwgObjectMap::write([&](KaDwgObjectMap::Entry& e) {
    if (i == m_records.size())
      return false;
    e = {m_records[i].handle, at};
    at += static_cast<KaInt64>(sizeOf(m_records[i++]));
    return true;
  });
}

void KaDwgFileWriter::objectRecord(KaDwgStream& stream, const KaBinaryData& data, KaUInt64 dataBits, std::string& out) const
{
  const std::size_t n = static_cast<std::size_t>((stream.tell() + 7) / 8);
  stream.close();
  const std::size_t start = out.size();
  KaDwgModular::appendShort(out, static_cast<KaUInt32>(n));
  // From 2010 the size of the references follows, padding included.
  if (m_version >= KaDb::kDHL_2010)
    KaDwgModular::appendUnsignedChar(out, KaUInt64(n) * 8 - dataBits);
  if (n)
    out.append(reinterpret_cast<const char*>(data.getPtr()), n);
  putRs(out, KaDwgCrc::compute(KaDwgCrc::kSeed, out.data() + start, out.size() - start));
}

int KaDwgFileWriter::listedClass(KaRxClass* pClass)
{
  const KaDbDatabaseFiling filing(m_pDb);
  int number = filing.classNumberOf(pClass->name());
  if (number < 0)
  {
    // A class the drawing's list does not name yet joins it, as the class section must name it.
    KaSmartPtr<KaProxyClass> pRecord(static_cast<KaProxyClass*>(new KaProxyClass), kKaRxObjAttach);
    int maint = 0;
    const int classVersion = pClass->getClassVersion(&maint);
    pRecord->set(pClass->name(), pClass->dxfName(), pClass->appName(), pClass->proxyFlags(), classVersion, maint,
                 KaProxyClass::itemClassIdOf(pClass));
    m_pController->addClass(pRecord.get(), -1);
    number = filing.classNumberOf(pClass->name());
  }
  return number;
}

int KaDwgFileWriter::typeOf(KaDbObject* pObject, const std::string& name, KaUInt64 handle)
{
  KaRxClass* pClass = pObject->isA();
  if (const int fixed = KaDbDwgClassMap::dwgType(pClass); fixed != 0)
  {
    // Files name the place holder's and the layout's classes all the same, and readers of 2004 on refuse a
    // class list of none (a drawing from R12 had no other).
    if ((fixed == kPlaceHolderType || fixed == kLayoutType) && m_version >= KaDb::kDHL_2000)
      listedClass(pClass);
    return fixed;
  }
  const int number = listedClass(pClass);
  if (number < KaDwgObjectTypes::kFirstClassNumber || number > 0x7FFF)
  {
    leaveOut(name, handle, L"its class " + pClass->name() + L" has no number in the drawing's class list");
    return -1;
  }
  return number;
}

bool KaDwgFileWriter::isProxyClass(const KaRxClass* pClass)
{
  return pClass && (pClass->name() == L"AcDbProxyObject" || pClass->name() == L"AcDbProxyEntity");
}

const KaDwgFileWriter::ClassTraits& KaDwgFileWriter::traitsOf(const KaRxClass* pClass) const
{
  auto [at, added] = m_classTraits.try_emplace(pClass);
  if (added)
    at->second = {keepsFileForm(pClass), isProxyClass(pClass),
                  pClass ? utf8Of(pClass->dxfName().isEmpty() ? pClass->name() : pClass->dxfName()) : std::string()};
  return at->second;
}

int KaDwgFileWriter::proxyType(int type, const std::string& name, KaUInt64 handle)
{
  if (type == KaDwgObjectTypes::kProxyEntity || type == KaDwgObjectTypes::kProxyEntity + 1)
    return type;
  if (type >= KaDwgObjectTypes::kFirstClassNumber && type <= 0x7FFF && KaDbDatabaseFiling(m_pDb).classOfNumber(type))
    return type;
  leaveOut(name, handle, KaString().format(L"the class number %d it stands for is not in the drawing's class list", type));
  return -1;
}

void KaDwgFileWriter::writeXData(KaDbObject* pObject, const std::string& name, KaUInt64 handle, KaDwgStream& head)
{
  KaXData* pData = KaDbObjectImpl::getImpl(pObject)->xDataRecord();
  if (pData && !pData->empty())
  {
    // The file holds the data in the form before 2007, each block under its application's handle.
    KaXData copy = *pData;
    copy.convertToFormat(m_version < KaDb::kDHL_2007, m_pDb);
    KaUInt32 pos = copy.firstItemPos();
    KaXData::Item item;
    while (copy.nextItem(pos, item))
    {
      const KaDbObjectId app = copy.getAppAsIdFlag() ? item.getAppId(m_pDb)
                                                     : KaDbXDataRegApp::getRegAppId(item.getAppName(), m_pDb);
      if (app.isNull() || item.m_dataLength == 0)
      {
        warn(KaDxfCodePage::toKaString(name) + L" handle " + KaDbHandle(handle).ascii() + L": extended data of \"" +
             item.getAppName() + L"\" left out, the drawing registers no such application");
        continue;
      }
      const std::string_view stored(reinterpret_cast<const char*>(item.m_pStored), item.m_dataLength);
      // Before 2007 the file's narrow text is in the drawing's code page, not the UTF-8 objects keep.
      const std::string block = m_version < KaDb::kDHL_2007 && !m_codePage.isUtf8()
                                    ? kaXDataRecodedBlock(
                                          stored,
                                          [this](std::string_view text) {
                                            std::string bytes;
                                            m_codePage.fromUtf8(text, bytes);
                                            return bytes;
                                          },
                                          m_codePage.number())
                                    : std::string(stored);
      if (block.size() > 0x7FFF)
      {
        warn(KaDxfCodePage::toKaString(name) + L" handle " + KaDbHandle(handle).ascii() + L": extended data of \"" +
             item.getAppName() + L"\" left out, in the drawing's code page it grows past what a file holds");
        continue;
      }
      head.wrInt16(static_cast<KaInt16>(block.size()));
      head.wrHandleParts(5, app.getHandle());
      head.wrBytes(block.data(), static_cast<KaUInt32>(block.size()));
    }
  }
  head.wrInt16(0);
}

KaString KaDwgFileWriter::keptFormRefused(KaDbStub* pStub) const
{
  const KaRxObject* pAny = pStub->getObject().get();
  if (!traitsOf(pAny ? pAny->isA() : nullptr).keepsFileForm)
    return KaString();
  KaDbObjectPtr pObject = KaDbObjectId(pStub).openObject(KaDb::kForRead);
  if (pObject.isNull())
    return KaString();
  KaBinaryData fieldData, handleData, textData;
  KaStaticRxObject<KaDwgFileFiler> fields;
  KaStaticRxObject<KaDwgStream> handles;
  KaStaticRxObject<KaDwgR21Stream> strings;
  fields.setVersion(m_version, KaDb::kMRelease0);
  fields.setDatabase(m_pDb);
  fields.setCodePage(const_cast<KaDxfCodePage*>(&m_codePage));
  fields.openW(&fieldData);
  handles.openW(&handleData);
  fields.setHandleStream(&handles);
  // From 2007 text goes to a stream of its own: the trial needs one as the write does.
  if (m_version >= KaDb::kDHL_2007)
  {
    strings.openW(&textData);
    fields.setStringStream(&strings);
  }
  try
  {
    pObject->dwgOutFields(&fields);
  }
  catch (const KaError& e)
  {
    return L"its DWG filing failed (" + e.description() + L")";
  }
  return KaString();
}

bool KaDwgFileWriter::encodeBuilt(KaDbObject* pObject, KaUInt64 handle, std::string& record)
{
  const ClassTraits& traits = traitsOf(pObject->isA());
  const std::string& name = traits.name;
  // A proxy says which type it goes as once it is filed (its own record, or the class it stands for).
  const bool proxy = traits.proxy;
  int type = proxy ? 0 : typeOf(pObject, name, handle);
  if (type < 0)
    return false;
  // Emptied, their room kept: the streams clear the bytes they reach.
  for (KaBinaryData* p : {&m_headData, &m_fieldData, &m_textData, &m_handleData, &m_allData})
    p->setLogicalLength(0);
  KaBinaryData& headData = m_headData;
  KaBinaryData& fieldData = m_fieldData;
  KaBinaryData& textData = m_textData;
  KaBinaryData& handleData = m_handleData;
  KaBinaryData& allData = m_allData;
  KaStaticRxObject<KaDwgFileFiler> head;
  KaStaticRxObject<KaDwgFileFiler> fields;
  KaStaticRxObject<KaDwgR21Stream> strings;
  KaStaticRxObject<KaDwgStream> handles;
  const bool split = m_version >= KaDb::kDHL_2007;
  for (KaDwgFileFiler* p : {&head, &fields})
  {
    p->setVersion(m_version, KaDb::kMRelease0);
    p->setController(m_pController);
    p->setDatabase(m_pDb);
    p->setCodePage(&m_codePage);
    p->setOwnHandle(handle);
  }
  head.openW(&headData);
  fields.openW(&fieldData);
  handles.openW(&handleData);
  fields.setHandleStream(&handles);
  if (split)
  {
    strings.openW(&textData);
    fields.setStringStream(&strings);
  }
  try
  {
    head.wrHandleParts(0, KaDbHandle(handle));
    writeXData(pObject, name, handle, head);
    if (auto* pEntity = entityOf(pObject))
    {
      // The graphics the entity came with (a proxy's picture), or those made for a class of the drawing's own.
      KaBitBinaryData made;
      const KaBinaryData& graphics = KaDbEntityImpl::grDataToSave(pEntity, m_version, made);
      head.wrBool(!graphics.empty());
      if (!graphics.empty())
      {
        if (m_version >= KaDb::kDHL_2010)
          head.wrInt64(static_cast<KaInt64>(graphics.size()));
        else
          head.wrRawUInt32(static_cast<KaUInt32>(graphics.size()));
        head.wrBytes(graphics.getPtr(), static_cast<KaUInt32>(graphics.size()));
      }
    }
    pObject->dwgOutFields(&fields);
  }
  catch (const KaError& e)
  {
    leaveOut(name, handle, L"its DWG filing failed (" + e.description() + L")");
    return false;
  }
  if (proxy && (type = proxyType(fields.writtenType(), name, handle)) < 0)
    return false;
  const BitRun headBits = closedBits(head, headData);
  const BitRun fieldBits = closedBits(fields, fieldData);
  const BitRun textBits = split ? closedBits(strings, textData) : BitRun();
  const BitRun handleBits = closedBits(handles, handleData);
  const KaUInt64 bitSize = KaDwgFileFiler::objectTypeBits(m_version, type) + (m_version < KaDb::kDHL_2010 ? 32 : 0) +
                           headBits.nBits + fieldBits.nBits + (split ? textTailBits(textBits) : 0);
  if (bitSize > 0xFFFFFFFFull)
  {
    leaveOut(name, handle, L"its data is larger than a DWG object can be");
    return false;
  }
  KaStaticRxObject<KaDwgStream> all;
  all.openW(&allData);
  try
  {
    KaDwgFileFiler::wrObjectType(all, m_version, type);
    if (m_version >= KaDb::kDHL_2000 && m_version < KaDb::kDHL_2010)
      all.wrRawUInt32(static_cast<KaUInt32>(bitSize));
    all.wrBitRun(headBits.pBytes, headBits.nBits);
    if (m_version < KaDb::kDHL_2000)
      all.wrRawUInt32(static_cast<KaUInt32>(bitSize));
    if (split)
      putDataWithText(all, fieldBits, textBits);
    else
      all.wrBitRun(fieldBits.pBytes, fieldBits.nBits);
  }
  catch (const KaError& e)
  {
    leaveOut(name, handle, e.description());
    return false;
  }
  all.wrBitRun(handleBits.pBytes, handleBits.nBits);
  objectRecord(all, allData, bitSize, record);
  return true;
}

bool KaDwgFileWriter::encodeCarried(KaDbObject* pObject, KaUInt64 handle, std::string& record)
{
  auto* pRaw = static_cast<KaDbDwgRawObject*>(pObject);
  if (pRaw->version() != m_version)
  {
    leaveOut(pRaw->dxfName(), handle,
             KaString(L"carried as the data of a DWG ") + KaDxfCodePage::toKaString(versionName(pRaw->version())) +
                 L" file, which only a file of that version holds");
    return false;
  }
  int type = pRaw->type();
  if (type >= KaDwgObjectTypes::kFirstClassNumber)
  {
    type = pRaw->className().isEmpty() ? -1 : KaDbDatabaseFiling(m_pDb).classNumberOf(pRaw->className());
    if (type < KaDwgObjectTypes::kFirstClassNumber)
    {
      leaveOut(pRaw->dxfName(), handle, L"its class is not in the drawing's class list");
      return false;
    }
  }
  const KaInt64 shift =
      KaInt64(KaDwgFileFiler::objectTypeBits(m_version, type)) - KaInt64(KaDwgFileFiler::objectTypeBits(m_version, pRaw->type()));
  if (shift != 0 && m_version < KaDb::kDHL_2000)
  {
    leaveOut(pRaw->dxfName(), handle, L"its class number changed to one of another length, which its data cannot follow");
    return false;
  }
  KaBinaryData& allData = m_allData;
  allData.setLogicalLength(0);
  KaStaticRxObject<KaDwgStream> all;
  all.openW(&allData);
  const KaUInt64 handleStart = static_cast<KaUInt64>(static_cast<KaInt64>(pRaw->handleStart()) + shift);
  KaDwgFileFiler::wrObjectType(all, m_version, type);
  if (m_version >= KaDb::kDHL_2000 && m_version < KaDb::kDHL_2010)
    all.wrRawUInt32(static_cast<KaUInt32>(handleStart));
  KaBitBinaryData placed;
  all.wrEndBits(placedBits(pRaw, placed));
  objectRecord(all, allData, handleStart, record);
  return true;
}

const KaBitBinaryData& KaDwgFileWriter::placedBits(const KaDbDwgRawObject* pRaw, KaBitBinaryData& placed)
{
  const KaDbObjectId owner = pRaw->ownerId();
  KaDbStub* pOwner = owner;
  if (!pRaw->isEntity() || !pOwner)
    return pRaw->bits();
  const KaDbDatabaseFiling filing(m_pDb);
  int mode = 0;
  if (owner == m_pDb->getModelSpaceId())
    mode = 2;
  else if (owner == filing.lastSavedPaperSpaceId() && !filing.isIncrementalSave())
    mode = 1;
  const std::pair<KaUInt64, KaUInt64>* pLinks = nullptr;
  if (m_version <= KaDb::kDHL_2000)
  {
    auto [at, added] = m_carriedLinks.try_emplace(pOwner);
    if (added)
    {
      // The list as the owner writes it: live entities, each once, where first listed. A list carried as the
      // file gave it leaves its entities their links.
      KaDbObjectPtr pObject = owner.openObject(KaDb::kForRead);
      auto* pList = pObject.isNull() ? nullptr : dynamic_cast<KaObjectContainer*>(KaDbObjectImpl::getImpl(pObject.get()));
      if (pList && pList->isFullyLoaded())
      {
        std::vector<KaDbStub*> listed;
        std::unordered_set<KaDbStub*> seen;
        for (std::size_t i = 0; i < pList->slotCount(); ++i)
        {
          auto* pStub = static_cast<KaDbStub*>(pList->slotAt(i).id());
          if (pStub && !pStub->isSet(kStubErased | kStubPermanentlyErased) && seen.insert(pStub).second)
            listed.push_back(pStub);
        }
        const auto handleOf = [](KaDbStub* pStub) { return static_cast<KaUInt64>(KaDbObjectId(pStub).getHandle()); };
        for (std::size_t i = 0; i < listed.size(); ++i)
          at->second[listed[i]] = {i > 0 ? handleOf(listed[i - 1]) : 0, i + 1 < listed.size() ? handleOf(listed[i + 1]) : 0};
      }
    }
    const auto found = at->second.find(static_cast<KaDbStub*>(pRaw->objectId()));
    if (found != at->second.end())
      pLinks = &found->second;
  }
  const KaUInt64 ownerHandle = static_cast<KaUInt64>(owner.getHandle());
  return pRaw->placedBits(mode, ownerHandle, pLinks, placed) ? placed : pRaw->bits();
}

void KaDwgFileWriter::giveBackLargeRooms()
{
  // A block's list of its entities makes one record of megabytes: the rooms it grew were kept for the rest
  // of the save, where no other record needs them.
  constexpr std::size_t kKept = std::size_t(1) << 16;
  if (m_record.capacity() > kKept)
    std::string().swap(m_record);
  for (KaBinaryData* p : {&m_headData, &m_fieldData, &m_textData, &m_handleData, &m_allData})
    if (p->physicalLength() > kKept)
      p->setPhysicalLength(0);
}

bool KaDwgFileWriter::encode(KaDbStub* pStub, std::string& record)
{
  const KaUInt64 handle = static_cast<KaUInt64>(KaDbObjectId(pStub).getHandle());
  KaDbObjectPtr pObject = KaDbObjectId(pStub).openObject(KaDb::kForRead);
  if (pObject.isNull())
    return false;
  if (exactly<KaDbDwgRawObject>(pObject.get()))
    return encodeCarried(pObject.get(), handle, record);
  return encodeBuilt(pObject.get(), handle, record);
}

namespace
{
// Runs an object's filing only to see whether it names one of a set of objects.
class KaDwgNamesAnyFiler : public KaIdFiler
{
public:
  explicit KaDwgNamesAnyFiler(const std::unordered_set<KaDbStub*>& set) : m_set(set) {}
  bool found() const { return m_found; }
  void wrSoftOwnershipId(const KaDbObjectId& id) override { see(id); }
  void wrHardOwnershipId(const KaDbObjectId& id) override { see(id); }
  void wrSoftPointerId(const KaDbObjectId& id) override { see(id); }
  void wrHardPointerId(const KaDbObjectId& id) override { see(id); }

private:
  void see(const KaDbObjectId& id) { m_found = m_found || (!id.isNull() && m_set.count(static_cast<KaDbStub*>(id))); }
  const std::unordered_set<KaDbStub*>& m_set;
  bool m_found = false;
};

// The DXF type of what a stub holds, for the log.
std::string typeNameOf(KaDbStub* pStub)
{
  KaRxObject* pAny = pStub->getObject().get();
  if (auto* pDxf = exactly<KaDbDxfRawObject>(pAny))
    return std::string(pDxf->dxfName());
  if (auto* pDxfEntity = exactly<KaDbDxfRawEntity>(pAny))
    return std::string(pDxfEntity->dxfName());
  if (auto* pRaw = exactly<KaDbDwgRawObject>(pAny))
    return pRaw->dxfName();
  if (pAny && pAny->isA() && !pAny->isA()->dxfName().isEmpty())
    return utf8Of(pAny->isA()->dxfName());
  return "object";
}

// The nearest owner of the stub in the set, or null.
template <class Set> KaDbStub* ownerIn(KaDbStub* pStub, const Set& set)
{
  int depth = 0; // a damaged drawing may own in a ring
  for (KaDbStub* pOwner = pStub->owner(); pOwner && depth < 64; pOwner = pOwner->owner(), ++depth)
    if (set.count(pOwner))
      return pOwner;
  return nullptr;
}

KaString ownedWhy(KaDbStub* pOwner)
{
  return L"with the object that owns it (handle " + KaDbObjectId(pOwner).getHandle().ascii() + L")";
}

// The entities of an owner's linked list whose records link to one of the gone: their nearest neighbours
// in the list as last written, when the gone still stood in it (as now, less what was erased before).
void neighboursOfGone(KaDbStub* pOwner, const std::unordered_set<KaDbStub*>& gone, std::unordered_set<KaDbStub*>& linked)
{
  KaDbObjectPtr pObject = KaDbObjectId(pOwner).openObject(KaDb::kForRead);
  auto* pList = pObject.isNull() ? nullptr : dynamic_cast<KaObjectContainer*>(KaDbObjectImpl::getImpl(pObject.get()));
  if (!pList || !pList->isFullyLoaded())
    return; // carried entities keep the links they were read with
  // Each once, where first listed, as the list is written.
  std::vector<KaDbStub*> listed;
  std::unordered_set<KaDbStub*> seen;
  for (std::size_t i = 0; i < pList->slotCount(); ++i)
  {
    auto* pStub = static_cast<KaDbStub*>(pList->slotAt(i).id());
    if (pStub && (gone.count(pStub) || !pStub->isSet(kStubErased | kStubPermanentlyErased)) && seen.insert(pStub).second)
      listed.push_back(pStub);
  }
  for (std::size_t i = 0; i < listed.size(); ++i)
    if (!gone.count(listed[i]) &&
        ((i > 0 && gone.count(listed[i - 1])) || (i + 1 < listed.size() && gone.count(listed[i + 1]))))
      linked.insert(listed[i]);
}
} // namespace

void KaDwgFileWriter::dropReferencesToFailed(const std::vector<KaDbStub*>& stubs, std::vector<KaDbStub*> failed,
                                             std::vector<KaDbStub*>& erased)
{
  std::unordered_map<KaUInt64, std::size_t> recordAt;
  for (std::size_t i = 0; i < m_records.size(); ++i)
    recordAt[m_records[i].handle] = i;
  // Each round may fail more objects (a list written again may name what cannot be written); it ends
  // since an object fails once.
  while (!failed.empty())
  {
    std::unordered_set<KaDbStub*> gone(failed.begin(), failed.end());
    // What they own goes with them, written or not.
    for (KaDbStub* pStub : stubs)
    {
      const auto at = recordAt.find(static_cast<KaUInt64>(KaDbObjectId(pStub).getHandle()));
      if (gone.count(pStub) || at == recordAt.end() || at->second == SIZE_MAX)
        continue;
      if (KaDbStub* pOwner = ownerIn(pStub, gone))
      {
        leaveOut(typeNameOf(pStub), at->first, ownedWhy(pOwner));
        at->second = SIZE_MAX;
        --m_written;
        failed.push_back(pStub);
      }
    }
    gone.insert(failed.begin(), failed.end());
    for (KaDbStub* pStub : failed)
    {
      pStub->setFlags(kStubErased, true);
      erased.push_back(pStub);
    }
    failed.clear();
    // An owner's list skips erased entities, so the look below does not see that it held one: each owner is
    // written again. Up to 2000 it hands its entities their neighbours anew, and those whose records link
    // to a lost one (links only a file filing writes) are written again after it.
    std::unordered_set<KaDbStub*> owners, linked;
    for (KaDbStub* pStub : gone)
      if (pStub->owner())
        owners.insert(pStub->owner());
    if (m_version <= KaDb::kDHL_2000)
      for (KaDbStub* pOwner : owners)
        neighboursOfGone(pOwner, gone, linked);
    // In the order first written: owners hand their entities their neighbours again before those are written.
    for (KaDbStub* pStub : stubs)
    {
      const KaUInt64 handle = static_cast<KaUInt64>(KaDbObjectId(pStub).getHandle());
      const auto at = recordAt.find(handle);
      if (at == recordAt.end() || at->second == SIZE_MAX)
        continue;
      KaDbObjectPtr pObject = KaDbObjectId(pStub).openObject(KaDb::kForRead);
      if (pObject.isNull() || exactly<KaDbDwgRawObject>(pObject.get()))
        continue; // carried data is written as read
      if (!owners.count(pStub) && !linked.count(pStub))
      {
        KaStaticRxObject<KaDwgNamesAnyFiler> names(gone);
        names.setController(m_pController);
        bool namesGone = true; // a look that fails is written again to be sure
        try
        {
          pObject->dwgOutFields(&names);
          namesGone = names.found();
        }
        catch (const KaError&)
        {
        }
        if (!namesGone)
          continue;
      }
      // Written again at the end of the store; the first bytes stay unused.
      m_record.clear();
      if (encode(pStub, m_record))
        m_records[at->second] = kept(handle);
      else
      {
        failed.push_back(pStub);
        at->second = SIZE_MAX;
        --m_written;
      }
    }
  }
  m_records.erase(std::remove_if(m_records.begin(), m_records.end(),
                                 [&](const Record& r) { return recordAt[r.handle] == SIZE_MAX; }),
                  m_records.end());
}

std::string KaDwgFileWriter::auxHeader() const
{
  std::string aux;
  aux.push_back(static_cast<char>(0xFF));
  aux.push_back(0x77);
  aux.push_back(0x01);
  putRs(aux, static_cast<KaUInt16>(m_version));
  putRs(aux, maintReleaseOf(m_version)); // as the file's head names it
  putRl(aux, 1);
  putRl(aux, 0xFFFFFFFFu);
  aux.resize(0x7B, '\0');
  return aux;
}

std::string KaDwgFileWriter::preview(KaUInt64 at)
{
  std::vector<KaDwgPreview::Picture> pictures = KaDwgPreview::ofDrawing(m_pDb);
  // PNG pictures came with 2013; older versions get the bitmap made of it where there is none.
  const auto png = std::find_if(pictures.begin(), pictures.end(), [](const auto& p) { return p.kind == 6; });
  if (png != pictures.end() && m_version < KaDb::kDHL_2013)
  {
    const KaString version = KaDxfCodePage::toKaString(versionName(m_version));
    const bool hasBmp =
        std::any_of(pictures.begin(), pictures.end(), [](const auto& p) { return p.kind == 2; });
    std::vector<KaUInt8> bmp;
    if (hasBmp)
      warn(L"Section AcDb:Preview: its PNG picture left out, DWG " + version + L" cannot hold it");
    else if (KaPngBitmap::toBitmap(png->data, bmp))
    {
      // Readers refuse a preview past 0x4A000 bytes: one of more colours than a palette holds is made smaller.
      constexpr std::size_t kLargest = 0x48000;
      int halvings = 0;
      while (true)
      {
        std::vector<KaUInt8> paletted = bmp;
        const bool fewColours = KaPngBitmap::toPaletted(paletted);
        if ((fewColours ? paletted : bmp).size() <= kLargest || !KaPngBitmap::halved(bmp))
        {
          if (fewColours)
            bmp = std::move(paletted);
          break;
        }
        ++halvings;
      }
      warn(L"Section AcDb:Preview: its PNG picture written as a bitmap" +
           (halvings ? KaString().format(L" of 1/%d its width and height", 1 << halvings) : KaString()) + L", DWG " +
           version + L" cannot hold PNG");
    }
    else
      warn(L"Section AcDb:Preview: its PNG picture left out, DWG " + version +
           L" cannot hold it and it does not decode into a bitmap");
    const bool converted = !bmp.empty();
    pictures.erase(png);
    if (converted)
    {
      const auto before = std::find_if(pictures.begin(), pictures.end(), [](const auto& p) { return p.kind > 2; });
      pictures.insert(before, KaDwgPreview::Picture{2, std::move(bmp)});
    }
  }
  return KaDwgPreview::write(pictures, at);
}

void KaDwgFileWriter::writePaged(const std::string& header, const std::string& classes)
{
  auto bytes = [](const std::string& s) { return std::vector<KaUInt8>(s.begin(), s.end()); };
  // The objects section: its mark, then the records in handle order, given a page at a time as the pages are
  // made (a copy of them all in one list was as large as the objects). Offsets count from the mark.
  std::string mark;
  putRl(mark, 0x0DCA);
  KaInt64 objectsEnd = static_cast<KaInt64>(mark.size());
  const std::string handles = objectMap(objectsEnd);
  std::size_t piece = 0; // the next bytes' piece: 0 the mark, then the records
  std::size_t given = 0; // of it
  auto nextObjects = [&](KaUInt8* p, std::size_t n) {
    while (n)
    {
      if (piece > m_records.size())
        throw KaError(eInvalidInput, KaString(L"Section AcDb:AcDbObjects: asked for more than its records hold"));
      const char* from = piece == 0 ? mark.data() : m_records[piece - 1].p;
      const std::size_t size = piece == 0 ? mark.size() : sizeOf(m_records[piece - 1]);
      const std::size_t k = std::min(n, size - given);
      if (k)
        std::memcpy(p, from + given, k);
      p += k;
      n -= k;
      given += k;
      if (given == size)
      {
        ++piece;
        given = 0;
      }
    }
  };
  std::string freeSpace;
  putRl(freeSpace, 0);
  putRl(freeSpace, static_cast<KaUInt32>(m_records.size()));
  putRl(freeSpace, 0);
  putRl(freeSpace, 0);
  putRl(freeSpace, 0);
  freeSpace.push_back('\4');
  for (KaUInt32 v : {0x32u, 0u, 0x64u, 0u, 0x200u, 0u, 0xFFFFFFFFu, 0u})
    putRl(freeSpace, v);
  // An empty description: its closing zero, one 16-bit unit.
  std::string templ;
  putRs(templ, 1);
  putRs(templ, 0);
  putRs(templ, static_cast<KaUInt16>(m_pDb->getMEASUREMENT()));
  const std::string aux = auxHeader();
  // The preview comes first, stored as it is: its pictures' addresses count in the file, from its
  // first page's data (after the page head of 2004's pages).
  const KaUInt32 imageAt = m_version == KaDb::kDHL_2007 ? KaDwgR21Container::kPagesAt : 0x100 + 32;
  std::vector<KaDwgR18Container::SectionData> sections = {
      {"AcDb:Preview", bytes(preview(imageAt)), true},
      {"AcDb:SummaryInfo", KaDwgSummaryInfo::write(m_pDb, m_version >= KaDb::kDHL_2007, m_codePage), true},
      {"AcDb:Header", bytes(header)},
      {"AcDb:AuxHeader", bytes(aux)},
      {"AcDb:Classes", bytes(classes)},
      {"AcDb:Handles", {}},
      {"AcDb:Template", bytes(templ)},
      {"AcDb:ObjFreeSpace", bytes(freeSpace)},
  };
  // The object map given from its string, not a copy of it.
  KaDwgR18Container::SectionData& map =
      *std::find_if(sections.begin(), sections.end(), [](const auto& section) { return section.name == "AcDb:Handles"; });
  map.next = [&handles, at = std::size_t(0)](KaUInt8* p, std::size_t n) mutable {
    std::memcpy(p, handles.data() + at, n);
    at += n;
  };
  map.nextSize = handles.size();
  sections.push_back({"AcDb:AcDbObjects", {}});
  sections.back().next = nextObjects;
  sections.back().nextSize = static_cast<std::size_t>(objectsEnd);
  for (KaDwgInfoSections::Section& s : KaDwgInfoSections::write(m_pDb, m_version))
    sections.push_back({std::move(s.name), std::move(s.data), s.plain});
  if (std::vector<KaUInt8> store; KaDwgDataStore::sectionFor(m_pDb, m_version, store, [this](const KaString& t) { warn(t); }))
    sections.push_back({KaDwgDataStore::kSectionName, std::move(store)});
  const auto codePage = static_cast<KaUInt16>(KaDbDatabaseFiling(m_pDb).codePage());
  // Back into the file the drawing was read from, when the save asks for it and its pages are known. That save
  // compares each section's data with the file's: the sections given in order are put together whole for it.
  if (const KaDbDatabaseFiling filing(m_pDb); m_version == KaDb::kDHL_2018 && filing.isIncrementalSave() && filing.incrementalInfo())
  {
    for (KaDwgR18Container::SectionData& section : sections)
      if (section.next)
      {
        section.data.resize(section.nextSize);
        section.next(section.data.data(), section.nextSize);
        section.next = nullptr;
      }
    m_store.clear();
    filing.setIncrementalInfo(KaDwgR18IncrementalWriter::write(
        m_pStream, sections, [&](KaUInt64 at) { return bytes(preview(at)); }, codePage));
    return;
  }
  // Over bytes the stream holds already (a drawing saved back over its own file) the file is made whole first and
  // put at once, as a save that fails half way must leave the old file as it was; a new file goes out a page at
  // a time.
  std::string whole;
  const bool overwrite = m_pStream->length() > m_pStream->tell();
  const KaDwgPagedContainer::Output out = overwrite ? KaDwgPagedContainer::outputTo(whole) : streamOutput();
  if (m_version == KaDb::kDHL_2007)
  {
    std::vector<KaDwgR21Container::SectionData> sections21;
    for (KaDwgR18Container::SectionData& s : sections)
    {
      // 2007's own rule: only the preview is stored plain.
      const bool packed = s.name != "AcDb:Preview";
      sections21.push_back({s.name, std::move(s.data), packed, packed});
      sections21.back().next = std::move(s.next);
      sections21.back().nextSize = s.nextSize;
    }
    KaDwgR21Container::write(out, 0, imageAt, codePage, sections21);
  }
  else
  {
    // The worker threads are started only for a drawing whose objects fill many pages.
    const KaDwgPagedContainer::Spread spread =
        objectsEnd > KaInt64(8 * KaDwgR18Container::kPageSize) ? KaDwgParallelLoader::spread(m_pDb) : nullptr;
    KaDwgR18Container::write(out, versionName(m_version), maintReleaseOf(m_version), imageAt, codePage, sections, spread);
  }
  if (!overwrite)
    return;
  if (whole.size() > 0xFFFFFFFFull)
    throw KaError(eInvalidInput, KaString(L"the drawing is larger than a DWG file of ") + KaDb::DwgVersionToStr(m_version) +
                                     L" can hold");
  m_pStream->putBytes(whole.data(), static_cast<KaUInt32>(whole.size()));
}

KaDwgPagedContainer::Output KaDwgFileWriter::streamOutput()
{
  // The file's head is written last, over its place at the start: a stream that cannot go back there is
  // refused as the first bytes go out, before the rest is written for nothing.
  const KaUInt64 base = m_pStream->tell();
  auto back = [this](KaUInt64 to) {
    if (m_pStream->seek(static_cast<KaInt64>(to), KaDb::kSeekFromStart) != to)
      throw KaError(eFileWriteError, KaString(L"the stream cannot go back to the DWG file's head, which is written last "
                                              L"(a DWG file of ") +
                                         KaDb::DwgVersionToStr(m_version) + L" needs a stream that can seek)");
  };
  auto written = std::make_shared<KaUInt64>(0);
  auto put = [this, base, back, written](const char* p, std::size_t n) {
    if (*written + n > 0xFFFFFFFFull)
      throw KaError(eInvalidInput, KaString(L"the drawing is larger than a DWG file of ") + KaDb::DwgVersionToStr(m_version) +
                                       L" can hold");
    const bool first = *written == 0;
    for (std::size_t at = 0; at < n;)
    {
      const std::size_t k = std::min<std::size_t>(n - at, 0x40000000);
      m_pStream->putBytes(p + at, static_cast<KaUInt32>(k));
      at += k;
    }
    *written += n;
    if (first && n)
    {
      back(base);
      back(base + n);
    }
  };
  auto putAt = [this, base, back, written](KaUInt64 at, const char* p, std::size_t n) {
    back(base + at);
    m_pStream->putBytes(p, static_cast<KaUInt32>(n));
    back(base + *written);
  };
  return {put, putAt};
}

void KaDwgFileWriter::write()
{
  const bool paged = m_version == KaDb::kDHL_2004 || m_version == KaDb::kDHL_2007 || m_version == KaDb::kDHL_2010 ||
                     m_version == KaDb::kDHL_2013 || m_version == KaDb::kDHL_2018;
  if (!KaDwgFileHeader::versionText(m_version) && !paged)
    throw KaError(eNotImplementedYet, KaString(L"XV_DbIO: writing DWG files of version ") + KaDb::DwgVersionToStr(m_version) +
                                          L" is not supported yet (it waits for the writer of the R12 DWG file "
                                          L"layout: its header, tables and entity sections)");
  // R12 DXF files give no block records: the DWG header has no model space to name.
  if (KaDbBlockTable::cast(m_pDb->getBlockTableId().openObject(KaDb::kForRead).get()).isNull())
    throw KaError(eNotImplementedYet, KaString(L"XV_DbIO: DWG from a drawing without block records (read from DXF of "
                                               L"R12 or older) is not supported yet"));
  const KaDbDatabaseFiling filing(m_pDb);
  m_codePage.setCodePage(static_cast<int>(filing.codePage()));

  // The header first: what it waits for fails the save before any object is named as left out.
  const std::string header = headerSection();
  // Objects before the classes: a built object may add its class to the list the class section writes.
  std::vector<KaDbStub*> stubs;
  // Sized once: the rooms a list leaves behind as it grows stay with the save and count in its peak.
  stubs.reserve(static_cast<std::size_t>(filing.handleTree().approxNumObjects()));
  filing.forEachLiveStub([&](KaDbStub* pStub) {
    KaRxObject* pObject = pStub->getObject().get();
    if (pObject && pObject != m_pDb)
      stubs.push_back(pStub);
  });
  // Owners before what they own: a block or insert hands each of its entities its neighbours as it is
  // written, which the entity's record then holds (up to 2000).
  // Ranked once each, kept in their order within a rank.
  {
    std::vector<KaUInt8> ranks(stubs.size());
    std::size_t counts[3] = {};
    // Whether a record keeps a list is fixed by its type: one cast a type.
    std::unordered_map<const std::type_info*, bool> lists;
    for (std::size_t i = 0; i < stubs.size(); ++i)
    {
      KaDbObject* pObject = kaDbObjectOf(stubs[i]->getObject().get());
      KaDbObjectImpl* pImpl = pObject ? KaDbObjectImpl::getImpl(pObject) : nullptr;
      int rank = 0;
      if (pImpl && pImpl->isEntity())
      {
        auto [at, added] = lists.try_emplace(&typeid(*pImpl), false);
        if (added)
          at->second = dynamic_cast<KaObjectContainer*>(pImpl) != nullptr;
        rank = at->second ? 1 : 2;
      }
      ranks[i] = static_cast<KaUInt8>(rank);
      ++counts[rank];
    }
    std::vector<KaDbStub*> ranked(stubs.size());
    std::size_t at[3] = {0, counts[0], counts[0] + counts[1]};
    for (std::size_t i = 0; i < stubs.size(); ++i)
      ranked[at[ranks[i]]++] = stubs[i];
    stubs.swap(ranked);
  }
  m_records.clear();
  m_records.reserve(stubs.size());
  m_store.clear();
  // What the file cannot hold is known first and stands as erased while the file is written, so that
  // the lists of blocks and inserts that held it close over it instead of naming what is not there.
  struct Left
  {
    std::string name;
    KaString why;
  };
  std::unordered_map<KaDbStub*, Left> left;
  for (KaDbStub* pStub : stubs)
  {
    KaRxObject* pAny = pStub->getObject().get();
    if (auto* pDxf = exactly<KaDbDxfRawObject>(pAny))
      left[pStub] = {std::string(pDxf->dxfName()), L"carried as DXF groups, and its DWG form waits for its class"};
    else if (auto* pDxfEntity = exactly<KaDbDxfRawEntity>(pAny))
      left[pStub] = {std::string(pDxfEntity->dxfName()), L"carried as DXF groups, and its DWG form waits for its class"};
    else if (dxfProxyOf(pAny))
      left[pStub] = {pAny->isA()->dxfName().isEmpty() ? "ACAD_PROXY_OBJECT" : utf8Of(pAny->isA()->dxfName()),
                     L"proxies are not written to DWG yet"};
    else if (KaString why = keptFormRefused(pStub); !why.isEmpty())
      left[pStub] = {utf8Of(pAny->isA()->dxfName()), why};
    else if (auto* pRaw = exactly<KaDbDwgRawObject>(pAny); pRaw && pRaw->version() != m_version)
      left[pStub] = {pRaw->dxfName(), KaString(L"carried as the data of a DWG ") +
                                          KaDxfCodePage::toKaString(versionName(pRaw->version())) +
                                          L" file, which only a file of that version holds"};
  }
  // What a left-out object owns (its extension dictionary and what that holds, an entity's vertices) goes
  // with it: written alone it would name an owner the file does not have.
  if (!left.empty())
  {
    std::vector<std::pair<KaDbStub*, KaDbStub*>> owned;
    for (KaDbStub* pStub : stubs)
      if (!left.count(pStub))
        if (KaDbStub* pOwner = ownerIn(pStub, left))
          owned.emplace_back(pStub, pOwner);
    for (const auto& [pStub, pOwner] : owned)
      left[pStub] = {typeNameOf(pStub), ownedWhy(pOwner)};
  }
  struct Erased
  {
    std::vector<KaDbStub*> stubs;
    ~Erased()
    {
      for (KaDbStub* p : stubs)
        p->setFlags(kStubErased, false);
    }
  } erased;
  for (const auto& entry : left)
    if (!entry.first->isSet(kStubErased))
    {
      entry.first->setFlags(kStubErased, true);
      erased.stubs.push_back(entry.first);
    }
  // An insert or polyline none of whose entities is written keeps no end mark either.
  for (KaDbStub* pStub : stubs)
  {
    KaDbObject* pEnd = kaDbObjectOf(pStub->getObject().get());
    if (!pEnd || left.count(pStub) || pEnd->isA()->name() != L"AcDbSequenceEnd" || !pStub->owner())
      continue;
    KaDbObject* pOwner = kaDbObjectOf(pStub->owner()->getObject().get());
    auto* pList = pOwner ? dynamic_cast<KaObjectContainer*>(KaDbObjectImpl::getImpl(pOwner)) : nullptr;
    if (!pList || !pList->isFullyLoaded() || pList->slotCount() == 0)
      continue;
    bool any = false;
    for (std::size_t i = 0; i < pList->slotCount() && !any; ++i)
      any = !pList->slotAt(i).id().isNull() && !pList->slotAt(i).id().isErased();
    if (any)
      continue;
    left[pStub] = {"SEQEND", L"none of the entities it closes is written"};
    pStub->setFlags(kStubErased, true);
    erased.stubs.push_back(pStub);
  }
  std::vector<KaDbStub*> failed;
  for (KaDbStub* pStub : stubs)
  {
    const KaUInt64 handle = static_cast<KaUInt64>(KaDbObjectId(pStub).getHandle());
    if (const auto at = left.find(pStub); at != left.end())
    {
      leaveOut(at->second.name, handle, at->second.why);
      continue;
    }
    m_record.clear();
    if (encode(pStub, m_record))
    {
      m_records.push_back(kept(handle));
      ++m_written;
      giveBackLargeRooms();
    }
    else
    {
      if (!pStub->isSet(kStubErased))
        failed.push_back(pStub);
    }
  }
  if (!failed.empty())
    dropReferencesToFailed(stubs, std::move(failed), erased.stubs);
  // Not needed past here: given back before the file's sections are made.
  std::vector<KaDbStub*>().swap(stubs);
  decltype(left)().swap(left);

  // The records come in runs in handle order, one a rank: the runs are merged (through room for the smaller of
  // two), not sorted anew. A handle is one object's: no two records tie.
  {
    const auto byHandle = [](const Record& a, const Record& b) { return a.handle < b.handle; };
    std::vector<std::size_t> runs;
    for (std::size_t i = 1; i < m_records.size(); ++i)
      if (m_records[i].handle < m_records[i - 1].handle)
        runs.push_back(i);
    if (runs.size() > 8)
      std::sort(m_records.begin(), m_records.end(), byHandle);
    else
    {
      runs.push_back(m_records.size());
      for (std::size_t k = 0; k + 1 < runs.size(); ++k)
        std::inplace_merge(m_records.begin(), m_records.begin() + static_cast<std::ptrdiff_t>(runs[k]),
                           m_records.begin() + static_cast<std::ptrdiff_t>(runs[k + 1]), byHandle);
    }
  }
  const std::string classes = classesSection();
  if (paged)
  {
    writePaged(header, classes);
    return;
  }
  if (std::vector<KaUInt8> store; KaDwgDataStore::sectionFor(m_pDb, m_version, store, [this](const KaString& t) { warn(t); }))
    throw KaError(eInvalidInput, KaString(L"a data store section in a DWG file without sections")); // cannot happen: 2013 on is paged
  const int nLocators = m_version >= KaDb::kDHL_2000 ? 6 : 5;
  KaDwgFileHeader fileHeader;
  fileHeader.m_version = m_version;
  fileHeader.m_codePage = static_cast<KaUInt16>(filing.codePage());
  fileHeader.m_locators.resize(static_cast<std::size_t>(nLocators));
  const std::size_t headSize = fileHeader.size();

  std::size_t at = headSize;
  const std::size_t headerAt = at;
  at += header.size();
  const std::size_t classesAt = at;
  at += classes.size();
  const std::size_t objectsAt = at;
  KaInt64 objectsEnd = static_cast<KaInt64>(at);
  const std::string map = objectMap(objectsEnd);
  at = static_cast<std::size_t>(objectsEnd);
  const std::size_t mapAt = at;
  at += map.size();

  std::string freeSpace;
  putRl(freeSpace, 0);
  putRl(freeSpace, static_cast<KaUInt32>(m_records.size()));
  putRl(freeSpace, 0);
  putRl(freeSpace, 0);
  putRl(freeSpace, static_cast<KaUInt32>(objectsAt));
  freeSpace.push_back('\4');
  for (KaUInt32 v : {0x32u, 0u, 0x64u, 0u, 0x200u, 0u, 0xFFFFFFFFu, 0u})
    putRl(freeSpace, v);
  const std::size_t freeAt = at;
  at += freeSpace.size();

  std::string templ;
  putRs(templ, 0);
  putRs(templ, static_cast<KaUInt16>(m_pDb->getMEASUREMENT()));
  const std::size_t templAt = at;
  at += templ.size();

  const std::string aux = m_version >= KaDb::kDHL_2000 ? auxHeader() : std::string();
  const std::size_t auxAt = at;
  at += aux.size();

  fileHeader.m_locators[0] = {0, static_cast<KaUInt32>(headerAt), static_cast<KaUInt32>(header.size())};
  fileHeader.m_locators[1] = {1, static_cast<KaUInt32>(classesAt), static_cast<KaUInt32>(classes.size())};
  fileHeader.m_locators[2] = {2, static_cast<KaUInt32>(mapAt), static_cast<KaUInt32>(map.size())};
  fileHeader.m_locators[3] = {3, static_cast<KaUInt32>(freeAt), static_cast<KaUInt32>(freeSpace.size())};
  fileHeader.m_locators[4] = {4, static_cast<KaUInt32>(templAt), static_cast<KaUInt32>(templ.size())};
  if (nLocators > 5)
    fileHeader.m_locators[5] = {5, static_cast<KaUInt32>(auxAt), static_cast<KaUInt32>(aux.size())};

  // The second header repeats the locators where a reader that lost the first can find them.
  std::string second;
  putMark(second, KaDwgSentinel::kSecondHeaderStart);
  const std::size_t secondAt = at;
  {
    std::string body;
    putRl(body, static_cast<KaUInt32>(secondAt));
    body.append(KaDwgFileHeader::versionText(m_version), 6);
    body.push_back(static_cast<char>(nLocators));
    for (const KaDwgFileHeader::Locator& l : fileHeader.m_locators)
    {
      body.push_back(static_cast<char>(l.number));
      putRl(body, l.offset);
      putRl(body, l.size);
    }
    const std::size_t from = second.size();
    putRl(second, static_cast<KaUInt32>(body.size()));
    second += body;
    putRs(second, KaDwgCrc::compute(KaDwgCrc::kSeed, second.data() + from, second.size() - from));
  }
  putMark(second, KaDwgSentinel::kSecondHeaderEnd);
  at += second.size();

  const std::string image = preview(at);
  fileHeader.m_imageSeeker = static_cast<KaUInt32>(at);
  at += image.size();
  if (at > 0xFFFFFFFFull)
    throw KaError(eInvalidInput, KaString(L"the drawing is larger than a DWG file of R13 to 2000 can hold"));

  const std::string head = fileHeader.write();
  auto put = [&](const std::string& s) {
    if (!s.empty())
      m_pStream->putBytes(s.data(), static_cast<KaUInt32>(s.size()));
  };
  put(head);
  put(header);
  put(classes);
  // Records that lie end to end in the store (most of them) go out in one put.
  const char* pRun = nullptr;
  std::size_t runSize = 0;
  const auto putRun = [&] {
    if (runSize)
      m_pStream->putBytes(pRun, static_cast<KaUInt32>(runSize));
  };
  for (const Record& r : m_records)
  {
    const std::size_t n = sizeOf(r);
    if (runSize && r.p == pRun + runSize && runSize + n <= kLargestRun)
    {
      runSize += n;
      continue;
    }
    putRun();
    pRun = r.p;
    runSize = n;
  }
  putRun();
  put(map);
  put(freeSpace);
  put(templ);
  put(aux);
  put(second);
  put(image);
}
