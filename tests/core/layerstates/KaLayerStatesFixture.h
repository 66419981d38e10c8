/*
 * Swaps the base fixture's drawing for one created with defaults and hands out new layers still
 * open for changes.
 */
#ifndef KA_LAYER_STATES_FIXTURE_H
#define KA_LAYER_STATES_FIXTURE_H

#include "../tables/KaTablesFixture.h"
#include "KaDbLayerTable.h"
#include "KaDbLayerTableRecord.h"

// A new drawing with the defaults (layer "0", Continuous, the layouts), to add layers to.
class KaLayerStatesTest : public KaTablesTest
{
protected:
  void SetUp() override
  {
    KaTablesTest::SetUp();
    // The base's drawing is let go before its successor is created.
    m_pDb.release();
    m_pDb = m_host.createDatabase(true, KaDb::kEnglish);
  }
  KaDbLayerTableRecordPtr addLayer(const wchar_t* name)
  {
    KaDbLayerTablePtr pTable = KaDbLayerTable::cast(m_pDb->getLayerTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::createObject();
    pLayer->setName(KaString(name));
    pTable->add(pLayer.get());
    // Still open: the caller sets properties, then releases it before others open it.
    return pLayer;
  }
};

#endif
