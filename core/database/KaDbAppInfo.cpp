/*
 * Composes the record that names the saving application and serializes it as bytes. The
 * constructor fills in the texts, taking product and company from the host services or the library
 * record. write() gathers all fields in a local buffer through the put helpers, which append
 * little-endian values, and hands that buffer to the stream in one call.
 */
#include "KaDbAppInfo.h"
#include "KaDbBaseHostAppServices.h"
#include "KaDbLibraryInfo.h"
#include "KaError.h"
#include "KaStreamBuf.h"

#include <vector>

namespace
{
// Characters beyond the basic plane become surrogate pairs; the terminator is added.
std::vector<KaUInt16> utf16Units(const KaString& text)
{
  std::vector<KaUInt16> units;
  units.reserve(static_cast<std::size_t>(text.getLength()) + 1);
  for (wchar_t ch : text.str())
  {
    const KaUInt32 cp = static_cast<KaUInt32>(ch);
    // Where wchar_t has 16 bits, this branch is not taken and existing surrogate units pass
    // through unchanged. Otherwise U+1F600 leaves 0xF600 after the subtraction, which gives 0xD83D
    // and 0xDC00 + 0x200 = 0xDE00. Values above 0x10FFFF become the replacement character 0xFFFD.
    if (cp > 0xFFFF && cp <= 0x10FFFF)
    {
      units.push_back(static_cast<KaUInt16>(0xD800 + ((cp - 0x10000) >> 10)));
      units.push_back(static_cast<KaUInt16>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    }
    else
      units.push_back(static_cast<KaUInt16>(cp > 0xFFFF ? 0xFFFD : cp));
  }
  units.push_back(0);
  // The count is stored in 16 bits and includes the terminator, so at most 65534 units of text
  // fit. This check is what keeps the narrowing cast in putString() from losing bits.
  if (units.size() > 0xFFFF)
    throw KaError(eInvalidInput, KaString(L"application-information text too long"));
  return units;
}

void putUInt32(std::vector<KaUInt8>& out, KaUInt32 value)
{
  // Lowest byte first, whatever the machine's own byte order: 3 becomes 03 00 00 00.
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<KaUInt8>(value >> (8 * i)));
}

void putString(std::vector<KaUInt8>& out, const KaString& text)
{
  const std::vector<KaUInt16> units = utf16Units(text);
  const KaUInt16 count = static_cast<KaUInt16>(units.size());
  out.push_back(static_cast<KaUInt8>(count & 0xFF));
  out.push_back(static_cast<KaUInt8>(count >> 8));
  for (KaUInt16 unit : units)
  {
    out.push_back(static_cast<KaUInt8>(unit & 0xFF));
    out.push_back(static_cast<KaUInt8>(unit >> 8));
  }
}

void putGuid(std::vector<KaUInt8>& out, const KaGUID& guid)
{
  out.insert(out.end(), guid.bytes().begin(), guid.bytes().end());
}
} // namespace

KaDbAppInfo::KaDbAppInfo(KaDbBaseHostAppServices* pHostApp) : m_listName(L"AppInfoDataList")
{
  m_version.format(L"%ls %d.%d.%d.%d", L"Varnel(R)", kVersion[0], kVersion[1], kVersion[2], kVersion[3]);
  m_comment = KaString(L"This file was last saved by an application of Zev Software or one licensed from it.");
  KaString product;
  KaString company;
  if (pHostApp)
  {
    product = pHostApp->product();
    company = pHostApp->companyName();
  }
  else
  {
    KaDbLibraryInfo* pInfo = kadbGetLibraryInfo();
    product = pInfo->getLibName();
    company = pInfo->getCompanyName();
  }
  // The four version numbers are split in two: build_version takes the last two, giving 0.0, and
  // registry_version the first two, giving 26.10.
  m_productInformation.format(L"<ProductInformation name =\"%ls\" CompanyName = \"%ls\" build_version=\"%d.%d\" "
                              L"registry_version=\"%d.%d\" install_id_string=\"%ls\" registry_localeID=\"%d\"/>",
                              product.c_str(), company.c_str(), kVersion[2], kVersion[3], kVersion[0], kVersion[1],
                              L"Zev", 1033);
}

void KaDbAppInfo::write(KaStreamBuf* pStream) const
{
  if (!pStream)
    throw KaError(eNullObjectPointer);
  // Built whole first, so a text that does not fit leaves the stream untouched.
  std::vector<KaUInt8> out;
  putUInt32(out, m_listHeader);
  putString(out, m_listName);
  putUInt32(out, m_recordCount);
  putGuid(out, m_versionGuid);
  putString(out, m_version);
  putGuid(out, m_commentGuid);
  putString(out, m_comment);
  putGuid(out, m_productGuid);
  putString(out, m_productInformation);
  pStream->putBytes(out.data(), static_cast<KaUInt32>(out.size()));
}
