#ifndef KA_TABLES_FIXTURE_H
#define KA_TABLES_FIXTURE_H

#include "KaCoreFixture.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbRegAppTable.h"
#include "KaDbRegAppTableRecord.h"
#include "KaResultOf.h"
#include "KaRoundTripHost.h"
#include "KaStaticRxObject.h"
#include "KaTablesTestHost.h"

#include <functional>

// System services that give the catalogue's texts, so that reports read as the program prints them.
class KaCatalogueServices : public KaRxSystemServices
{
public:
  KaString formatMessage(unsigned int code, va_list* pArgs) override
  {
    return kaCatalogueText(code, pArgs, L"Message %u");
  }
};

// The core started with the catalogue, one database made by a host that records warnings, with undo on
// so that erased records stay as in an editing session.
class KaTablesTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kaInitializeViVeza(&m_services);
    m_pDb = m_host.createDatabase(false, KaDb::kEnglish);
    m_pDb->disableUndoRecording(false);
    m_pDb->startUndoRecord();
  }
  void TearDown() override
  {
    m_pDb.release();
    kaUninitializeViVeza();
  }
  static KaResult codeOf(const std::function<void()>& f) { return kaResultOf(f); }
  // A block table of the drawing holding its model and paper space blocks.
  KaDbBlockTablePtr addSpaceBlocks()
  {
    KaDbBlockTablePtr pTable = KaDbBlockTable::createObject();
    KaDbDatabaseFiling(m_pDb.get()).tableId(KaDbDatabaseFiling::kBlockTable) = m_pDb->addKaDbObject(pTable.get());
    for (const wchar_t* name : {L"*Model_Space", L"*Paper_Space"})
    {
      KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
      pBlock->setName(name);
      pTable->add(pBlock.get());
    }
    return pTable;
  }

  KaCatalogueServices m_services;
  KaStaticRxObject<KaRoundTripHost> m_host;
  KaDbDatabasePtr m_pDb;
};

// A registered-application table of the database, to add records by name to.
class KaRegAppTablesTest : public KaTablesTest
{
protected:
  void SetUp() override
  {
    KaTablesTest::SetUp();
    m_pTable = KaDbRegAppTable::createObject();
    m_pDb->addKaDbObject(m_pTable.get());
  }
  void TearDown() override
  {
    m_pTable.release();
    KaTablesTest::TearDown();
  }
  KaDbObjectId add(const wchar_t* name)
  {
    KaDbRegAppTableRecordPtr p = KaDbRegAppTableRecord::createObject();
    p->setName(name);
    return m_pTable->add(p.get());
  }

  KaDbRegAppTablePtr m_pTable;
};

#endif
