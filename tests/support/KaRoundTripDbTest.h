#ifndef KA_ROUND_TRIP_DB_TEST_H
#define KA_ROUND_TRIP_DB_TEST_H

#include "KaCoreFixture.h"
#include "KaRoundTripHost.h"
#include "KaStaticRxObject.h"

// A core test with one new drawing of the round-trip host, released before the core stops.
class KaRoundTripDbTest : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = m_host.createDatabase(true);
  }
  void TearDown() override
  {
    m_pDb.release();
    KaCoreTest::TearDown();
  }

  KaStaticRxObject<KaRoundTripHost> m_host;
  KaDbDatabasePtr m_pDb;
};

#endif
