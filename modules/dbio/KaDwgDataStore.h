#ifndef KA_DWG_DATA_STORE_H
#define KA_DWG_DATA_STORE_H

#include "KaDxfGroupList.h"
#include "KaRootExport.h"
#include "KaString.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class KaDbDatabase;
class KaDbStub;
class KaRxClass;

// The data store of DWG files of 2013 and later (section "AcDb:AcDsPrototype_1b"): a file head, then
// segments of 64-byte steps, each with its own head (mark, name, index, size). The segment index lists
// where each segment lies; the data index points each record at a head in a data segment (its handle and
// where its bytes lie after the heads) and at its schema; the schema index names the schemas. Modeler
// data (ASM) and the drawing's thumbnail are kept there by handle. Every offset and size is checked
// before use; damage fails with eInvalidInput naming the part.
class KaDwgDataStore
{
public:
  static constexpr const char* kSectionName = "AcDb:AcDsPrototype_1b";

  struct Record
  {
    KaUInt64 handle = 0;
    KaUInt32 schema = 0;
    std::string data;
  };

  void read(const KaUInt8* p, std::size_t n);

  // The store as DXF section ACDSDATA gives it (the groups between the name and ENDSEC). False, with the
  // reason, when a schema is not one whose fields are known here (its DXF form cannot be made faithfully).
  bool toDxf(KaDxfGroupList::Builder& groups, std::string& why) const;

  // The store a DXF file's section ACDSDATA gives (the groups between the name and ENDSEC). False, with the
  // reason, when it is not a store of the schemas known here or does not hold together.
  bool fromDxf(const KaDxfGroupList& groups, std::string& why);

  // The section's bytes: one segment each for the segment index, the data index, the records, the schema
  // index, the schemas and the search index (by handle), as files of 2013 and later lay them out.
  std::vector<KaUInt8> write() const;

  // A DWG file's store taken into the drawing read: kept as read for DWG 2013 and later (section
  // kSectionName of the drawing's file data) and as section ACDSDATA for DXF where its DXF form can be
  // made. What cannot be kept, and every modeler entity whose data the store lacks, is named.
  // pCandidates: the live stubs, in handle order, whose objects are of modeler classes, gathered by a walk of
  // the drawing the caller makes anyway; null: the drawing is walked for them here.
  static void attach(KaDbDatabase* pDb, const std::vector<KaUInt8>& section,
                     const std::function<void(const KaString&)>& warn, const std::vector<KaDbStub*>* pCandidates = nullptr);

  // Whether a class is modeler geometry, asked once a class: a cast and a walk of class names per object were
  // a twentieth of a read.
  class ModelerClasses
  {
  public:
    bool has(const KaRxClass* pClass);

  private:
    std::unordered_map<const KaRxClass*, bool> m_known;
  };

  // The section a DWG file of the target version gets, for 2013 and later: a DWG file's store as read, else
  // the one made of a DXF file's section ACDSDATA (records of modeler data whose entity the drawing no longer
  // has left out, named); false when none is written (what the drawing held and the target cannot is named).
  static bool sectionFor(KaDbDatabase* pDb, int target, std::vector<KaUInt8>& section,
                         const std::function<void(const KaString&)>& warn);

  // Section ACDSDATA for DXF 2013 and later, where modeler entities give their data of another source (the text
  // form of older files, converted): joined to the drawing's own section (pOwn, its groups; null when none).
  // False when none of them does: the own section, if any, is written as it is. Entities whose data cannot
  // join an own section that does not convert back are named.
  static bool dxfSectionFor(KaDbDatabase* pDb, const KaDxfGroupList* pOwn, KaDxfGroupList::Builder& groups,
                            const std::function<void(const KaString&)>& warn);

  // The layouts' previews of a DXF file's section ACDSDATA (the groups between the name and ENDSEC), put
  // where each layout takes its own when the load completes; nothing when the section does not read.
  static void keepDxfPreviews(KaDbDatabase* pDb, const KaDxfGroupList& groups);

  // A record of modeler data for the handle.
  bool hasModelerData(KaUInt64 handle) const;
  const Record* modelerData(KaUInt64 handle) const;

  KaUInt32 m_version = 2;
  KaUInt32 m_unknown = 0; // DXF gives it as group 71
  std::vector<std::string> m_schemas;
  std::vector<Record> m_records;
};

#endif
