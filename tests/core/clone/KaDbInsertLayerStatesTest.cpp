/*
 * Inserts a source drawing with two saved layer states into destinations that lack or already have
 * one of them, as a named block and straight into model space. The description of a state tells
 * whose it is, since the names are equal on both sides.
 */
#include "KaDbLayerState.h"
#include "KaDbXrecord.h"
#include "KaGeMatrix3d.h"
#include "KaRoundTripDbTest.h"

namespace
{
// An inserted drawing brings its saved layer states along; a state the destination has already stays its own.
class InsertLayerStates : public KaRoundTripDbTest
{
protected:
  void SetUp() override
  {
    KaRoundTripDbTest::SetUp();
    m_pDest = m_host.createDatabase(true);
    KaDbLayerState::save(m_pDb.get(), KaString(L"Plot"), 0xFFFF, KaDbObjectId());
    KaDbLayerState::save(m_pDb.get(), KaString(L"Both"), 0xFFFF, KaDbObjectId());
    KaDbLayerState::setDescription(m_pDb.get(), KaString(L"Both"), KaString(L"source"));
  }
  void TearDown() override
  {
    // The member would otherwise outlive the base fixture's TearDown, so the drawing made by the
    // host is let go first.
    m_pDest.release();
    KaRoundTripDbTest::TearDown();
  }
  KaDbDatabasePtr m_pDest;
};
} // namespace

TEST_F(InsertLayerStates, EachFormBringsTheMissingStatesAndKeepsTheDestinationsOwn)
{
  const struct
  {
    const char* what;
    bool destHasBoth;
    bool asBlock;
  } cases[] = {{"as a block, into a drawing without states", false, true},
               {"as a block, a state of the same name there", true, true},
               {"into model space, a state of the same name there", true, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    // A new destination for each case replaces the one from SetUp, so states brought in by one
    // insert cannot satisfy the checks of the next.
    m_pDest = m_host.createDatabase(true);
    if (c.destHasBoth)
    {
      KaDbLayerState::save(m_pDest.get(), KaString(L"Both"), 0xFFFF, KaDbObjectId());
      KaDbLayerState::setDescription(m_pDest.get(), KaString(L"Both"), KaString(L"destination"));
    }
    if (c.asBlock)
      m_pDest->insert(KaString(L"INSERTED"), m_pDb.get());
    else
      m_pDest->insert(KaGeMatrix3d::kIdentity, m_pDb.get());
    EXPECT_TRUE(KaDbLayerState::has(m_pDest.get(), KaString(L"Plot")));
    ASSERT_TRUE(KaDbLayerState::has(m_pDest.get(), KaString(L"Both")));
    EXPECT_EQ(KaDbLayerState::description(m_pDest.get(), KaString(L"Both")),
              KaString(c.destHasBoth ? L"destination" : L"source"));
    // The copies belong to the destination's dictionary, and the source keeps its own.
    const KaDbObjectId dict = KaDbLayerState::dictionaryId(m_pDest.get());
    EXPECT_EQ(KaDbLayerState::record(m_pDest.get(), KaString(L"Plot"), false)->ownerId(), dict);
    // The source serves all the cases, so a description overwritten by an insert would also spoil
    // the cases after it.
    EXPECT_EQ(KaDbLayerState::description(m_pDb.get(), KaString(L"Both")), KaString(L"source"));
  }
}
