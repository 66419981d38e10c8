#ifndef KA_XREF_TEST_DRAWINGS_H
#define KA_XREF_TEST_DRAWINGS_H

#include "KaDbBlockReference.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDictionary.h"
#include "KaDbHostAppServices.h"
#include "KaDbSymbolTable.h"
#include "KaDbSymbolTableRecord.h"
#include "KaError.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Host services whose reading of a file answers the drawing a test made for that file name, and which keep
// the warnings they are given (without the program's message catalogue a warning reads as its number).
class KaXrefTestHost : public KaDbHostAppServices
{
public:
  KaHatchPatternManager* patternManager() override { return nullptr; }
  KaDbKey* key() override { return nullptr; }
  using KaDbHostAppServices::warning;
  void warning(const char*, const KaString& text) override { lines.push_back(text); }
  KaSmartPtr<KaDbDatabase> readFile(const KaString& path, bool, bool, int, const KaString&) override
  {
    const std::string name = std::filesystem::path(kaWideToUtf8(path.c_str())).filename().string();
    auto it = drawings.find(name);
    if (it == drawings.end())
      throw KaError(eFileNotFound, path);
    it->second->setFilename(path);
    return it->second;
  }
  std::map<std::string, KaDbDatabasePtr> drawings;
  std::vector<KaString> lines;
};

// The small drawings of the reference tests are made of these.
namespace xreftest
{
inline KaSmartPtr<KaDbSymbolTable> table(const KaDbObjectId& id)
{
  return KaSmartPtr<KaDbSymbolTable>(KaDbSymbolTable::cast(id.safeOpenObject(KaDb::kForWrite).get()));
}

inline KaDbObjectId addRecord(const KaDbObjectId& tableId, KaSmartPtr<KaDbSymbolTableRecord> pRecord,
                              const wchar_t* name)
{
  pRecord->setName(KaString(name));
  return table(tableId)->add(pRecord.get());
}

inline KaDbObjectId addBlock(KaDbDatabase* pDb, const wchar_t* name)
{
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
  return addRecord(pDb->getBlockTableId(), KaSmartPtr<KaDbSymbolTableRecord>(pBlock.get()), name);
}

// On the layer given, or the owner's drawing's current one when it is null.
inline KaDbObjectId addInsert(const KaDbObjectId& ownerId, const KaDbObjectId& blockId,
                              const KaDbObjectId& layerId = KaDbObjectId())
{
  KaDbBlockTableRecordPtr pOwner = KaDbBlockTableRecord::cast(ownerId.safeOpenObject(KaDb::kForWrite).get());
  KaSmartPtr<KaDbBlockReference> pInsert = KaDbBlockReference::createObject();
  const KaDbObjectId id = pOwner->appendKaDbEntity(pInsert.get());
  pInsert->setBlockTableRecord(blockId);
  if (!layerId.isNull())
    pInsert->setLayer(layerId);
  return id;
}
// Tables, the named-objects dictionary and the two space blocks: all a reference's drawing needs in these tests.
inline KaDbDatabasePtr newDrawing(KaDbHostAppServices& host)
{
  KaDbDatabasePtr pDb = host.createDatabase(false);
  kadbCreateStandardTables(pDb.get());
  KaDbDatabaseFiling(pDb.get()).namedObjectsDictionaryId() = pDb->addKaDbObject(KaDbDictionary::createObject());
  addBlock(pDb.get(), L"*Model_Space");
  addBlock(pDb.get(), L"*Paper_Space");
  return pDb;
}
} // namespace xreftest

#endif
