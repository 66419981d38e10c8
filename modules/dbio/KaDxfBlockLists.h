#ifndef KA_DXF_BLOCK_LISTS_H
#define KA_DXF_BLOCK_LISTS_H

#include "KaDbObjectId.h"

#include <string>
#include <unordered_map>
#include <vector>

class KaDbDatabase;
class KaDbStub;
class KaDbSymbolTableRecord;
class KaDxfDrawingData;

// What the BLOCKS and ENTITIES sections of a file give the block records once the whole file is read:
// each block's name from its BLOCK (a record whose name differs takes it), its BLOCK and ENDBLK, and its
// entities in file order.
class KaDxfBlockLists
{
public:
  // The name a BLOCK of the file gives its owner (R13 form and later).
  void noteBlockName(KaUInt64 ownerHandle, std::string name);
  // Before the records join their table: the name of the record's BLOCK, when it is another one.
  void repairName(KaDbSymbolTableRecord* pRecord, KaDb::DwgVersion version) const;
  // An object the read placed, at its place in the file. 12 bytes: one for each object of a large drawing.
#pragma pack(push, 4)
  struct Placed
  {
    KaDbStub* pStub;
    KaUInt32 ordinal;
  };
#pragma pack(pop)
  // After the load: every entity whose owner is a block record joins its list, in file order; an entity
  // given twice joins once. The read's objects are its candidates (no other has a place in the file); the
  // list is emptied.
  static void link(KaDbDatabase* pDb, const KaDxfDrawingData* pData, KaDb::DwgVersion version,
                   std::vector<Placed>& placed);

private:
  static void adoptUnowned(KaDbDatabase* pDb, const KaDxfDrawingData* pData, const std::vector<Placed>& placed);
  // A VERTEX, ATTRIB or SEQEND without an owner group belongs to the complex entity before it in the file.
  static void adoptSequences(const KaDxfDrawingData* pData, const std::vector<Placed>& placed);
  // The read's inserts are the candidates for a missing SEQEND (the list is emptied).
  static void completeMarkers(KaDbDatabase* pDb, KaDb::DwgVersion version, std::vector<KaDbStub*>& candidates);

  std::unordered_map<KaUInt64, std::string> m_blockNames;
};

#endif
