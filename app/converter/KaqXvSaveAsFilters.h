#ifndef KAQ_XV_SAVE_AS_FILTERS_H
#define KAQ_XV_SAVE_AS_FILTERS_H

#include "KaDb.h"

#include <map>
#include <string>
#include <vector>

// The output choices of the program: a file version with a file type, newest first within DWG,
// ASCII DXF and binary DXF. Their positions are what the settings store keeps. Held as standard strings,
// so that a command line checks its choice without Qt; the window makes its list items from them.
class KaqXvSaveAsFilters
{
public:
  // The one list of the process, filled on first use.
  static const KaqXvSaveAsFilters& instance();

  void init();
  void addFilter(const std::string& text, const std::string& versionName, KaDb::DwgVersion version,
                 KaDb::SaveType saveType);

  const std::vector<std::string>& texts() const { return m_texts; }
  const std::map<std::string, KaDb::DwgVersion>& versions() const { return m_versions; }
  bool contains(const std::string& text) const { return m_versions.count(text) > 0; }
  // 0 for a text that is no choice.
  KaDb::DwgVersion version(const std::string& text) const;
  // The save type a choice text stands for: "ASCII DXF", then "Binary DXF", else DWG.
  static KaDb::SaveType saveTypeOf(const std::string& text);

private:
  std::vector<std::string> m_texts;
  std::map<std::string, KaDb::DwgVersion> m_versions;
};

#endif
