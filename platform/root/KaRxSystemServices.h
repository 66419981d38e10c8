#ifndef KA_RX_SYSTEM_SERVICES_H
#define KA_RX_SYSTEM_SERVICES_H

#include "KaResult.h"
#include "KaRxObject.h"
#include "KaSmartPtr.h"
#include "KaString.h"

#include <cstdarg>

class KaRxModule;
class KaStreamBuf;

// Arguments of createFile.
namespace Zev
{
enum FileAccessMode : KaUInt32
{
  kFileRead = 0x80000000u,
  kFileWrite = 0x40000000u,
  kFileLargeBuffer = 0x20000000u,   // 8 MiB of C library buffer instead of 512 KiB
  kFileDeleteOnClose = 0x10000000u, // the file is removed when the stream is destroyed
};
enum FileShareMode : KaUInt32
{
  kShareDenyReadWrite = 0x10,
  kShareDenyNo = 0x40,
};
enum FileCreationDisposition : KaUInt32
{
  kCreateNew = 1,
  kCreateAlways = 2,
  kOpenExisting = 3,
  kOpenAlways = 4,
  kTruncateExisting = 5,
};
} // namespace Zev

// What the host program supplies to the run-time: message texts, files, environment.
// The host's object lives for the whole run; counting does nothing on it.
class KA_EXPORT KaRxSystemServices : public KaRxObject
{
public:
  void addRef() override {}
  void release() override {}

  // A stream over the file; the caller holds the only reference. The bare run-time has no file
  // streams and gives null: the host program supplies them.
  virtual KaSmartPtr<KaStreamBuf> createFile(const KaString& path, KaUInt32 accessMode, KaUInt32 shareMode,
                                             KaUInt32 creationDisposition);
  // Whether the path is there with the asked read/write permission.
  virtual bool accessFile(const KaString& path, int accessMode);
  // File times are not kept: -1.
  virtual KaInt64 getFileCTime(const KaString& path);
  virtual KaInt64 getFileMTime(const KaString& path);
  // Size in bytes, -1 when the file cannot be examined.
  virtual KaInt64 getFileSize(const KaString& path);

  // Text of a result code or message id, formatted over the arguments when given.
  virtual KaString formatMessage(unsigned int code, va_list* pArgs = nullptr);
  KaString formatMsg(unsigned int code, ...);
  // Identifier of the code page the program runs with.
  virtual int systemCodePage() const;
  virtual KaString createGuid();

  // Loads a module by its bare name from the module folder; a name with a folder part is refused
  // (null), so a name read from a drawing never reaches the linker. Silent: no warning on failure.
  virtual KaRxModule* loadModule(const KaString& moduleName, bool silent);

  // Warnings of the run-time; the bare services drop them.
  virtual void warning(const KaString& text);
  virtual void warning(const char* group, const KaString& text);

  // 26 when the variable is not set (the value is left alone).
  virtual KaResult getEnvVar(const KaString& name, KaString& value);
  // 469 when the environment refuses it.
  virtual KaResult setEnvVar(const KaString& name, const KaString& value);

  static KaRxClass* desc() { return g_pDesc; }
  static KaRxClass* g_pDesc;
  KaRxClass* isA() const override { return g_pDesc; }
};

#endif
