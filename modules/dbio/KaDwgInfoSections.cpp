#include "KaDwgInfoSections.h"
#include "KaDbAppInfo.h"
#include "KaDbAppInfoDataStructure.h"
#include "KaDbAppInfoFiling.h"
#include "KaDbAppInfoHistoryDataStructure.h"
#include "KaDbDatabase.h"
#include "KaDbDwgVersionNames.h"
#include "KaDbHostAppServices.h"
#include "KaDbDatabaseFiling.h"
#include "KaDxfCodePage.h"
#include "KaDxfDrawingData.h"
#include "KaError.h"
#include "KaMemoryStreamImpl.h"
#include "KaRxObjectImpl.h"
#include "KaStreamBuf.h"

#include <cstring>

namespace
{
KaSmartPtr<KaStreamBuf> streamOf(const std::vector<KaUInt8>& data)
{
  KaSmartPtr<KaStreamBuf> p = KaRxObjectImpl<KaMemoryStreamImpl<KaStreamBuf>, KaStreamBuf>::createObject(4096);
  if (!data.empty())
    p->putBytes(data.data(), static_cast<KaUInt32>(data.size()));
  p->seek(0, KaDb::kSeekFromStart);
  return p;
}

// Walks the file dependency list (feature names, then the files, each with its texts and numbers),
// checking every count, and gives it with its texts in the form wanted. Its texts are a 32-bit byte count
// and the bytes: the code page's until 2004, 16-bit units from 2007.
std::vector<KaUInt8> fileDependencies(const std::vector<KaUInt8>& d, bool wideFrom, bool wideTo, KaDxfCodePage* pCodePage)
{
  std::vector<KaUInt8> out;
  std::size_t at = 0;
  auto need = [&](std::size_t n, const wchar_t* what) {
    if (n > d.size() - at)
      throw KaError(eDwgNeedsRecovery, KaString().format(L"%ls at byte %u runs past its end", what, static_cast<unsigned>(at)));
  };
  auto put = [&](KaUInt32 v, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i)
      out.push_back(static_cast<KaUInt8>(v >> (8 * i)));
  };
  auto word = [&](const wchar_t* what) {
    need(4, what);
    const KaUInt32 v = d[at] | (KaUInt32(d[at + 1]) << 8) | (KaUInt32(d[at + 2]) << 16) | (KaUInt32(d[at + 3]) << 24);
    at += 4;
    return v;
  };
  auto copy = [&](std::size_t n) {
    out.insert(out.end(), d.begin() + static_cast<std::ptrdiff_t>(at), d.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  };
  auto text = [&] {
    const KaUInt32 n = word(L"a text's size");
    need(n, L"a text");
    if (wideFrom == wideTo)
    {
      put(n, 4);
      copy(n);
      return;
    }
    std::string utf8;
    if (wideFrom)
    {
      std::wstring w;
      for (std::size_t i = 0; i + 1 < n; i += 2)
        w.push_back(static_cast<wchar_t>(d[at + i] | (d[at + i + 1] << 8)));
      KaDxfCodePage::fromKaString(KaString(w.c_str()), utf8);
      std::string bytes;
      pCodePage->fromUtf8(utf8, bytes);
      put(static_cast<KaUInt32>(bytes.size()), 4);
      out.insert(out.end(), bytes.begin(), bytes.end());
    }
    else
    {
      pCodePage->toUtf8(std::string(reinterpret_cast<const char*>(d.data() + at), n), utf8);
      const KaString s = KaDxfCodePage::toKaString(utf8);
      put(static_cast<KaUInt32>(2 * s.getLength()), 4);
      for (int i = 0; i < s.getLength(); ++i)
        put(static_cast<KaUInt32>(s[i]) > 0xFFFF ? 0xFFFD : static_cast<KaUInt32>(s[i]), 2);
    }
    at += n;
  };
  const KaUInt32 features = word(L"the count of features");
  put(features, 4);
  for (KaUInt32 i = 0; i < features; ++i)
    text();
  const KaUInt32 files = word(L"the count of files");
  put(files, 4);
  for (KaUInt32 i = 0; i < files; ++i)
  {
    for (int k = 0; k < 4; ++k)
      text();
    need(4 + 4 + 4 + 2 + 4, L"a file's numbers");
    const KaUInt32 feature = word(L"a file's feature");
    if (feature >= features)
      throw KaError(eDwgNeedsRecovery, KaString().format(L"file %u names feature %u of %u", i, feature, features));
    put(feature, 4);
    copy(4 + 4 + 2 + 4);
  }
  return out;
}

std::vector<KaUInt8> bytesOf(KaStreamBuf* p)
{
  std::vector<KaUInt8> out(static_cast<std::size_t>(p->length()));
  p->seek(0, KaDb::kSeekFromStart);
  if (!out.empty())
    p->getBytes(out.data(), static_cast<KaUInt32>(out.size()));
  return out;
}
} // namespace

void KaDwgInfoSections::read(KaDbDatabase* pDb, KaDb::DwgVersion version, const char* name, const std::vector<KaUInt8>& data)
{
  KaSmartPtr<KaStreamBuf> pStream = streamOf(data);
  // The blocks' texts are 16-bit units in every version.
  if (!std::strcmp(name, kNames[0]))
  {
    KaSharedPtr<KaDbAppInfoDataStructure> p(new KaDbAppInfoDataStructure);
    p->read(pStream.get());
    kadbSetAppInfo(pDb, p);
  }
  else if (!std::strcmp(name, kNames[1]))
  {
    KaSharedPtr<KaDbAppInfoHistoryDataStructure> p(new KaDbAppInfoHistoryDataStructure);
    p->read(pStream.get());
    kadbSetAppInfoHistory(pDb, p);
  }
  else if (!std::strcmp(name, kNames[2]))
    fileDependencies(data, false, false, nullptr);
  KaDxfDrawingData* pData = KaDxfDrawingData::of(pDb);
  if (!pData)
    pData = KaDxfDrawingData::attachNew(pDb);
  pData->dwgSectionsVersion = version;
  pData->dwgSections.push_back({name, data});
}

std::vector<KaDwgInfoSections::Section> KaDwgInfoSections::write(KaDbDatabase* pDb, KaDb::DwgVersion version)
{
  std::vector<Section> out;
  const auto add = [&out](const std::string& name, std::vector<KaUInt8> data) {
    out.push_back({name, std::move(data), name != kNames[3]});
  };
  KaSmartPtr<KaStreamBuf> pStream = streamOf({});
  KaDbAppInfo(pDb->appServices()).write(pStream.get());
  add(kNames[0], bytesOf(pStream.get()));
  const KaDxfDrawingData* pData = KaDxfDrawingData::of(pDb);
  if (!pData)
    return out;
  // The file dependency list's texts change their form at 2007; the rest reads alike in every version.
  const bool wideFrom = pData->dwgSectionsVersion >= KaDb::kDHL_2007;
  const bool wideTo = version >= KaDb::kDHL_2007;
  for (const KaDxfDrawingData::DwgSection& s : pData->dwgSections)
  {
    if (s.name == kNames[0])
      continue; // this system's record replaces the one that saved the source
    if (s.name == kNames[2] && wideFrom != wideTo)
    {
      KaDxfCodePage codePage;
      codePage.setCodePage(static_cast<int>(KaDbDatabaseFiling(pDb).codePage()));
      add(s.name, fileDependencies(s.data, wideFrom, wideTo, &codePage));
      continue;
    }
    add(s.name, s.data);
  }
  return out;
}

void KaDwgInfoSections::nameLeftOut(KaDbDatabase* pDb, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  const bool dwg = saveType == KaDb::kDwg;
  if (dwg && version >= KaDb::kDHL_2004)
    return;
  const KaDxfDrawingData* pData = KaDxfDrawingData::of(pDb);
  KaDbHostAppServices* pHost = pDb->appServices();
  if (!pData || !pHost)
    return;
  const KaString target = KaString(dwg ? L"DWG " : L"DXF ") + KaDb::DwgVersionToStr(version);
  for (const KaDxfDrawingData::DwgSection& s : pData->dwgSections)
    if (s.name != kNames[0] || s.data != write(pDb, version).front().data) // this system's own record tells nothing
      pHost->warning(L"Section " + KaDxfCodePage::toKaString(s.name) + L": left out, " + target + L" cannot hold it");
}
