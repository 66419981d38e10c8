#ifndef KA_DICTIONARY_FIXTURE_H
#define KA_DICTIONARY_FIXTURE_H

#include "KaCoreFixture.h"
#include "KaDbDictionary.h"

// A started core with one database holding one dictionary, and test objects to put into it.
class KaDictionaryFixture : public KaCoreTest
{
public:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = newDatabase();
    KaDbDictionaryPtr p = KaDbDictionary::createObject();
    m_dictId = m_pDb->addKaDbObject(p);
  }
  void TearDown() override
  {
    m_pDb.release();
    KaCoreTest::TearDown();
  }
  KaDbDictionaryPtr open(KaDb::OpenMode mode = KaDb::kForWrite)
  {
    return KaDbDictionary::cast(m_dictId.safeOpenObject(mode).get());
  }
  // Adds a new test object under the key; the stored key comes back.
  KaDbObjectId add(KaDbDictionary* pDict, const wchar_t* key)
  {
    KaSmartPtr<KaTestObject> p = newObject();
    return pDict->setAt(key, p);
  }

  KaDbDatabasePtr m_pDb;
  KaDbObjectId m_dictId;
};

#endif
