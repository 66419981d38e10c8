#ifndef KA_DB_CLASS_SECTION_H
#define KA_DB_CLASS_SECTION_H

#include "KaDb.h"
#include "KaRootExport.h"

class KaDbDwgFiler;
class KaDbFilerController;

// The class section of a DWG file: the drawing's class list, one record per class with its number
// (500 + position), names, proxy flags, item class id and, after version 23, its object count and
// version. The file module frames the section (sentinel, size, checksum) and positions the filer.
class KA_EXPORT KaDbClassSection
{
public:
  // Writes the class list of the filer's database (122 without one).
  static void dwgOutClassesData(KaDbDwgFiler* pFiler);
  // Reads records up to the end position (or the header's highest number) and hands each to the
  // controller's addClass. Numbers must rise and stay within 500..32767: anything else is a damaged
  // file (169), refused before it can place a class at a wrong number.
  static void dwgInClassesData(KaDbFilerController* pController, KaDbDwgFiler* pFiler, KaUInt64 endPosition);
};

#endif
