#ifndef KA_DB_BASE_HOST_APP_SERVICES_H
#define KA_DB_BASE_HOST_APP_SERVICES_H

#include "KaDbHostAppProgressMeter.h"
#include "KaResult.h"
#include "KaRxClassList.h"
#include "KaRxObjectPtr.h"
#include "KaString.h"

#include <cstdarg>
#include <type_traits>
#include <vector>

class KaAuditInfo;
class KaBrepBuilder;
class KaGiTextStyle;
class KaTtfDescriptor;

// Host-application services common to every database kind; the database core derives its own.
// Databases are passed as run-time objects here: this library knows no database class.
class KA_EXPORT KaDbBaseHostAppServices : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaDbBaseHostAppServices);

public:
  KaDbBaseHostAppServices();
  ~KaDbBaseHostAppServices() override;
  KaDbBaseHostAppServices(const KaDbBaseHostAppServices&) = delete;
  KaDbBaseHostAppServices& operator=(const KaDbBaseHostAppServices&) = delete;

  // Files and fonts. The base knows no search folders: a name is found only as given.
  virtual KaString findFile(const KaString& fileName, KaRxObject* pDb = nullptr, int hint = 0);
  virtual KaString getAlternateFontName() const;
  virtual KaString getFontMapFileName() const;
  virtual KaString getPreferableFont(const KaString& fontName, int fontType);
  virtual KaString getSubstituteFont(const KaString& fontName, int fontType);
  virtual KaString getSubstituteFontByChar(const KaGiTextStyle& font, wchar_t ch, KaRxObject* pDb);
  // Number of folders added.
  virtual int getSystemFontFolders(std::vector<KaString>& folders);
  virtual void collectFilePathsInDirectory(std::vector<KaString>& paths, const KaString& folder,
                                           const KaString& mask);
  virtual bool ttfFileNameByDescriptor(const KaTtfDescriptor& descriptor, KaString& fileName);

  // Progress. The base hands out its own silent meter; releasing it does nothing.
  virtual KaDbHostAppProgressMeter* newProgressMeter();
  virtual void releaseProgressMeter(KaDbHostAppProgressMeter* pMeter);

  // Who the host is.
  virtual KaString program() = 0;
  virtual KaString product() = 0;
  virtual KaString companyName() = 0;
  virtual int prodcode() = 0;
  virtual KaString releaseMajorMinorString() = 0;
  virtual KaString versionString() = 0;
  virtual int releaseMajorVersion() = 0;
  virtual int releaseMinorVersion() = 0;

  // Message texts: the system services' catalogue.
  virtual KaString getErrorDescription(unsigned int code);
  virtual KaString formatMessage(unsigned int code, va_list* pArgs = nullptr);
  // With printf-style arguments (numbers, wide C strings).
  template <class... Args>
    requires(sizeof...(Args) > 0)
  KaString formatMessage(unsigned int code, Args... args)
  {
    static_assert((std::is_trivially_copyable_v<Args> && ...), "pass C values, e.g. KaString::c_str()");
    return formatMessageArgs(code, args...);
  }

  // Plain-text warnings; the base drops them, a host that shows warnings overrides the first.
  virtual void warning(const char* group, const KaString& text);
  virtual void warning(const KaString& text);

  // Undo. The base has no undo controller and keeps undo data in a memory stream.
  virtual KaRxObjectPtr newUndoController();
  virtual KaRxObjectPtr newUndoStream();

  virtual void auditPrintReport(KaAuditInfo* pAuditInfo, const KaString& line, int printDest);
  virtual KaString fileDialog(int flags, const KaString& title, const KaString& defaultExt,
                              const KaString& defaultFileName, const KaString& filter);

  // The base has no graphics system: no bitmap device.
  virtual KaRxObjectPtr gsBitmapDevice(KaRxObject* pViewObj, KaRxObject* pDb, KaUInt32 flags);

  // Threads: the base runs single-threaded loads; the number of threads is that of the processors.
  virtual int getMtMode() const;
  virtual int numThreads(int mtMode);
  // The base has no modeller: 10.
  virtual KaResult brepBuilder(KaBrepBuilder& builder, int kind);

  // Environment of the process.
  virtual KaString getTempPath();
  virtual KaString getEnv(const KaString& name);
  // Refuses (5) an empty name or one holding '=' or a NUL, and a value holding a NUL.
  virtual void setEnv(const KaString& name, const KaString& value);
  virtual KaString getAppUserName();

private:
  KaString formatMessageArgs(unsigned int code, ...);

  KaDbHostAppProgressMeter m_defaultMeter;
};

#endif
