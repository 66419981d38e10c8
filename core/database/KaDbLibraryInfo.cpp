#include "KaDbLibraryInfo.h"

KaDbLibraryInfo::KaDbLibraryInfo() = default;
KaDbLibraryInfo::~KaDbLibraryInfo() = default;

KaString KaDbLibraryInfo::getLibName() const
{
  return KaString(L"Zev SDK");
}

KaString KaDbLibraryInfo::getLibVersion() const
{
  // Concurrent first callers wait here until the string is complete; the minor version takes two
  // digits, so 5 would print as "26.05".
  std::call_once(m_versionOnce, [this] { m_version.format(L"%d.%2.2d", kMajorVersion, kMinorVersion); });
  return m_version;
}

KaString KaDbLibraryInfo::getCompanyName() const
{
  return KaString(L"Zev Software");
}

KaString KaDbLibraryInfo::getCopyright() const
{
  return KaString(L"Copyright (C) Zev Software");
}

KaString KaDbLibraryInfo::getFullVersion() const
{
  return KaString(L"Zev SDK 26.10.0.0");
}

KaDbLibraryInfo* kadbGetLibraryInfo()
{
  static KaDbLibraryInfo s_info;
  return &s_info;
}
