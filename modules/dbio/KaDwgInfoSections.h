#ifndef KA_DWG_INFO_SECTIONS_H
#define KA_DWG_INFO_SECTIONS_H

#include "KaDb.h"
#include "KaRootExport.h"

#include <string>
#include <vector>

class KaDbDatabase;

// The sections of paged DWG files (2004 on) that tell who saved the drawing and what it needs:
// "AcDb:AppInfo" and "AcDb:AppInfoHistory" (application-information blocks, handed to the database),
// "AcDb:FileDepList" (fonts, external references and images the drawing uses) and "AcDb:RevHistory".
// What a file held is also kept as read with the drawing's file data, to go back into paged DWG files.
class KaDwgInfoSections
{
public:
  static constexpr const char* kNames[] = {"AcDb:AppInfo", "AcDb:AppInfoHistory", "AcDb:FileDepList", "AcDb:RevHistory"};

  // Checks one section read from a file of that version and keeps it; fails with a KaError whose detail
  // says what is wrong (the caller names the section and leaves it out).
  static void read(KaDbDatabase* pDb, KaDb::DwgVersion version, const char* name, const std::vector<KaUInt8>& data);
  // What a file of that version gets, in the order written: this system's application information, then
  // what the drawing's source kept (the file dependency list's texts in the version's form).
  struct Section
  {
    std::string name;
    std::vector<KaUInt8> data;
    bool plain = false; // stored as it is in one page, not compressed (as files store all but the revision history)
  };
  static std::vector<Section> write(KaDbDatabase* pDb, KaDb::DwgVersion version);
  // Names, one line each, what the drawing kept of these sections that the file being saved cannot hold:
  // DXF holds none of them, a DWG file before 2004 has no sections. AppInfo going into a paged DWG file is
  // replaced by this system's record, which says who saved that file.
  static void nameLeftOut(KaDbDatabase* pDb, KaDb::SaveType saveType, KaDb::DwgVersion version);
};

#endif
