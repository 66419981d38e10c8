#include "KaqXvSaveAsFilters.h"

const KaqXvSaveAsFilters& KaqXvSaveAsFilters::instance()
{
  static const KaqXvSaveAsFilters filters = [] {
    KaqXvSaveAsFilters f;
    f.init();
    return f;
  }();
  return filters;
}

void KaqXvSaveAsFilters::init()
{
  struct Version
  {
    const char* name;
    KaDb::DwgVersion version;
  };
  static const Version kVersions[] = {
      {"2018", KaDb::kDHL_2018}, {"2013", KaDb::kDHL_2013}, {"2010", KaDb::kDHL_2010}, {"2007", KaDb::kDHL_2007},
      {"2004", KaDb::kDHL_2004}, {"2000", KaDb::kDHL_2000}, {"R14", KaDb::kDHL_R14},   {"R13", KaDb::kDHL_R13},
      {"R12", KaDb::kDHL_R12},   {"R10", KaDb::kDHL_R10},   {"R9", KaDb::kDHL_R9},
  };
  m_texts.clear();
  m_versions.clear();
  for (const Version& v : kVersions)
    if (v.version > 15)
      addFilter(QString::fromLatin1(v.name) + " DWG", v.name, v.version, KaDb::kDwg);
  for (const Version& v : kVersions)
    addFilter(QString::fromLatin1(v.name) + " ASCII DXF", v.name, v.version, KaDb::kDxf);
  for (const Version& v : kVersions)
    if (v.version > 12)
      addFilter(QString::fromLatin1(v.name) + " Binary DXF", v.name, v.version, KaDb::kDxb);
}

void KaqXvSaveAsFilters::addFilter(const QString& text, const QString&, KaDb::DwgVersion version, KaDb::SaveType)
{
  m_texts.append(text);
  m_versions.insert(text, version);
}

KaDb::SaveType KaqXvSaveAsFilters::saveTypeOf(const QString& text)
{
  if (text.contains(QStringLiteral("ASCII DXF")))
    return KaDb::kDxf;
  if (text.contains(QStringLiteral("Binary DXF")))
    return KaDb::kDxb;
  return KaDb::kDwg;
}
