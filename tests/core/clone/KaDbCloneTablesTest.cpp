/*
 * Checks how the standard containers of a source drawing are paired with those of a fresh
 * destination, depending on the clone context and on whether the source has a Defpoints layer. The
 * fixture sets up a mapping from the shared source m_pDb to the destination, the clone step fills
 * it, and a lookup by source id reads the pairs back.
 */
#include "KaDbClone.h"
#include "KaDbIdMappingImpl.h"
#include "KaRoundTripDbTest.h"
#include "KaRxObjectImpl.h"

namespace
{
// The standard containers of one drawing mapped onto another's before anything is copied between them.
class CloneTables : public KaRoundTripDbTest
{
protected:
  KaSmartPtr<KaDbIdMappingImpl> mapping(KaDbDatabase* pDest, KaDb::DeepCloneType context)
  {
    KaSmartPtr<KaDbIdMappingImpl> p = KaRxObjectImpl<KaDbIdMappingImpl>::createObject();
    p->setOrigDb(m_pDb.get());
    p->setDestDb(pDest);
    p->setDeepCloneContext(context);
    p->setDuplicateRecordCloning(KaDb::kDrcIgnore);
    return p;
  }
  static KaDbObjectId valueOf(const KaDbIdMapping& m, const KaDbObjectId& key)
  {
    // The pair goes in with a null value and compute fills it in, so null comes back both for an
    // unmapped key and for one mapped to nothing.
    KaDbIdPair pair(key, KaDbObjectId(), false, false, false);
    return m.compute(pair) ? pair.value() : KaDbObjectId();
  }
};
} // namespace

TEST_F(CloneTables, DefpointsAndPaperSpaceAreMappedAsTheContextAndTheSourceSay)
{
  // The order of the rows counts: the cases share m_pDb, and a Defpoints layer made for one stays
  // there for the next, so the case without it runs first.
  const struct
  {
    const char* what;
    bool sourceHasDefpoints;
    KaDb::DeepCloneType context;
  } cases[] = {{"no Defpoints, wblock", false, KaDb::kDcWblock},
               {"Defpoints, wblock", true, KaDb::kDcWblock},
               {"Defpoints, objects", true, KaDb::kDcWblkObjects}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    if (c.sourceHasDefpoints)
      m_pDb->getLayerDefpointsId(true);
    KaDbDatabasePtr pDest = m_host.createDatabase(true);
    ASSERT_TRUE(pDest->getLayerDefpointsId(false).isNull());
    KaSmartPtr<KaDbIdMappingImpl> pMapping = mapping(pDest.get(), c.context);
    KaDbClone::wblockCloneTables(*pMapping);
    EXPECT_EQ(valueOf(*pMapping, m_pDb->getLayerZeroId()), pDest->getLayerZeroId());
    EXPECT_EQ(valueOf(*pMapping, m_pDb->getModelSpaceId()), pDest->getModelSpaceId());
    EXPECT_EQ(pDest->getLayerDefpointsId(false).isNull(), !c.sourceHasDefpoints);
    if (c.sourceHasDefpoints)
      EXPECT_EQ(valueOf(*pMapping, m_pDb->getLayerDefpointsId(false)), pDest->getLayerDefpointsId(false));
    EXPECT_EQ(valueOf(*pMapping, m_pDb->getPaperSpaceId()),
              c.context == KaDb::kDcWblkObjects ? KaDbObjectId() : pDest->getPaperSpaceId());
    // Asked again on the same mapping, it changes nothing.
    const auto count = pMapping->numIds();
    KaDbClone::wblockCloneTables(*pMapping);
    EXPECT_EQ(pMapping->numIds(), count);
  }
}
