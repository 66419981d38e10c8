/*
 * Supplies the answers the run-time uses when the host program overrides nothing. File checks,
 * file size and environment variables go to the C library and the system, while file streams, file
 * times, the code page and warnings have fixed or empty results. Both message calls and both
 * warning calls end in one virtual method each, so overriding that one serves the pair.
 */
#include "KaRxSystemServices.h"
#include "KaAlloc.h"
#include "KaRxDynamicLinker.h"

#include <cstdlib>
#include <cstring>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

KaRxClass* KaRxSystemServices::g_pDesc = nullptr;

KaSmartPtr<KaStreamBuf> KaRxSystemServices::createFile(const KaString&, KaUInt32, KaUInt32, KaUInt32)
{
  return nullptr;
}

bool KaRxSystemServices::accessFile(const KaString& path, int accessMode)
{
  int mode = F_OK;
  // kFileRead is the top bit, which makes accessMode negative as an int, so it is tested in the
  // unsigned type of the flags. With neither flag set, only existence is checked.
  if (static_cast<KaUInt32>(accessMode) & Zev::kFileRead)
    mode |= R_OK;
  if (static_cast<KaUInt32>(accessMode) & Zev::kFileWrite)
    mode |= W_OK;
  return !path.isEmpty() && ::access(path.toUtf8().c_str(), mode) == 0;
}

KaInt64 KaRxSystemServices::getFileCTime(const KaString&)
{
  return -1;
}

KaInt64 KaRxSystemServices::getFileMTime(const KaString&)
{
  return -1;
}

KaInt64 KaRxSystemServices::getFileSize(const KaString& path)
{
  struct stat st;
  if (path.isEmpty() || ::stat(path.toUtf8().c_str(), &st) != 0)
    return -1;
  return static_cast<KaInt64>(st.st_size);
}

KaString KaRxSystemServices::formatMessage(unsigned int code, va_list*)
{
  // The program supplies the catalogue; the bare run-time only knows the number.
  return KaString().format(L"Error %u", code);
}

KaString KaRxSystemServices::formatMsg(unsigned int code, ...)
{
  va_list args;
  va_start(args, code);
  // formatMessage is virtual and may read the arguments, so va_end has to wait until it returns.
  KaString text = formatMessage(code, &args);
  va_end(args);
  return text;
}

int KaRxSystemServices::systemCodePage() const
{
  return 0;
}

KaString KaRxSystemServices::createGuid()
{
  std::random_device rd;
  // The distribution runs on unsigned because the standard does not admit character types; 0 to
  // 255 still fits the cast below.
  std::uniform_int_distribution<unsigned> byte(0, 255);
  unsigned char b[16];
  for (auto& x : b)
    x = static_cast<unsigned char>(byte(rd));
  // The low four bits stay random here and the low six in b[8]: 0xAB becomes 0x4B, and 0xFF in
  // b[8] becomes 0xBF.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40); // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80); // variant 1
  return KaString().format(L"{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0], b[1], b[2],
                           b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
}

KaRxModule* KaRxSystemServices::loadModule(const KaString& moduleName, bool silent)
{
  // An empty base name means the name is refused, and returning here keeps it from karxLoadApp.
  if (karxModuleBaseName(moduleName).isEmpty())
  {
    if (!silent)
      warning(KaString(L"Module name refused: ") + moduleName);
    return nullptr;
  }
  KaRxModule* pModule = karxLoadApp(moduleName);
  if (!pModule && !silent)
    warning(KaString(L"Module not loaded: ") + karxLastLoadError());
  return pModule;
}

void KaRxSystemServices::warning(const KaString& text)
{
  warning(nullptr, text);
}

void KaRxSystemServices::warning(const char*, const KaString&) {}

KaResult KaRxSystemServices::getEnvVar(const KaString& name, KaString& value)
{
  const char* pValue = std::getenv(name.toUtf8().c_str());
  if (!pValue)
    return eKeyNotFound;
  // The value gets storage of its own, since a later environment call may change the buffer getenv
  // points to.
  value = KaString(kaUtf8ToWide(pValue));
  return eOk;
}

KaResult KaRxSystemServices::setEnvVar(const KaString& name, const KaString& value)
{
  // putenv keeps the buffer as part of the environment, so it is never freed.
  const std::string text = (name + L"=" + value).toUtf8();
  // An equals sign in the name would move the split: name "A=B" with value "C" would set A to
  // "B=C".
  if (name.isEmpty() || name.find(L'=') >= 0)
    return eCannotSetEnvVar;
  char* pBuffer = static_cast<char*>(karxAlloc(text.size() + 1));
  if (!pBuffer)
    return eOutOfMemory;
  std::memcpy(pBuffer, text.c_str(), text.size() + 1);
  return ::putenv(pBuffer) == 0 ? eOk : eCannotSetEnvVar;
}
