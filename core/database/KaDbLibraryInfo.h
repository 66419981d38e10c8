#ifndef KA_DB_LIBRARY_INFO_H
#define KA_DB_LIBRARY_INFO_H

#include "KaString.h"

#include <mutex>

// The version record of the core library: one per process, made on first request.
class KA_EXPORT KaDbLibraryInfo
{
public:
  KaDbLibraryInfo();
  virtual ~KaDbLibraryInfo();
  KaDbLibraryInfo(const KaDbLibraryInfo&) = delete;
  KaDbLibraryInfo& operator=(const KaDbLibraryInfo&) = delete;

  virtual KaString getLibName() const;
  // "26.10": major and minor version, formatted on first request.
  virtual KaString getLibVersion() const;
  virtual KaString getCompanyName() const;
  virtual KaString getCopyright() const;
  virtual KaString getFullVersion() const;

  static constexpr int kMajorVersion = 26;
  static constexpr int kMinorVersion = 10;

private:
  mutable std::once_flag m_versionOnce;
  mutable KaString m_version;
};

// The process's record.
KA_EXPORT KaDbLibraryInfo* kadbGetLibraryInfo();

#endif
