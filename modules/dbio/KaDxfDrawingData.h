#ifndef KA_DXF_DRAWING_DATA_H
#define KA_DXF_DRAWING_DATA_H

#include "KaDb.h"
#include "KaDxfGroupList.h"
#include "KaRxObject.h"

#include <string>
#include <unordered_map>
#include <vector>

class KaDbDatabase;

// What a DXF file held besides its objects and the values the database keeps: the header items in
// file order (a variable the database holds is written from the database, the rest as read), the
// sections this system does not interpret, and the place of each interpreted object among the
// file's objects. Held by the database for the file module; nothing else reads it.
class KaDxfDrawingData : public KaRxObject
{
public:
  struct HeaderItem
  {
    std::string name; // without the '$'
    KaDxfGroupList groups;
  };
  struct Section
  {
    std::string name;
    KaDxfGroupList groups; // between the name and ENDSEC
  };

  void addRef() override { ++m_refs; }
  void release() override
  {
    if (--m_refs == 0)
      delete this;
  }
  long numRefs() const override { return m_refs; }

  // The data a database holds, or null.
  static KaDxfDrawingData* of(const KaDbDatabase* pDb);
  // Gives the database new data, replacing what it held.
  static KaDxfDrawingData* attachNew(KaDbDatabase* pDb);

  KaDb::DwgVersion fileVersion = KaDb::kDHL_Unknown;
  std::vector<HeaderItem> header;
  std::vector<Section> sections; // THUMBNAILIMAGE, ACDSDATA and sections not known here
  // Why a DWG file's data store (kept as read among the sections) has no ACDSDATA form; empty when it has.
  std::string dataStoreNote;
  // Place in the OBJECTS section of objects read through their own class, by handle.
  std::unordered_map<KaUInt64, KaUInt32> ordinals;
  // The section (BLOCKS, ENTITIES) of entities read through their own class, by ordinal.
  std::unordered_map<KaUInt32, KaUInt8> entitySections;
  // Sections of a paged DWG file kept as read (application information, file dependencies, history).
  struct DwgSection
  {
    std::string name;
    std::vector<KaUInt8> data;
  };
  std::vector<DwgSection> dwgSections;
  KaDb::DwgVersion dwgSectionsVersion = KaDb::kDHL_Unknown;

private:
  long m_refs = 1;
};

#endif
