/*
 * Gives tests a running core, a small persistent class to file and count, and, in the last
 * fixture, a database. The class descriptor sits in a static that SetUp fills and TearDown clears,
 * so test objects can be made through their class only between the two. Each derived fixture
 * starts its base first and ends it last.
 */
#ifndef KA_CORE_FIXTURE_H
#define KA_CORE_FIXTURE_H

#include "KaDbDatabase.h"
#include "KaDbDwgFiler.h"
#include "KaRxInit.h"
#include "KaRxObjectImpl.h"
#include "KaViVezaModule.h"

#include <gtest/gtest.h>

// A persistent class of the tests: one integer field, filed after the common head.
class KaTestObject : public KaDbObject
{
public:
  static inline KaRxClass* g_pDesc = nullptr;
  static KaRxClass* desc() { return g_pDesc; }
  KaRxClass* isA() const override { return g_pDesc; }
  static KaRxObjectPtr pseudoConstructor()
  {
    return KaRxObjectPtr(static_cast<KaRxObject*>(new KaTestObject), kKaRxObjAttach);
  }

  KaTestObject() { ++s_alive; }
  ~KaTestObject() override { --s_alive; }

  int value() const
  {
    assertReadEnabled();
    return m_value;
  }
  void setValue(int v)
  {
    assertWriteEnabled();
    m_value = v;
  }

  void dwgOutFields(KaDbDwgFiler* pFiler) const override
  {
    // The base part goes first here and in dwgInFields, so writing and reading walk the filer in
    // the same order.
    KaDbObject::dwgOutFields(pFiler);
    pFiler->wrInt32(m_value);
  }
  KaResult dwgInFields(KaDbDwgFiler* pFiler) override
  {
    KaDbObject::dwgInFields(pFiler);
    m_value = pFiler->rdInt32();
    return eOk;
  }

  static inline int s_alive = 0;

private:
  int m_value = 0;
};

// The core started as a host does, with the test class registered under the object class.
class KaCoreTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kaInitializeViVeza(&m_services);
    KaTestObject::g_pDesc = newKaRxClass(L"KaTestObject", KaDbObject::desc(), &KaTestObject::pseudoConstructor, 0, 0, 0,
                                         L"KATESTOBJECT", L"Tests");
    // The count is static and would otherwise carry over from the test before in the same process.
    KaTestObject::s_alive = 0;
  }
  void TearDown() override
  {
    deleteKaRxClass(KaTestObject::g_pDesc);
    // Cleared so that desc() doesn't hand out the deleted descriptor.
    KaTestObject::g_pDesc = nullptr;
    kaUninitializeViVeza();
  }

  static KaDbDatabasePtr newDatabase() { return KaDbDatabasePtr(KaDbDatabase::desc()->create()); }
  static KaSmartPtr<KaTestObject> newObject() { return KaSmartPtr<KaTestObject>(KaTestObject::desc()->create()); }

  KaRxSystemServices m_services;
};

// The started core with one database made through its class.
class KaDatabaseTest : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = newDatabase();
  }
  void TearDown() override
  {
    // The reference is dropped while the core is still up; the base TearDown ends the core.
    m_pDb.release();
    KaCoreTest::TearDown();
  }

  KaDbDatabasePtr m_pDb;
};

#endif
