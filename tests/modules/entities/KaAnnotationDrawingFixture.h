/*
 * Prepares a drawing for tests of annotative entities. SetUp runs the base fixture, skips the test
 * when the annotation extension classes are not registered, then builds the tables, the named
 * objects dictionary, model space and the scale list, in that order.
 */
#ifndef KA_ANNOTATION_DRAWING_FIXTURE_H
#define KA_ANNOTATION_DRAWING_FIXTURE_H

#include "KaDbAnnotationScaleAccess.h"
#include "KaDbAnnotativeObjectPE.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDefaultScales.h"
#include "KaDbDictionary.h"
#include "KaDbEntityObjectContextPE.h"
#include "KaDbSymbolTable.h"
#include "KaEntityClassFixture.h"

// A drawing with its tables, model space and default annotation scales, for the annotative entities.
class KaAnnotationDrawingTest : public KaEntityClassDbTest
{
protected:
  void SetUp() override
  {
    KaEntityClassDbTest::SetUp();
    // GTEST_SKIP returns from SetUp at once, so m_model stays null in a skipped test.
    if (!KaDbAnnotativeObjectPE::desc() || !KaDbObjectContextPE::desc())
      GTEST_SKIP() << "the core's annotation classes are not started in this fixture";
    kadbCreateStandardTables(m_pDb.get());
    if (KaDbDatabaseFiling(m_pDb.get()).namedObjectsDictionaryId().isNull())
      KaDbDatabaseFiling(m_pDb.get()).namedObjectsDictionaryId() = m_pDb->addKaDbObject(KaDbDictionary::createObject());
    m_model = kaTestModelSpace(m_pDb.get());
    kadbInitializeAnnotationScales(m_pDb.get());
    kadbAnnotationScaleAccess()->initializeRuntime(m_pDb.get());
  }

  KaDbObjectId m_model;
};

#endif
