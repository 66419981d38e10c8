#ifndef KA_BLOCK_DRAWING_FIXTURE_H
#define KA_BLOCK_DRAWING_FIXTURE_H

#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaEntityClassFixture.h"

// The entity class drawing with its model space at hand, for tests that fill blocks of their own.
class KaBlockDrawingTest : public KaEntityClassTest
{
protected:
  void SetUp() override
  {
    KaEntityClassTest::SetUp();
    m_model = kaTestModelSpace(m_pDb.get());
  }
  KaDbObjectId addBlock(const wchar_t* name)
  {
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
    pBlock->setName(KaString(name));
    return pTable->add(pBlock.get());
  }
  static KaDbObjectId append(const KaDbObjectId& block, KaDbEntity* pEntity)
  {
    return KaDbBlockTableRecord::cast(block.safeOpenObject(KaDb::kForWrite).get())->appendKaDbEntity(pEntity);
  }

  KaDbObjectId m_model;
};

#endif
