// Copying xrecords that hold references: within a drawing and into another, each reference ends up naming
// the copy of what was copied with it, the same object when it stays in the same drawing, and nothing when
// the object it named is left behind in another drawing.
#include "KaCoreFixture.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDictionary.h"
#include "KaDbHostAppServices.h"
#include "KaDbIdMappingImpl.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbRegAppTableRecord.h"
#include "KaDbSymbolTable.h"
#include "KaDbXrecord.h"
#include "KaResBuf.h"
#include "KaStaticRxObject.h"

#include <vector>

namespace
{
// Host services for both drawings; the two overrides return null, so the tests here run with no
// hatch pattern manager and no key.
class CloneHost : public KaDbHostAppServices
{
public:
  KaHatchPatternManager* patternManager() override { return nullptr; }
  KaDbKey* key() override { return nullptr; }
};

// One reference group of a record. The same shape feeds chain() and comes back from
// referencesOf(), so what was written and what was read compare index by index.
struct Item
{
  // A group code from 330 to 369: 330 is a soft pointer, 340 a hard pointer, 350 a soft owner and
  // 360 a hard owner.
  int code;
  KaDbObjectId id; // in the drawing the record lives in
};

// Opens the table for writing. Callers use the result as a temporary, so their hold on the table
// ends with the statement.
KaSmartPtr<KaDbSymbolTable> table(const KaDbObjectId& id)
{
  return KaSmartPtr<KaDbSymbolTable>(KaDbSymbolTable::cast(id.safeOpenObject(KaDb::kForWrite).get()));
}

KaDbObjectId addLayer(KaDbDatabase* pDb, const wchar_t* name)
{
  KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::createObject();
  pLayer->setName(KaString(name));
  return table(pDb->getLayerTableId())->add(pLayer.get());
}

// Gives a bracketed marker instead of failing on a null id or on an object that is no table
// record, so a failed comparison shows which of the two was met.
KaString nameOf(const KaDbObjectId& id)
{
  if (id.isNull())
    return KaString(L"(null)");
  KaDbSymbolTableRecordPtr p = KaDbSymbolTableRecord::cast(id.safeOpenObject(KaDb::kForRead).get());
  return p.isNull() ? KaString(L"(not a record)") : p->getName();
}

// The record's reference items, each resolved in the record's own drawing.
std::vector<Item> referencesOf(const KaDbObjectId& recordId)
{
  KaSmartPtr<KaDbXrecord> pRec = KaDbXrecord::cast(recordId.safeOpenObject(KaDb::kForRead).get());
  EXPECT_FALSE(pRec.isNull());
  std::vector<Item> out;
  if (pRec.isNull())
    return out;
  // Handles are resolved against the drawing that holds the record, so a source handle left in a
  // copy would show up as a destination object. The leading string group is skipped, while a null
  // reference still counts as an item.
  for (KaResBufPtr p = pRec->rbChain(recordId.database()); !p.isNull(); p = p->next())
    if (p->restype() >= 330 && p->restype() < 370)
      out.push_back({p->restype(), p->getObjectId(recordId.database())});
  return out;
}

KaDbObjectIdArray one(const KaDbObjectId& id)
{
  KaDbObjectIdArray ids;
  ids.append(id);
  return ids;
}

// An id that does not open as a dictionary gives a null id, so callers assert on the result before
// using it.
KaDbObjectId entryOf(const KaDbObjectId& dictionaryId, const wchar_t* key)
{
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(dictionaryId.safeOpenObject(KaDb::kForRead).get());
  return pDict.isNull() ? KaDbObjectId() : pDict->getAt(KaString(key));
}

class XrecordClone : public KaCoreTest
{
protected:
  // Builds a bare drawing by hand: the tables first, since the block records go into one of them,
  // then the named objects dictionary that addDictionary() opens. Both drawings take the same
  // steps, which keeps their handles in step up to the first layer added.
  KaDbDatabasePtr newDrawing()
  {
    KaDbDatabasePtr pDb = m_host.createDatabase(false);
    kadbCreateStandardTables(pDb.get());
    KaDbDatabaseFiling(pDb.get()).namedObjectsDictionaryId() = pDb->addKaDbObject(KaDbDictionary::createObject());
    for (const wchar_t* name : {L"*Model_Space", L"*Paper_Space"})
    {
      KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
      pBlock->setName(KaString(name));
      table(pDb->getBlockTableId())->add(pBlock.get());
    }
    return pDb;
  }
  static KaDbObjectId addDictionary(KaDbDatabase* pDb, const wchar_t* key)
  {
    KaDbDictionaryPtr pNod =
        KaDbDictionary::cast(pDb->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForWrite).get());
    return pNod->setAt(KaString(key), KaDbDictionary::createObject().get());
  }
  // A record under the key of the dictionary, holding the chain.
  static KaDbObjectId addRecord(const KaDbObjectId& dictionaryId, const wchar_t* key, const KaResBuf* pChain)
  {
    KaDbDictionaryPtr pDict = KaDbDictionary::cast(dictionaryId.safeOpenObject(KaDb::kForWrite).get());
    KaSmartPtr<KaDbXrecord> pRec = KaDbXrecord::createObject();
    // The record enters the dictionary before its chain is set, so it already has an id and a
    // drawing by then. A null chain leaves the record as created.
    const KaDbObjectId id = pDict->setAt(KaString(key), pRec.get());
    if (pChain)
      pRec->setFromRbChain(pChain, dictionaryId.database());
    return id;
  }
  // Links the items behind a leading string group, which is no reference. Two items such as 330
  // and 340 give a chain of three groups: 1, 330, 340; referencesOf() then returns just the last
  // two, in the same order.
  static KaResBufPtr chain(const std::vector<Item>& items)
  {
    KaResBufPtr pFirst = KaResBuf::newRb(1, KaString(L"state"));
    KaResBufPtr pLast = pFirst;
    for (const Item& item : items)
    {
      KaResBufPtr p = KaResBuf::newRb(item.code, item.id);
      pLast->setNext(p.get());
      pLast = p;
    }
    return pFirst;
  }

  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pSource = newDrawing();
    // The destination gets other layers at the same places, so a handle of the source read in the
    // destination would name one of them.
    m_pDest = newDrawing();
    addLayer(m_pDest.get(), L"OTHER1");
    addLayer(m_pDest.get(), L"OTHER2");
    m_soft = addLayer(m_pSource.get(), L"SOFT");
    m_hard = addLayer(m_pSource.get(), L"HARD");
    m_states = addDictionary(m_pSource.get(), L"STATES");
    m_copies = addDictionary(m_pSource.get(), L"COPIES");
    m_destCopies = addDictionary(m_pDest.get(), L"COPIES");
    // The state starts without a chain because two of its references name records in its own
    // extension dictionary, which can be made only once the state exists.
    m_state = addRecord(m_states, L"ONE", nullptr);
    // Objects the state owns: in its extension dictionary, referenced by ownership items.
    {
      // The inner scope drops this write-opened pointer before the record is opened for writing
      // again below.
      KaSmartPtr<KaDbXrecord> pState = KaDbXrecord::cast(m_state.safeOpenObject(KaDb::kForWrite).get());
      pState->createExtensionDictionary();
      m_xdict = pState->extensionDictionary();
    }
    m_softOwned = addRecord(m_xdict, L"SOFTOWNED", nullptr);
    m_hardOwned = addRecord(m_xdict, L"HARDOWNED", nullptr);
    // The state's chain does not name this record, so it can reach a copy only through the
    // extension dictionary. It checks that references are translated one level down too.
    m_inner = addRecord(m_xdict, L"INNER", chain({{330, m_soft}, {340, m_hard}}).get());
    KaSmartPtr<KaDbXrecord> pState = KaDbXrecord::cast(m_state.safeOpenObject(KaDb::kForWrite).get());
    // The tests index the references in this order: 0 soft pointer, 1 hard pointer, 2 soft owner,
    // 3 hard owner, 4 null.
    pState->setFromRbChain(
        chain({{330, m_soft}, {340, m_hard}, {350, m_softOwned}, {360, m_hardOwned}, {330, KaDbObjectId()}}).get(),
        m_pSource.get());
    // The extended data opens with a 1001 group naming its application, so that name is registered
    // in the drawing first.
    KaDbRegAppTableRecordPtr pApp = KaDbRegAppTableRecord::createObject();
    pApp->setName(KaString(L"TESTAPP"));
    table(m_pSource->getRegAppTableId())->add(pApp.get());
    KaResBufPtr pXData = KaResBuf::newRb(1001, KaString(L"TESTAPP"));
    KaResBufPtr pLast = pXData;
    // The 1005 groups carry plain handles, soft layer first and hard layer second; the wblock test
    // reads them back in that order.
    for (const KaDbObjectId& id : {m_soft, m_hard})
    {
      KaResBufPtr p = KaResBuf::newRb(1005);
      p->setHandle(id.getHandle());
      pLast->setNext(p.get());
      pLast = p;
    }
    pState->setXData(pXData.get());
  }
  void TearDown() override
  {
    // The drawings are let go before the base fixture is torn down.
    m_pSource.release();
    m_pDest.release();
    KaCoreTest::TearDown();
  }
  static KaSmartPtr<KaDbIdMappingImpl> newMapping()
  {
    return KaDbIdMappingImpl::cast(KaDbIdMapping::createObject().get());
  }

  // Declared ahead of the drawings it creates, so as a member it is destroyed after them.
  KaStaticRxObject<CloneHost> m_host;
  KaDbDatabasePtr m_pSource, m_pDest;
  KaDbObjectId m_soft, m_hard, m_states, m_copies, m_destCopies;
  KaDbObjectId m_state, m_xdict, m_softOwned, m_hardOwned, m_inner;
};

// Looks up what a source object became in a finished copy. A pair that is found but not marked as
// cloned gives null as well, so a non-null result means a real copy was made.
KaDbObjectId cloneOf(KaDbIdMapping& mapping, const KaDbObjectId& id)
{
  KaDbIdPair pair(id, KaDbObjectId(), false);
  return mapping.compute(pair) && pair.isCloned() ? pair.value() : KaDbObjectId();
}
} // namespace

// Within one drawing the pointer items keep naming the original layers, while the ownership items
// must name the new copies recorded in the mapping.
TEST_F(XrecordClone, DeepCloneWithinTheDrawingKeepsReferencesAndFollowsOwnership)
{
  KaSmartPtr<KaDbIdMappingImpl> pMapping = newMapping();
  m_pSource->deepCloneObjects(one(m_state), m_copies, *pMapping);
  const KaDbObjectId copy = entryOf(m_copies, L"ONE");
  ASSERT_FALSE(copy.isNull());
  ASSERT_NE(copy, m_state);
  const KaDbObjectId softCopy = cloneOf(*pMapping, m_softOwned);
  const KaDbObjectId hardCopy = cloneOf(*pMapping, m_hardOwned);
  ASSERT_FALSE(softCopy.isNull());
  ASSERT_FALSE(hardCopy.isNull());
  const std::vector<Item> refs = referencesOf(copy);
  ASSERT_EQ(refs.size(), 5u);
  EXPECT_EQ(refs[0].id, m_soft);
  EXPECT_EQ(refs[1].id, m_hard);
  EXPECT_EQ(refs[2].id, softCopy);
  EXPECT_EQ(refs[3].id, hardCopy);
  EXPECT_TRUE(refs[4].id.isNull());
  // The owned copy must sit in the copied extension dictionary, not in the source's one or
  // directly under the copied record.
  EXPECT_EQ(hardCopy.safeOpenObject(KaDb::kForRead)->ownerId(), cloneOf(*pMapping, m_xdict));

  // The copy's extension dictionary holds its own copy of the inner record, naming the same layers.
  KaDbObjectPtr pCopy = copy.safeOpenObject(KaDb::kForRead);
  ASSERT_FALSE(pCopy->extensionDictionary().isNull());
  ASSERT_NE(pCopy->extensionDictionary(), m_xdict);
  const KaDbObjectId inner = entryOf(pCopy->extensionDictionary(), L"INNER");
  ASSERT_FALSE(inner.isNull());
  EXPECT_NE(inner, m_inner);
  const std::vector<Item> innerRefs = referencesOf(inner);
  ASSERT_EQ(innerRefs.size(), 2u);
  EXPECT_EQ(innerRefs[0].id, m_soft);
  EXPECT_EQ(innerRefs[1].id, m_hard);
}

// Across drawings a hard pointer brings its layer along, but a soft pointer does not, so the soft
// item must end up null.
TEST_F(XrecordClone, WblockCloneIntoAnotherDrawingLeavesNoSourceHandles)
{
  KaSmartPtr<KaDbIdMappingImpl> pMapping = newMapping();
  m_pDest->wblockCloneObjects(one(m_state), m_destCopies, *pMapping, KaDb::kDrcIgnore);
  const KaDbObjectId copy = entryOf(m_destCopies, L"ONE");
  ASSERT_FALSE(copy.isNull());
  EXPECT_EQ(copy.database(), m_pDest.get());
  const std::vector<Item> refs = referencesOf(copy);
  ASSERT_EQ(refs.size(), 5u);
  // The soft-pointed layer was not copied: nothing, rather than a destination layer of the same handle.
  EXPECT_EQ(nameOf(refs[0].id), KaString(L"(null)"));
  // The hard-pointed layer came along.
  EXPECT_EQ(nameOf(refs[1].id), KaString(L"HARD"));
  // The name alone would not prove which object is meant; the mapping ties the reference to the
  // very copy made from the source layer.
  EXPECT_EQ(refs[1].id, cloneOf(*pMapping, m_hard));
  EXPECT_EQ(refs[1].id.database(), m_pDest.get());
  // Owned records came along with the extension dictionary that holds them.
  EXPECT_FALSE(refs[2].id.isNull());
  EXPECT_EQ(refs[2].id, cloneOf(*pMapping, m_softOwned));
  EXPECT_FALSE(refs[3].id.isNull());
  EXPECT_EQ(refs[3].id, cloneOf(*pMapping, m_hardOwned));
  EXPECT_EQ(refs[3].id.database(), m_pDest.get());
  EXPECT_TRUE(refs[4].id.isNull());

  KaDbObjectPtr pCopy = copy.safeOpenObject(KaDb::kForRead);
  ASSERT_FALSE(pCopy->extensionDictionary().isNull());
  const KaDbObjectId inner = entryOf(pCopy->extensionDictionary(), L"INNER");
  ASSERT_FALSE(inner.isNull());
  const std::vector<Item> innerRefs = referencesOf(inner);
  ASSERT_EQ(innerRefs.size(), 2u);
  EXPECT_EQ(nameOf(innerRefs[0].id), KaString(L"(null)"));
  // The inner record and the state both point at the hard layer, and both must name the same
  // single copy of it.
  EXPECT_EQ(innerRefs[1].id, refs[1].id);

  // Handles in extended data follow the same rule.
  KaResBufPtr pXData = pCopy->xData(KaString(L"TESTAPP"));
  ASSERT_FALSE(pXData.isNull());
  std::vector<KaDbHandle> handles;
  // Starts at the second group, past the one that names the application.
  for (KaResBufPtr p = pXData->next(); !p.isNull(); p = p->next())
    if (p->restype() == 1005)
      handles.push_back(p->getHandle());
  ASSERT_EQ(handles.size(), 2u);
  EXPECT_TRUE(handles[0].isNull());
  EXPECT_EQ(handles[1], refs[1].id.getHandle());
}

TEST_F(XrecordClone, WblockCloneMapsSoftPointersToRecordsCopiedBefore)
{
  // As a reference's layers are brought over before its layer states.
  KaSmartPtr<KaDbIdMappingImpl> pMapping = newMapping();
  // Both calls share one mapping. The pair for the soft layer left by this first call is what lets
  // the second call translate a soft pointer that would otherwise become null.
  m_pDest->wblockCloneObjects(one(m_soft), m_pDest->getLayerTableId(), *pMapping, KaDb::kDrcIgnore,
                              true);
  m_pDest->wblockCloneObjects(one(m_state), m_destCopies, *pMapping, KaDb::kDrcIgnore);
  const KaDbObjectId copy = entryOf(m_destCopies, L"ONE");
  ASSERT_FALSE(copy.isNull());
  const std::vector<Item> refs = referencesOf(copy);
  ASSERT_EQ(refs.size(), 5u);
  EXPECT_EQ(nameOf(refs[0].id), KaString(L"SOFT"));
  EXPECT_EQ(refs[0].id.database(), m_pDest.get());
  EXPECT_EQ(nameOf(refs[1].id), KaString(L"HARD"));
}

// With translation switched off, the copy must carry the stored handles unchanged, both in the
// same drawing and in another one, whatever those handles name there.
TEST_F(XrecordClone, RecordWithoutReferenceTranslationIsCopiedAsItStands)
{
  {
    KaSmartPtr<KaDbXrecord> pState = KaDbXrecord::cast(m_state.safeOpenObject(KaDb::kForWrite).get());
    pState->setXlateReferences(false);
  }
  auto handlesOf = [](const KaDbObjectId& id) {
    std::vector<KaDbHandle> out;
    KaSmartPtr<KaDbXrecord> pRec = KaDbXrecord::cast(id.safeOpenObject(KaDb::kForRead).get());
    // No drawing is passed and handles are read instead of ids, so the comparison is on the stored
    // values and nothing has to resolve.
    for (KaResBufPtr p = pRec->rbChain(nullptr); !p.isNull(); p = p->next())
      if (p->restype() >= 330 && p->restype() < 370)
        out.push_back(p->getHandle());
    return out;
  };
  // Taken before any copying, as the reference for both passes; the null item is among the five.
  const std::vector<KaDbHandle> stored = handlesOf(m_state);
  ASSERT_EQ(stored.size(), 5u);
  // The first pass copies within the source, the second into the destination. Each has its own
  // target dictionary and a new mapping, so the key ONE does not clash and no pair carries over.
  for (bool wblock : {false, true})
  {
    KaSmartPtr<KaDbIdMappingImpl> pMapping = newMapping();
    if (wblock)
      m_pDest->wblockCloneObjects(one(m_state), m_destCopies, *pMapping, KaDb::kDrcIgnore);
    else
      m_pSource->deepCloneObjects(one(m_state), m_copies, *pMapping);
    const KaDbObjectId copy = entryOf(wblock ? m_destCopies : m_copies, L"ONE");
    ASSERT_FALSE(copy.isNull()) << wblock;
    KaSmartPtr<KaDbXrecord> pCopy = KaDbXrecord::cast(copy.safeOpenObject(KaDb::kForRead).get());
    EXPECT_FALSE(pCopy->isXlateReferences()) << wblock;
    // Let go here because handlesOf() opens the same record again.
    pCopy.release();
    EXPECT_EQ(handlesOf(copy), stored) << wblock;
  }
}
