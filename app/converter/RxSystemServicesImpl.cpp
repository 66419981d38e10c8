/*
 * Opens file streams, tests file access, formats messages from a fixed table and recognises
 * compound documents. A request for a stream or for file access goes to the base class first, and
 * the code here adds its own file streams and a directory test. Message texts are found by using
 * the code as an index into the table, so table order and codes must stay in step.
 */
#include "RxSystemServicesImpl.h"
#include "KaStreamBuf.h"

#include <cstring>
#include "KaRdFileBuf.h"
#include "KaRxObjectImpl.h"
#include "KaWrFileBuf.h"

#include <cstdlib>
#include <ctime>
#include <sys/stat.h>

namespace
{
// The texts of the message table by number; a row's number is its position (checked in KaResult.cpp).
const wchar_t* const kCatalogue[] = {
#define KA_MESSAGE(number, name, text) text,
#define KA_MESSAGE_TEXT(number, text) text,
#include "KaMessageTable.inc"
};
// A row added to the table without raising the constant stops the build here; otherwise the bound
// in messageText() would no longer match the array.
static_assert(sizeof(kCatalogue) / sizeof(kCatalogue[0]) == RxSystemServicesImpl::kCatalogueSize);

KaString formatOver(const wchar_t* format, va_list* pArgs)
{
  // Formatting uses up a va_list, so it works on a copy and the caller's list stays usable.
  va_list args;
  va_copy(args, *pArgs);
  KaString text;
  text.formatV(format, args);
  va_end(args);
  return text;
}
} // namespace

RxSystemServicesImpl::RxSystemServicesImpl() : m_codePage(KaRxSystemServices::systemCodePage())
{
  std::srand(static_cast<unsigned>(std::time(nullptr)));
}

KaSmartPtr<KaStreamBuf> RxSystemServicesImpl::createFile(const KaString& path, KaUInt32 accessMode,
                                                         KaUInt32 shareMode, KaUInt32 creationDisposition)
{
  KaSmartPtr<KaStreamBuf> pStream = KaRxSystemServices::createFile(path, accessMode, shareMode, creationDisposition);
  if (!pStream.isNull())
    return pStream;
  if (path.isEmpty())
    throw KaError(eNoFileName);
  // Opening for reading and writing leaves the reported code page alone: it is the process's, not
  // the file's.
  if (accessMode & Zev::kFileWrite)
  {
    KaSmartPtr<KaStreamBuf> pWrite = KaRxObjectImpl<KaWrFileBuf, KaStreamBuf>::createObject();
    // open() takes the share mode before the access mode, the reverse of this method's own order.
    static_cast<KaWrFileBuf*>(pWrite.get())->open(path, shareMode, accessMode, creationDisposition);
    return pWrite;
  }
  KaSmartPtr<KaStreamBuf> pRead = KaRxObjectImpl<KaRdFileBuf, KaStreamBuf>::createObject();
  static_cast<KaRdFileBuf*>(pRead.get())->open(path, shareMode, accessMode, creationDisposition);
  return pRead;
}

bool RxSystemServicesImpl::accessFile(const KaString& path, int accessMode)
{
  if (path.left(3) == KaString(L"rx:"))
    return KaRxSystemServices::accessFile(path, accessMode);
  if (!KaRxSystemServices::accessFile(path, accessMode))
    return false;
  struct stat st;
  // stat() follows links, so a link to a directory is refused like the directory itself.
  return ::stat(path.toUtf8().c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

const wchar_t* RxSystemServicesImpl::messageText(unsigned int code)
{
  return code < kCatalogueSize ? kCatalogue[code] : nullptr;
}

KaString RxSystemServicesImpl::formatMessage(unsigned int code, va_list* pArgs)
{
  const wchar_t* pText = messageText(code);
  if (!pText)
    return KaString().format(L"Unknown message (code: %d)", static_cast<int>(code));
  if (!pArgs)
    return KaString(pText);
  return formatOver(pText, pArgs);
}

int RxSystemServicesImpl::systemCodePage() const
{
  return m_codePage;
}

bool IsCompound(KaStreamBuf* pStream)
{
  static const KaUInt8 kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  if (!pStream)
    return false;
  KaUInt8 bytes[8] = {};
  bool found = false;
  // The signature ends at byte 128 + 8 = 136, so a shorter stream is never read and counts as not
  // compound.
  if (pStream->length() >= 136)
  {
    pStream->seek(128, KaDb::kSeekFromStart);
    pStream->getBytes(bytes, 8);
    found = std::memcmp(bytes, kSignature, 8) == 0;
  }
  pStream->seek(0, KaDb::kSeekFromStart);
  return found;
}
