#ifndef KA_LAYER_FIXTURE_H
#define KA_LAYER_FIXTURE_H

#include "KaDbDatabaseFiling.h"
#include "KaDbDictionary.h"
#include "KaDbHeaderVariables.h"
#include "KaDbLayerTable.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbPlaceHolder.h"
#include "KaDbRegAppTable.h"
#include "KaDbRegAppTableRecord.h"
#include "KaTablesFixture.h"

// A drawing with what layers need of it: the root dictionary, the application-id table with "ACAD",
// the layer table with "0", and one more layer "A", open for write.
class KaLayerTest : public KaTablesTest
{
protected:
  void SetUp() override
  {
    KaTablesTest::SetUp();
    const KaDbDatabaseFiling filing(m_pDb.get());
    filing.namedObjectsDictionaryId() = m_pDb->addKaDbObject(KaDbDictionary::createObject());
    KaDbRegAppTablePtr pApps = KaDbRegAppTable::createObject();
    filing.tableId(KaDbDatabaseFiling::kRegAppTable) = m_pDb->addKaDbObject(pApps);
    KaSmartPtr<KaDbRegAppTableRecord> pAcad = KaDbRegAppTableRecord::createObject();
    pAcad->setName(KaString(L"ACAD"));
    pApps->add(pAcad.get());
    KaDbLayerTablePtr pLayers = KaDbLayerTable::createObject();
    filing.tableId(KaDbDatabaseFiling::kLayerTable) = m_pDb->addKaDbObject(pLayers);
    pLayers.release();
    addLayer(L"0");
    filing.header().setCLAYER(m_pDb->getLayerZeroId());
    m_pLayer = addLayer(L"A");
  }
  void TearDown() override
  {
    m_pLayer.release();
    KaTablesTest::TearDown();
  }
  KaDbLayerTableRecordPtr addLayer(const wchar_t* name)
  {
    KaDbLayerTablePtr pTable = KaDbLayerTable::cast(m_pDb->getLayerTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::createObject();
    pLayer->setName(KaString(name));
    pTable->add(pLayer.get());
    return pLayer;
  }
  // A live object standing for a viewport.
  KaDbObjectId newViewport() { return m_pDb->addKaDbObject(KaDbPlaceHolder::createObject()); }

  KaDbLayerTableRecordPtr m_pLayer;
};

#endif
