#ifndef KA_DB_TEXT_STYLE_FILE_DEPENDENCY_H
#define KA_DB_TEXT_STYLE_FILE_DEPENDENCY_H

#include "KaDbFileDependency.h"

class KaDbTextStyleTableRecord;

namespace KaDb
{
// A font or big-font file of a text style ("Acad:Text").
class KA_EXPORT TextStyleFileDependency : public FileDependency
{
public:
  TextStyleFileDependency() : FileDependency(KaString(L"Acad:Text")) {}

  // The TrueType file the host maps the typeface to (the descriptor's own name when it maps none), else
  // the font file by the shape-file rule.
  static KaString getFontName(const KaDbTextStyleTableRecord* pStyle, KaDbDatabase* pDb);
  static KaString getBigFontName(const KaDbTextStyleTableRecord* pStyle);
  // ".shx" added unless the name is empty or has a '.' fourth from its end.
  static KaString shapeFileName(const KaString& name);
};
} // namespace KaDb

#endif
