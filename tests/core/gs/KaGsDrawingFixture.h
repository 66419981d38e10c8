#ifndef KA_GS_DRAWING_FIXTURE_H
#define KA_GS_DRAWING_FIXTURE_H

#include "KaCoreFixture.h"
#include "KaDbDatabase.h"
#include "KaDbGsManager.h"
#include "KaGiContextForDbDatabase.h"
#include "KaGsRecordingDevice.h"
#include "KaRoundTripHost.h"
#include "KaStaticRxObject.h"

// A new drawing, its drawing context and a recording device; the layout helper a test sets up is let go
// before them.
class KaGsDrawingTest : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = m_host.createDatabase(true);
    m_pContext = KaGiContextForDbDatabase::createObject();
    m_pContext->setDatabase(m_pDb.get(), true);
    m_pDevice = KaGsRecordingDevice::createObject();
  }
  void TearDown() override
  {
    m_pHelper.release();
    m_pDevice.release();
    m_pContext.release();
    m_pDb.release();
    KaCoreTest::TearDown();
  }

  KaStaticRxObject<KaRoundTripHost> m_host;
  KaDbDatabasePtr m_pDb;
  KaGiContextForDbDatabasePtr m_pContext;
  KaSmartPtr<KaGsRecordingDevice> m_pDevice;
  KaGsLayoutHelperPtr m_pHelper;
};

#endif
