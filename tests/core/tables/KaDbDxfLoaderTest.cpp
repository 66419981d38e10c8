/*
 * Checks how work is put off while a DXF file loads and how records already read are found by
 * name. Resolvers are kept in the loader, singly or under a shared key, and run together at the
 * end; without a loader on the filer they run at once. During the load, names are looked up in the
 * table set as read, either by its own search or by the exact bytes of the name. Running the
 * resolvers ends the load and clears both the shared keys and these lookups. The last test follows
 * a linetype resolver that finds no linetype and leaves the name on the layer.
 */
#include "KaDbDxfLoader.h"
#include "KaDbLayerTableRecordImpl.h"
#include "KaDbLinetypeDxfLoadResolver.h"
#include "KaLayerFixture.h"
#include "KaMemoryDxfFiler.h"
#include "KaRxObjectImpl.h"

namespace
{
class DxfLoader : public KaLayerTest
{
};

// Counts its runs, so a test can tell a resolver that was kept from one that ran, or ran twice.
class CountingResolver : public KaDbDxfLoadResolver
{
public:
  void resolve() override { ++runs; }
  int runs = 0;
};
} // namespace

TEST_F(DxfLoader, WithoutAControllerAResolverRunsAtOnceWithItsFiler)
{
  KaSmartPtr<CountingResolver> p = KaRxObjectImpl<CountingResolver>::createObject();
  KaMemoryDxfFiler dxf;
  // This filer was given no loader, so there is nowhere to keep the resolver: it runs before the
  // call returns.
  KaDbDxfLoader::addResolver(p.get(), &dxf);
  EXPECT_EQ(p->runs, 1);
  EXPECT_EQ(p->filer(), &dxf);
}

TEST_F(DxfLoader, KeptResolversRunOnceInOrder)
{
  KaDbDxfLoader loader;
  KaSmartPtr<CountingResolver> p = KaRxObjectImpl<CountingResolver>::createObject();
  loader.keepResolver(p.get());
  // keepResolver does not look for duplicates. The same object kept twice is two entries, and each
  // runs once, hence two runs below.
  loader.keepResolver(p.get());
  EXPECT_EQ(p->runs, 0);
  loader.runResolvers();
  EXPECT_EQ(p->runs, 2);
  EXPECT_EQ(loader.numResolvers(), 0u);
}

TEST_F(DxfLoader, ASharedResolverIsKeptOnceInOrderAndItsKeyForgottenWhenRun)
{
  KaDbDxfLoader loader;
  KaSmartPtr<CountingResolver> pFirst = KaRxObjectImpl<CountingResolver>::createObject();
  KaSmartPtr<CountingResolver> pShared = KaRxObjectImpl<CountingResolver>::createObject();
  loader.keepResolver(pFirst.get());
  EXPECT_EQ(loader.sharedResolver(L"LAYER\nA"), nullptr);
  loader.keepSharedResolver(L"LAYER\nA", pShared.get());
  EXPECT_EQ(loader.sharedResolver(L"LAYER\nA"), pShared.get());
  // Keys are compared exactly, so a difference in case is a different key.
  EXPECT_EQ(loader.sharedResolver(L"LAYER\na"), nullptr);
  // Shared and plain resolvers are counted together.
  EXPECT_EQ(loader.numResolvers(), 2u);
  loader.runResolvers();
  EXPECT_EQ(pFirst->runs, 1);
  EXPECT_EQ(pShared->runs, 1);
  // The key must go with the run, or a later request would be handed a resolver that has already
  // done its work.
  EXPECT_EQ(loader.sharedResolver(L"LAYER\nA"), nullptr);
}

TEST_F(DxfLoader, RecordsReadAreFoundByTheTablesSearchUntilTheResolversRun)
{
  KaDbDxfLoader loader;
  EXPECT_TRUE(loader.recordRead(KaDbDxfLoader::kLayersRead, KaString(L"A")).isNull());
  KaDbLayerTablePtr pTable = KaDbLayerTable::cast(m_pDb->getLayerTableId().safeOpenObject(KaDb::kForRead).get());
  loader.setTableRead(KaDbDxfLoader::kLayersRead, pTable.get());
  // Repeats and changes of case come in turn, so an answer remembered from one name must still
  // agree with the table's own search for the next. B is in no record and gives null from both.
  const KaString names[] = {L"A", L"a", L"A", L"B", L"", L"0"};
  for (const KaString& name : names)
    EXPECT_EQ(loader.recordRead(KaDbDxfLoader::kLayersRead, name), name.isEmpty() ? KaDbObjectId() : pTable->getAt(name))
        << name.c_str();
  EXPECT_EQ(loader.recordRead(KaDbDxfLoader::kLayersRead, KaString(L"a")), m_pLayer->objectId());
  // Each kind of table is separate: setting the layers does not answer for text styles or
  // linetypes.
  EXPECT_TRUE(loader.recordRead(KaDbDxfLoader::kTextStylesRead, KaString(L"A")).isNull());
  EXPECT_TRUE(loader.recordRead(KaDbDxfLoader::kLinetypesRead, KaString(L"A")).isNull());
  loader.runResolvers();
  EXPECT_TRUE(loader.recordRead(KaDbDxfLoader::kLayersRead, KaString(L"A")).isNull());
}

TEST_F(DxfLoader, ANameKeptAsBytesGivesWhatItsSearchFoundWhileTheTableIsRead)
{
  KaDbDxfLoader loader;
  KaDbObjectId id;
  // No table read: nothing is kept.
  loader.keepRecordRead(KaDbDxfLoader::kLayersRead, "A", m_pLayer->objectId());
  EXPECT_FALSE(loader.recordReadAsBytes(KaDbDxfLoader::kLayersRead, "A", id));
  KaDbLayerTablePtr pTable = KaDbLayerTable::cast(m_pDb->getLayerTableId().safeOpenObject(KaDb::kForRead).get());
  loader.setTableRead(KaDbDxfLoader::kLayersRead, pTable.get());
  struct Case
  {
    // B is kept with a null id: the call then returns true with a null result, which differs from
    // false, where nothing was kept and a search is still due. The third name has bytes outside
    // ASCII.
    const char* bytes;
    KaDbObjectId kept;
  } const cases[] = {{"A", m_pLayer->objectId()}, {"B", KaDbObjectId()}, {"\xC3\xA4", m_pLayer->objectId()}};
  for (const Case& c : cases)
  {
    EXPECT_FALSE(loader.recordReadAsBytes(KaDbDxfLoader::kLayersRead, c.bytes, id)) << c.bytes;
    loader.keepRecordRead(KaDbDxfLoader::kLayersRead, c.bytes, c.kept);
    id = m_pDb->getLayerTableId(); // overwritten by what is kept
    EXPECT_TRUE(loader.recordReadAsBytes(KaDbDxfLoader::kLayersRead, c.bytes, id)) << c.bytes;
    EXPECT_EQ(id, c.kept) << c.bytes;
  }
  // Bytes, not characters: a name of other case or with a blank more is another name.
  EXPECT_FALSE(loader.recordReadAsBytes(KaDbDxfLoader::kLayersRead, "a", id));
  EXPECT_FALSE(loader.recordReadAsBytes(KaDbDxfLoader::kLayersRead, "A ", id));
  EXPECT_FALSE(loader.recordReadAsBytes(KaDbDxfLoader::kTextStylesRead, "A", id));
  // An empty name is not kept, even with a valid id.
  loader.keepRecordRead(KaDbDxfLoader::kLayersRead, "", m_pLayer->objectId());
  EXPECT_FALSE(loader.recordReadAsBytes(KaDbDxfLoader::kLayersRead, "", id));
  // A table read anew (or the end of the load) forgets them.
  loader.setTableRead(KaDbDxfLoader::kLayersRead, pTable.get());
  EXPECT_FALSE(loader.recordReadAsBytes(KaDbDxfLoader::kLayersRead, "A", id));
  // Kept again so that the check after the run shows the run forgetting it, not the table set
  // anew.
  loader.keepRecordRead(KaDbDxfLoader::kLayersRead, "A", m_pLayer->objectId());
  loader.runResolvers();
  EXPECT_FALSE(loader.recordReadAsBytes(KaDbDxfLoader::kLayersRead, "A", id));
}

TEST_F(DxfLoader, LinetypeResolverSkipsAnErasedLayerAndKeepsACarriedName)
{
  m_pLayer->erase();
  // Resolving for an erased layer does nothing and raises no error; the layer is brought back
  // below.
  KaDbLinetypeDxfLoadResolver::createObject(m_pLayer->objectId(), KaString(L"DASHED"))->resolve();
  EXPECT_TRUE(KaDbLayerTableRecordImpl::getImpl(m_pLayer.get())->m_carriedLinetypeName.isEmpty());
  m_pLayer->erase(false);
  m_pLayer->downgradeOpen();
  m_pLayer.release();
  // This drawing has no linetype table of the core: the name is kept to be written back as read.
  KaDbLayerTableRecordPtr pB = addLayer(L"B");
  const KaDbObjectId id = pB->objectId();
  // The resolver is given only the id and reaches the layer through it, so the layer is closed
  // first and opened again afterwards to look at the result.
  pB.release();
  KaDbLinetypeDxfLoadResolver::createObject(id, KaString(L"DASHED"))->resolve();
  pB = KaDbLayerTableRecord::cast(id.safeOpenObject(KaDb::kForRead).get());
  EXPECT_EQ(KaDbLayerTableRecordImpl::getImpl(pB.get())->m_carriedLinetypeName, KaString(L"DASHED"));
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  pB->dxfOutFields(&dxf);
  bool written = false;
  // Group 6 is the layer's linetype name in DXF. It must be the carried name although the drawing
  // has no such linetype.
  for (const auto& g : dxf.groups)
    written = written || (g.code == 6 && g.text == L"DASHED");
  EXPECT_TRUE(written);
}
