/*
 * Wraps a C library file as a byte stream and keeps position and length itself, so isEof, tell and
 * length never ask the file. Opening closes any earlier file, picks the fopen mode from the
 * creation and access bits and measures the file; reads and writes then move m_position, and
 * writes may extend m_length. Written data can sit in the library's buffer, so a write error may
 * surface as late as close.
 */
#include "KaBaseFileBuf.h"
#include "KaError_CantOpenFile.h"
#include "KaError_FileException.h"
#include "KaError_FileWriteError.h"
#include "KaRxSystemServices.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr std::size_t kSmallBuffer = 524288;
constexpr std::size_t kLargeBuffer = 8388608;

// A write that failed, with the system's reason (a full disk says so) after the file's name.
[[noreturn]] void writeFailed(const KaString& name, int error)
{
  KaString detail = name;
  if (error)
    detail += KaString(L": ") + KaString(std::strerror(error));
  throw KaError_FileWriteError(detail);
}

bool exists(const std::string& path)
{
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool isFolder(const std::string& path)
{
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A new file only: fails when anything already stands at the path.
std::FILE* createExclusive(const std::string& path, bool read)
{
  // O_EXCL makes the existence test and the creation one step, so no other process can put a file
  // there in between. fdopen does not truncate, and its mode has to agree with the access of the
  // descriptor.
  const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | (read ? O_RDWR : O_WRONLY) | O_CLOEXEC, 0666);
  if (fd < 0)
    return nullptr;
  std::FILE* pFile = ::fdopen(fd, read ? "w+b" : "wb");
  if (!pFile)
    ::close(fd);
  return pFile;
}
} // namespace

KaBaseFileBuf::KaBaseFileBuf() = default;

KaBaseFileBuf::~KaBaseFileBuf()
{
  try
  {
    KaBaseFileBuf::close();
  }
  catch (const KaError&)
  {
    // A writer that cares closes before releasing and sees the failure there.
  }
  // Done after closing; close alone leaves the file in place, since the path is kept until the
  // object goes.
  if (!m_deleteOnDestroy.empty())
    std::remove(m_deleteOnDestroy.c_str());
}

void KaBaseFileBuf::open(const KaString& path, KaUInt32 shareMode, KaUInt32 accessMode, KaUInt32 creation)
{
  close();
  if (path.isEmpty())
    throw KaError(eNoFileName);
  const std::string narrow = path.toUtf8();
  const bool read = accessMode & Zev::kFileRead;
  const bool write = accessMode & Zev::kFileWrite;
  // On Linux fopen can open a folder for reading, so folders are refused before it is tried.
  if (isFolder(narrow))
    throw KaError_CantOpenFile(path);

  const char* pMode = nullptr;
  std::FILE* pFile = nullptr;
  const char* pCreate = read ? "w+b" : "wb";
  // Mode r+b needs write permission on the file, even for a read-only request whose share mode is
  // not kShareDenyNo.
  const char* pExisting = (write || shareMode != Zev::kShareDenyNo) ? "r+b" : "rb";
  switch (creation)
  {
  case Zev::kCreateNew:
    pFile = createExclusive(narrow, read);
    if (!pFile)
      throw KaError_CantOpenFile(path);
    break;
  case Zev::kCreateAlways:
    pMode = pCreate;
    break;
  case Zev::kOpenExisting:
    pMode = pExisting;
    break;
  case Zev::kOpenAlways:
    // What is there is opened as it is; only a missing file is created.
    pMode = exists(narrow) ? pExisting : pCreate;
    break;
  case Zev::kTruncateExisting:
    // The w modes would create a missing file, so its presence is checked first.
    if (::access(narrow.c_str(), R_OK | W_OK) != 0 || !write)
      throw KaError_CantOpenFile(path);
    pMode = pCreate;
    break;
  default:
    throw KaError(eNotApplicable);
  }
  if (!pFile)
    pFile = std::fopen(narrow.c_str(), pMode);
  if (!pFile)
    throw KaError_CantOpenFile(path);
  // The buffer has to be set before any other operation on the file, and the seek that measures
  // the length is already one.
  std::setvbuf(pFile, nullptr, _IOFBF, (accessMode & Zev::kFileLargeBuffer) ? kLargeBuffer : kSmallBuffer);
  if (accessMode & Zev::kFileDeleteOnClose)
    m_deleteOnDestroy = narrow;

  m_pFile = pFile;
  m_accessMode = accessMode;
  m_fileName = path;
  ::fseeko(m_pFile, 0, SEEK_END);
  m_length = ::ftello(m_pFile);
  ::fseeko(m_pFile, 0, SEEK_SET);
  m_position = 0;
  m_lastRead = false;
}

void KaBaseFileBuf::close()
{
  // Kept aside because the fields are reset before the flush: the stream counts as closed even
  // when this method throws.
  const KaString name = m_fileName;
  const bool wrote = m_accessMode & Zev::kFileWrite;
  m_length = -1;
  m_position = -1;
  m_fileName.empty();
  m_accessMode = 0;
  if (!m_pFile)
    return;
  errno = 0;
  bool failed = std::fflush(m_pFile) != 0;
  const int flushError = errno;
  // fclose stands first in the condition so that it runs even after a failed flush; the other way
  // round, the || would skip it and leak the file. The flush error is saved beforehand because
  // fclose may overwrite errno.
  failed = std::fclose(m_pFile) != 0 || failed;
  const int error = flushError ? flushError : errno;
  m_pFile = nullptr;
  // Data that never reached the file is a failed write, not a quiet loss.
  if (failed && wrote)
    writeFailed(name, error);
}

bool KaBaseFileBuf::isEof()
{
  return m_position >= m_length;
}

KaUInt64 KaBaseFileBuf::tell()
{
  return static_cast<KaUInt64>(m_position);
}

KaUInt64 KaBaseFileBuf::length()
{
  return static_cast<KaUInt64>(m_length);
}

void KaBaseFileBuf::truncate()
{
  if (!m_pFile || std::fflush(m_pFile) != 0 || ::ftruncate(::fileno(m_pFile), m_position) != 0)
    throw KaError_FileException(eFileInternalErr, m_fileName);
  m_length = m_position;
}

void KaBaseFileBuf::rewind()
{
  seek(0, KaDb::kSeekFromStart);
}

KaUInt64 KaBaseFileBuf::seek(KaInt64 offset, KaDb::FilerSeekType seekType)
{
  // With length 100 and position 40, -41 from the current position is refused, while -100 from the
  // end lands on 0. Targets past the end are allowed and leave m_length alone until something is
  // written there.
  if (!m_pFile || (seekType == KaDb::kSeekFromStart && offset < 0) ||
      (seekType == KaDb::kSeekFromCurrent && offset < -m_position) ||
      (seekType == KaDb::kSeekFromEnd && offset < -m_length))
    throw KaError_FileException(eFileInternalErr, m_fileName);
  KaInt64 target = m_position;
  if (seekType == KaDb::kSeekFromStart)
    target = offset;
  else if (seekType == KaDb::kSeekFromCurrent)
    target = m_position + offset;
  else if (seekType == KaDb::kSeekFromEnd)
    target = m_length + offset;
  // A positioning the system refuses is not thrown: the position becomes -1, which the caller sees
  // as the largest unsigned value.
  m_position = ::fseeko(m_pFile, target, SEEK_SET) == 0 ? target : -1;
  return static_cast<KaUInt64>(m_position);
}

KaUInt8 KaBaseFileBuf::getByte()
{
  const int c = m_pFile ? std::fgetc(m_pFile) : EOF;
  if (c == EOF)
    throw KaError_FileException(eEndOfFile, m_fileName);
  ++m_position;
  m_lastRead = true;
  return static_cast<KaUInt8>(c);
}

void KaBaseFileBuf::getBytes(void* pBuffer, KaUInt32 nBytes)
{
  if (nBytes == 0)
    return;
  if (!m_pFile)
    throw KaError_FileException(eEndOfFile, m_fileName);
  const std::size_t n = std::fread(pBuffer, 1, nBytes, m_pFile);
  m_lastRead = true;
  if (n < nBytes)
  {
    // The position stays where the read began.
    ::fseeko(m_pFile, m_position, SEEK_SET);
    throw KaError_FileException(eEndOfFile, m_fileName);
  }
  m_position += nBytes;
}

void KaBaseFileBuf::flushBeforeWrite()
{
  if (!m_pFile)
    throw KaError_FileWriteError(m_fileName);
  // The C library needs a positioning call between a read and a write.
  if (m_lastRead)
  {
    std::fflush(m_pFile);
    ::fseeko(m_pFile, m_position, SEEK_SET);
    m_lastRead = false;
  }
}

void KaBaseFileBuf::putByte(KaUInt8 value)
{
  flushBeforeWrite();
  if (std::fputc(value, m_pFile) == EOF)
    writeFailed(m_fileName, errno);
  if (++m_position > m_length)
    m_length = m_position;
}

void KaBaseFileBuf::putBytes(const void* pBuffer, KaUInt32 nBytes)
{
  if (nBytes == 0)
    return;
  flushBeforeWrite();
  if (std::fwrite(pBuffer, 1, nBytes, m_pFile) != nBytes)
    writeFailed(m_fileName, errno);
  m_position += nBytes;
  // With length 10, four bytes written at position 8 bring both to 12; written at position 2 they
  // end at 6 and the length stays 10.
  if (m_position > m_length)
    m_length = m_position;
}
