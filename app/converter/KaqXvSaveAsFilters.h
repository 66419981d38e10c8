#ifndef KAQ_XV_SAVE_AS_FILTERS_H
#define KAQ_XV_SAVE_AS_FILTERS_H

#include "KaDb.h"

#include <QMap>
#include <QString>
#include <QStringList>

// The output choices of the program: a file version with a file type, newest first within DWG,
// ASCII DXF and binary DXF. Their positions are what the settings store keeps.
class KaqXvSaveAsFilters
{
public:
  // The one list of the process, filled on first use.
  static const KaqXvSaveAsFilters& instance();

  void init();
  void addFilter(const QString& text, const QString& versionName, KaDb::DwgVersion version, KaDb::SaveType saveType);

  const QStringList& texts() const { return m_texts; }
  const QMap<QString, KaDb::DwgVersion>& versions() const { return m_versions; }
  // 0 for a text that is no choice.
  KaDb::DwgVersion version(const QString& text) const { return m_versions.value(text, KaDb::kDHL_Unknown); }
  // The save type a choice text stands for: "ASCII DXF", then "Binary DXF", else DWG.
  static KaDb::SaveType saveTypeOf(const QString& text);

private:
  QStringList m_texts;
  QMap<QString, KaDb::DwgVersion> m_versions;
};

#endif
