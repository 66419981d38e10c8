/*
 * Builds the list of output choices, each a text such as "2018 ASCII DXF", and tells which file
 * version and save type a text stands for. The filling goes through one version table three times,
 * so the texts come out grouped by file type. The version is looked up in a map, while the save
 * type is read back from the wording of the text.
 */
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
  // The limits compare enum values: a version at or below 15 gets no DWG choice, but it still gets
  // ASCII DXF.
  for (const Version& v : kVersions)
    if (v.version > 15)
      addFilter(std::string(v.name) + " DWG", v.name, v.version, KaDb::kDwg);
  for (const Version& v : kVersions)
    addFilter(std::string(v.name) + " ASCII DXF", v.name, v.version, KaDb::kDxf);
  for (const Version& v : kVersions)
    if (v.version > 12)
      addFilter(std::string(v.name) + " Binary DXF", v.name, v.version, KaDb::kDxb);
}

void KaqXvSaveAsFilters::addFilter(const std::string& text, const std::string&, KaDb::DwgVersion version,
                                   KaDb::SaveType)
{
  m_texts.push_back(text);
  m_versions[text] = version;
}

KaDb::DwgVersion KaqXvSaveAsFilters::version(const std::string& text) const
{
  const auto found = m_versions.find(text);
  return found == m_versions.end() ? KaDb::kDHL_Unknown : found->second;
}

KaDb::SaveType KaqXvSaveAsFilters::saveTypeOf(const std::string& text)
{
  if (text.find("ASCII DXF") != std::string::npos)
    return KaDb::kDxf;
  if (text.find("Binary DXF") != std::string::npos)
    return KaDb::kDxb;
  return KaDb::kDwg;
}
