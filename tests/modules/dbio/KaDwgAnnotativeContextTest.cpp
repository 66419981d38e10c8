// Annotative entities of the kinds the entity module gives context data through files: written to DXF
// and DWG and read back, each keeps its annotative state and its data of the current scale (reached
// through the context extension once read), nothing named.

#include "KaDwgTestCore.h"

#include "KaDbAnnotativeObjectPE.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbEntitiesModule.h"
#include "KaDbEntity.h"
#include "KaDbObjectContextPE.h"
#include "KaRxClass.h"
#include "KaRxDictionary.h"
#include "KaRxInit.h"

#include <map>
#include <string>

namespace
{
// Entity class -> the data class it gets.
const std::pair<const wchar_t*, const char*> kKinds[] = {
    {L"AcDbRotatedDimension", "AcDbAlignedDimensionObjectContextData"},
    {L"AcDbRadialDimension", "AcDbRadialDimensionObjectContextData"},
    {L"AcDbFcf", "AcDbFcfObjectContextData"},
    {L"AcDbText", "AcDbTextObjectContextData"},
};

// Walks model space and maps the class name of each annotative entity to the class name of its
// context data for the default scale. An entity lacking either protocol extension, or no longer
// annotative, gets no entry, so a lost state shows as a missing key. The key is the class, so of
// two entities of one class the later would overwrite the earlier; the test adds one of each kind.
std::map<std::string, std::string> annotativeKinds(KaDbDatabase* pDb)
{
  std::map<std::string, std::string> found;
  KaDbBlockTableRecordPtr pSpace = KaDbBlockTableRecord::cast(pDb->getModelSpaceId().openObject(KaDb::kForRead).get());
  if (pSpace.isNull())
    return found;
  for (KaDbObjectIteratorPtr it = pSpace->newIterator(); !it->done(); it->step())
  {
    KaDbEntityPtr pEntity = KaDbEntity::cast(it->entity().get());
    KaDbAnnotativeObjectPE* pX = pEntity.isNull() ? nullptr : KaDbAnnotativeObjectPE::of(pEntity.get());
    KaDbObjectContextPE* pContexts = pEntity.isNull() ? nullptr : KaDbObjectContextPE::of(pEntity.get());
    // The null checks must stay ahead of annotative(), which is called through pX.
    if (!pX || !pContexts || !pX->annotative(pEntity.get()))
      continue;
    const KaDbObjectContextDataPtr pData =
        pContexts->getDefaultContextData(pEntity.get(), KaString(L"ACDB_ANNOTATIONSCALES"));
    // "none" keeps an entity that lost only its data apart from one that lost its annotative
    // state: a wrong value against a missing key.
    found[pEntity->isA()->name().toUtf8()] = pData.isNull() ? std::string("none") : pData->isA()->name().toUtf8();
  }
  return found;
}
} // namespace

class AnnotativeContextFiles : public KaDwgTestCore
{
};

TEST_F(AnnotativeContextFiles, EveryKindKeepsItsDataThroughDxfAndDwg)
{
  try
  {
    // Creating the entities needs the module, so a failed load skips the test instead of failing
    // it.
    KaDbEntitiesModule::load();
  }
  catch (const KaError&)
  {
    GTEST_SKIP() << "no entity module beside the tests";
  }
  KaDbDatabasePtr pDb = newDatabase(true);
  std::map<std::string, std::string> expected;
  {
    // The scope releases the write pointer to model space before annotativeKinds opens the same
    // record for read.
    KaDbBlockTableRecordPtr pSpace =
        KaDbBlockTableRecord::cast(pDb->getModelSpaceId().openObject(KaDb::kForWrite).get());
    ASSERT_FALSE(pSpace.isNull());
    for (const auto& [entityClass, dataClass] : kKinds)
    {
      const KaRxObjectPtr pEntry = karxClassDictionary()->getAt(KaString(entityClass));
      // The cast checks nothing by itself; a class that is not registered comes through as null
      // and stops at the assertion below.
      KaRxClass* pClass = static_cast<KaRxClass*>(pEntry.get());
      ASSERT_NE(pClass, nullptr) << KaString(entityClass).toUtf8();
      KaDbEntityPtr pEntity = KaDbEntity::cast(pClass->create().get());
      ASSERT_FALSE(pEntity.isNull());
      pEntity->setDatabaseDefaults(pDb.get());
      pSpace->appendKaDbEntity(pEntity.get());
      KaDbAnnotativeObjectPE* pX = KaDbAnnotativeObjectPE::of(pEntity.get());
      ASSERT_NE(pX, nullptr);
      ASSERT_EQ(pX->setAnnotative(pEntity.get(), true), eOk) << KaString(entityClass).toUtf8();
      // Keyed by the name the entity itself reports, the same source annotativeKinds uses, so the
      // two maps can be compared directly.
      expected[pEntity->isA()->name().toUtf8()] = dataClass;
    }
  }
  // A baseline before any filing: once it holds, a mismatch in the loop below comes from writing
  // or reading.
  ASSERT_EQ(annotativeKinds(pDb.get()), expected);
  const struct
  {
    KaDb::SaveType type;
    KaDb::DwgVersion version;
  } forms[] = {{KaDb::kDxf, KaDb::kDHL_2018}, {KaDb::kDxf, KaDb::kDHL_2010}, {KaDb::kDwg, KaDb::kDHL_2018},
               {KaDb::kDwg, KaDb::kDHL_2007}, {KaDb::kDwg, KaDb::kDHL_2000}};
  // Each form is written from the same pDb, not from the drawing read back before, so a loss in
  // one form does not carry into the next.
  for (const auto& form : forms)
  {
    // Cleared each round, so the lines checked below come from this form's write and read alone.
    m_host.warnings.clear();
    const std::string bytes = writeBytes(pDb.get(), form.type, form.version);
    KaDbDatabasePtr pBack = readBytes(bytes);
    EXPECT_EQ(annotativeKinds(pBack.get()), expected) << form.type << " " << form.version;
    // Header variables a version lacks may be named; nothing of the entities or their data.
    for (const KaString& line : m_host.warnings)
      EXPECT_TRUE(line.left(1) == KaString(L"$")) << line.toUtf8();
  }
}
