/*
 * Supplies what a host gets when it overrides nothing. Font, dialog, device and warning services
 * give empty or fixed answers, while file lookup and message texts go to the system services when
 * there are any. The environment, temporary folder and user name are read from the process and the
 * POSIX user database. Several methods call their virtual siblings, so one override can change
 * more than one service.
 */
#include "KaDbBaseHostAppServices.h"
#include "KaMemoryStreamImpl.h"
#include "KaRxObjectImpl.h"
#include "KaStreamBuf.h"
#include "KaError.h"
#include "KaRxInit.h"

#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// setenv and getenv are not safe against each other; our own calls at least take turns.
std::mutex s_envMutex;

constexpr int kReadAccess = static_cast<int>(0x80000000u);

bool isAcceptableEnvName(const KaString& name)
{
  // An '=' would end the name inside an environment entry, and a NUL would cut the C string short,
  // so that another variable would be addressed.
  return !name.isEmpty() && name.find(L'=') < 0 && name.str().find(L'\0') == std::wstring::npos;
}
} // namespace

KaDbBaseHostAppServices::KaDbBaseHostAppServices() = default;
KaDbBaseHostAppServices::~KaDbBaseHostAppServices() = default;

KaString KaDbBaseHostAppServices::findFile(const KaString& fileName, KaRxObject*, int)
{
  KaRxSystemServices* pSystem = karxSystemServices();
  if (pSystem && pSystem->accessFile(fileName, kReadAccess))
    return fileName;
  return KaString();
}

KaString KaDbBaseHostAppServices::getAlternateFontName() const
{
  return KaString();
}

KaString KaDbBaseHostAppServices::getFontMapFileName() const
{
  return KaString();
}

KaString KaDbBaseHostAppServices::getPreferableFont(const KaString&, int)
{
  return KaString();
}

KaString KaDbBaseHostAppServices::getSubstituteFont(const KaString&, int)
{
  return KaString();
}

KaString KaDbBaseHostAppServices::getSubstituteFontByChar(const KaGiTextStyle&, wchar_t, KaRxObject*)
{
  return KaString();
}

int KaDbBaseHostAppServices::getSystemFontFolders(std::vector<KaString>&)
{
  return 0;
}

void KaDbBaseHostAppServices::collectFilePathsInDirectory(std::vector<KaString>&, const KaString&, const KaString&)
{
}

bool KaDbBaseHostAppServices::ttfFileNameByDescriptor(const KaTtfDescriptor&, KaString&)
{
  return false;
}

KaDbHostAppProgressMeter* KaDbBaseHostAppServices::newProgressMeter()
{
  // Every caller shares this one meter, which belongs to the service and must not be deleted or
  // used after it.
  return &m_defaultMeter;
}

void KaDbBaseHostAppServices::releaseProgressMeter(KaDbHostAppProgressMeter*)
{
}

KaString KaDbBaseHostAppServices::getErrorDescription(unsigned int code)
{
  // Goes through the virtual formatMessage, so a host that overrides that changes this text too.
  return formatMessage(code);
}

KaString KaDbBaseHostAppServices::formatMessage(unsigned int code, va_list* pArgs)
{
  if (KaRxSystemServices* pSystem = karxSystemServices())
    return pSystem->formatMessage(code, pArgs);
  return KaString().format(L"Error %u", code);
}

KaString KaDbBaseHostAppServices::formatMessageArgs(unsigned int code, ...)
{
  va_list args;
  va_start(args, code);
  // The destructor runs va_end even when formatMessage throws.
  struct End
  {
    va_list& a;
    ~End() { va_end(a); }
  } end{args};
  // Passing a va_list pointer picks the virtual overload; the template, which loses to an equally
  // good non-template, would call back into this method without end.
  return formatMessage(code, &args);
}

void KaDbBaseHostAppServices::warning(const char*, const KaString&)
{
}

void KaDbBaseHostAppServices::warning(const KaString& text)
{
  // The group is null on this path, so overrides of the two-argument form must accept null.
  warning(nullptr, text);
}

KaRxObjectPtr KaDbBaseHostAppServices::newUndoController()
{
  return KaRxObjectPtr();
}

KaRxObjectPtr KaDbBaseHostAppServices::newUndoStream()
{
  // Undo data stays in memory: it holds in-process addresses and is never written to a file.
  return KaRxObjectImpl<KaMemoryStreamImpl<KaStreamBuf>>::createObject().get();
}

void KaDbBaseHostAppServices::auditPrintReport(KaAuditInfo*, const KaString&, int)
{
}

KaString KaDbBaseHostAppServices::fileDialog(int, const KaString&, const KaString&, const KaString&, const KaString&)
{
  return KaString(L"*unsupported*");
}

KaRxObjectPtr KaDbBaseHostAppServices::gsBitmapDevice(KaRxObject*, KaRxObject*, KaUInt32)
{
  return KaRxObjectPtr();
}

int KaDbBaseHostAppServices::getMtMode() const
{
  return 0;
}

int KaDbBaseHostAppServices::numThreads(int)
{
  const unsigned n = std::thread::hardware_concurrency();
  // The standard library answers 0 when it cannot tell the number of processors; callers still get
  // at least one thread.
  return n == 0 ? 1 : static_cast<int>(n);
}

KaResult KaDbBaseHostAppServices::brepBuilder(KaBrepBuilder&, int)
{
  return eNoInterface;
}

KaString KaDbBaseHostAppServices::getTempPath()
{
  KaString path = getEnv(L"TMPDIR");
  // Only an absolute folder is taken; anything else would land files relative to the current folder.
  if (path.isEmpty() || path[0] != L'/')
    path = L"/tmp";
  // The path cannot be empty here, so the index is valid. The closing slash lets a file name be
  // appended directly: "/var/tmp" becomes "/var/tmp/".
  if (path[path.getLength() - 1] != L'/')
    path += L'/';
  return path;
}

KaString KaDbBaseHostAppServices::getEnv(const KaString& name)
{
  if (!isAcceptableEnvName(name))
    return KaString();
  std::lock_guard<std::mutex> lock(s_envMutex);
  const char* value = std::getenv(name.toUtf8().c_str());
  // The result is built before the lock is released, because a later setenv may change the text
  // getenv points to.
  return value ? KaString(value) : KaString();
}

void KaDbBaseHostAppServices::setEnv(const KaString& name, const KaString& value)
{
  if (!isAcceptableEnvName(name) || value.str().find(L'\0') != std::wstring::npos)
    throw KaError(eInvalidInput, KaString(L"environment variable"));
  std::lock_guard<std::mutex> lock(s_envMutex);
  // The last argument, 1, replaces a value that is already set.
  if (::setenv(name.toUtf8().c_str(), value.toUtf8().c_str(), 1) != 0)
    throw KaError(eInvalidInput, name);
}

KaString KaDbBaseHostAppServices::getAppUserName()
{
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it has no size to suggest; that, 0 and sizes from 65536 up fall back to
  // 4096 bytes.
  std::vector<char> buffer(size > 0 && size < 65536 ? static_cast<std::size_t>(size) : 4096);
  passwd entry{};
  passwd* pResult = nullptr;
  // getpwuid_r also returns 0 when the user has no entry, leaving pResult null, so both are
  // tested. The name points into buffer and must be converted before that goes.
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &pResult) == 0 && pResult && pResult->pw_name)
    return KaString(pResult->pw_name);
  return KaString();
}
