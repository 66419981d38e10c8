/*
 * Collects the schemas and records of the data section in one walk over its groups, then gives
 * each fitting record's bytes to the object its handle names. Matching waits until the walk is
 * over, so a record may stand before the schema it refers to.
 */
#include "KaDxfAsmDataHandOver.h"

#include "KaDbDatabase.h"
#include "KaDbHandle.h"
#include "KaDbModelerAsmData.h"
#include "KaDbObjectId.h"
#include "KaDbStub.h"

#include <cstdlib>
#include <map>
#include <string>

void KaDxfAsmDataHandOver::give(KaDbDatabase* pDb, const KaDxfGroupList& acdsdata)
{
  // Top-level schemas and records begin at a group 0; the records inside a schema at a group 101.
  std::map<KaInt64, std::string> schemas;
  struct Record
  {
    // -1 marks a schema index not read yet; it matches no schema, as only indexes from 0 up are
    // kept.
    KaInt64 schema = -1;
    KaUInt64 handle = 0;
    std::string data;
  };
  std::vector<Record> records;
  enum
  {
    kNone,
    kSchema,
    kRecord
  } in = kNone;
  KaInt64 schemaIndex = -1;
  KaDxfGroupList::Cursor cursor(acdsdata);
  KaDxfGroupList::Group g;
  while (cursor.next(g))
  {
    if (g.code == 0)
    {
      in = g.text == "ACDSSCHEMA" ? kSchema : g.text == "ACDSRECORD" ? kRecord : kNone;
      // Forgets the previous schema's index, so that a name cannot be filed under it.
      schemaIndex = -1;
      if (in == kRecord)
        records.emplace_back();
      continue;
    }
    if (g.code == 101)
    {
      in = kNone;
      continue;
    }
    if (in == kSchema)
    {
      // The index must come before the name; emplace keeps the first name given for an index.
      if (g.code == 90)
        schemaIndex = g.integer;
      else if (g.code == 1 && schemaIndex >= 0)
        schemas.emplace(schemaIndex, std::string(g.text));
    }
    else if (in == kRecord)
    {
      Record& r = records.back();
      // Only the first group 90 is the schema index; later ones in the record are passed over.
      if (g.code == 90 && r.schema < 0)
        r.schema = g.integer;
      else if (g.code == 320)
        r.handle = std::strtoull(std::string(g.text).c_str(), nullptr, 16);
      else if (g.code == 310)
        r.data.append(g.text);
    }
  }
  for (const Record& r : records)
  {
    const auto it = schemas.find(r.schema);
    if (it == schemas.end() || it->second != "AcDb3DSolid_ASM_Data" || r.handle == 0 || r.data.empty())
      continue;
    const KaDbObjectId id = pDb->getKaDbObjectId(KaDbHandle(r.handle), false);
    if (id.isNull())
      continue;
    // A record for an object that is not a modeler entity is left as it is: the section keeps it.
    if (auto* pAsm = dynamic_cast<KaDbModelerAsmData*>(id->getObject().get()))
      pAsm->setAsmDataFromFile(reinterpret_cast<const KaUInt8*>(r.data.data()), r.data.size());
  }
}
