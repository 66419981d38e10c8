/*
 * Checks a filer that replaces the ids inside an object by those an id mapping gives, and the
 * mapping itself. The test object files two references and reads them back, which is how
 * translated ids return into it. The filer handles one object through translateObjectIds, or the
 * copies of a whole mapping through translateIds. Which objects it touches depends on their
 * in-flux flag, and what becomes of unmapped ids depends on the destination database.
 */
#include "KaCoreFixture.h"
#include "KaDbIdMapping.h"
#include "KaDbObjectImpl.h"
#include "KaDbXlateFilerImpl.h"
#include "KaStaticRxObject.h"

namespace
{
// A persistent object of the tests that refers to two others.
class RefObject : public KaTestObject
{
public:
  void dwgOutFields(KaDbDwgFiler* pFiler) const override
  {
    KaTestObject::dwgOutFields(pFiler);
    pFiler->wrHardPointerId(hard);
    pFiler->wrSoftPointerId(soft);
  }
  // Reads must come in the same order and of the same types as in dwgOutFields, because the fields
  // carry no names; a swap would exchange hard and soft.
  KaResult dwgInFields(KaDbDwgFiler* pFiler) override
  {
    KaTestObject::dwgInFields(pFiler);
    hard = pFiler->rdHardPointerId();
    soft = pFiler->rdSoftPointerId();
    return eOk;
  }
  KaDbObjectId hard;
  KaDbObjectId soft;
};

class XlateFiler : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = newDatabase();
    m_pMapping = KaDbIdMapping::createObject();
    // Only the original database is set here. A test that copies into another database sets the
    // destination itself.
    m_pMapping->setOrigDb(m_pDb);
  }
  void TearDown() override
  {
    m_pMapping = nullptr;
    m_pDb = nullptr;
    KaCoreTest::TearDown();
  }
  KaSmartPtr<RefObject> add(KaDbDatabase* pDb, bool inFlux = true)
  {
    KaSmartPtr<RefObject> p(new RefObject, kKaRxObjAttach);
    pDb->addKaDbObject(p);
    // By default the filer skips objects without this flag, so it is set by hand on each new
    // object.
    KaDbObjectImpl::getImpl(p.get())->setFlag(kObjIdsInFlux, inFlux);
    return p;
  }
  KaDbObjectId addId() { return add(m_pDb)->objectId(); }

  KaDbDatabasePtr m_pDb;
  KaDbIdMappingPtr m_pMapping;
};
} // namespace

TEST_F(XlateFiler, ReferencesFollowTheMapping)
{
  const KaDbObjectId source = addId(), kept = addId();
  KaSmartPtr<RefObject> pClone = add(m_pDb);
  const KaDbObjectId sourceClone = addId();
  m_pMapping->assign(KaDbIdPair(source, sourceClone, true));
  pClone->hard = source;
  pClone->soft = kept;
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pClone.get());
  // Set beforehand to show that translating leaves this flag as it was. Further down it is
  // cleared, and stays clear after another pass.
  pImpl->setFlag(kObjModifiedGraphics, true);

  KaStaticRxObject<KaDbXlateFilerImpl> filer(m_pMapping.get());
  EXPECT_EQ(filer.filerType(), KaDb::kIdXlateFiler);
  EXPECT_FALSE(filer.usesReferences());
  EXPECT_EQ(filer.isA()->name(), KaString(L"KaDbXlateFilerImpl"));
  // hard is a key of the mapping and becomes sourceClone; kept is no key and stays as it is. The
  // pass also clears the in-flux flag, which is why the next call changes nothing.
  filer.translateObjectIds(pClone);
  EXPECT_EQ(pClone->hard, sourceClone);
  EXPECT_EQ(pClone->soft, kept); // unknown to the mapping, of the database read into
  EXPECT_FALSE(pImpl->isFlagSet(kObjIdsInFlux));
  EXPECT_TRUE(pImpl->isFlagSet(kObjModifiedGraphics));

  // Ids no longer in flux are left alone; nothing for no object.
  pClone->hard = source;
  filer.translateObjectIds(pClone);
  EXPECT_EQ(pClone->hard, source);
  filer.translateObjectIds(nullptr);
  // With the restriction off, the object is translated although its flag was cleared by the first
  // pass.
  filer.setTranslateOnlyInFluxObjects(false);
  pImpl->setFlag(kObjModifiedGraphics, false);
  filer.translateObjectIds(pClone);
  EXPECT_EQ(pClone->hard, sourceClone);
  EXPECT_FALSE(pImpl->isFlagSet(kObjModifiedGraphics));
}

// Objects that translate their extended data themselves ask the filer whether to.
TEST_F(XlateFiler, SaysWhetherItTranslatesExtendedData)
{
  KaStaticRxObject<KaDbXlateFilerImpl> filer(m_pMapping.get());
  EXPECT_TRUE(filer.translatesXData());
  filer.setTranslateXData(false);
  EXPECT_FALSE(filer.translatesXData());
  filer.setTranslateXData(true);
  EXPECT_TRUE(filer.translatesXData());
}

// An unmapped id of the original database would be meaningless in the destination, so it becomes
// null. The mapped one turns into the copy's own id.
TEST_F(XlateFiler, CopiesIntoAnotherDatabaseLoseUnmappedReferences)
{
  KaDbDatabasePtr pDest = newDatabase();
  m_pMapping->setDestDb(pDest);
  const KaDbObjectId source = addId(), unmapped = addId();
  KaSmartPtr<RefObject> pClone = add(pDest);
  m_pMapping->assign(KaDbIdPair(source, pClone->objectId(), true));
  pClone->hard = source;
  pClone->soft = unmapped;

  // Made without a mapping; translateIds supplies it, and the filer's database then becomes the
  // destination.
  KaStaticRxObject<KaDbXlateFilerImpl> filer;
  filer.translateIds(m_pMapping);
  EXPECT_EQ(filer.idMapping(), m_pMapping.get());
  EXPECT_EQ(pClone->hard, pClone->objectId()); // the copy refers to itself
  EXPECT_TRUE(pClone->soft.isNull());
  EXPECT_EQ(filer.database(), pDest.get());
  EXPECT_TRUE(filer.validate(KaDbObjectId::kNull).isNull());
}

// Pairs come out by insertion, so b precedes a although a was created first.
TEST_F(XlateFiler, MappingWalksPairsInTheOrderTheirKeysCame)
{
  const KaDbObjectId a = addId(), b = addId(), c = addId();
  m_pMapping->assign(KaDbIdPair(b, c, false));
  m_pMapping->assign(KaDbIdPair(a, b, true));
  KaDbIdPair lookedUp(b, KaDbObjectId(), true);
  // Compute fills in both value and cloned flag from the stored pair, so the true given here turns
  // into false.
  EXPECT_TRUE(m_pMapping->compute(lookedUp));
  EXPECT_EQ(lookedUp.value(), c);
  EXPECT_FALSE(lookedUp.isCloned());
  // c occurs only as a value, and lookup goes by key.
  KaDbIdPair missing(c, KaDbObjectId(), false);
  EXPECT_FALSE(m_pMapping->compute(missing));
  KaDbIdMappingIterPtr it = m_pMapping->newIterator();
  KaDbIdPair pair;
  ASSERT_TRUE(it->getMap(pair));
  EXPECT_EQ(pair.key(), b);
  it->next();
  ASSERT_TRUE(it->getMap(pair));
  EXPECT_EQ(pair.key(), a);
  it->next();
  EXPECT_TRUE(it->done());
  EXPECT_TRUE(m_pMapping->del(a));
  EXPECT_FALSE(m_pMapping->del(a));
}
