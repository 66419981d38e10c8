#include "KaCoreFixture.h"
#include "KaDbDictionary.h"
#include "KaDbXrecord.h"
#include "KaGsModel.h"
#include "KaProxyStuff.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace
{
// Proxy data for every test object, as the proxy classes would give it.
class FakeProxyData : public KaProxyStuff
{
public:
  KaDb::DwgVersion drawingFormat(KaDb::MaintReleaseVer*) const override { return KaDb::kDHL_CURRENT; }
  int originalClassNumber() const override { return m_number; }
  void setOriginalClassNumber(int number) override { m_number = number; }
  const KaRxClass* originalClass() const override { return m_pClass; }
  void setOriginalClass(const KaRxClass* pClass) override { m_pClass = pClass; }

private:
  int m_number = 0;
  const KaRxClass* m_pClass = nullptr;
};

std::map<const KaDbObject*, std::unique_ptr<FakeProxyData>> g_proxies;

KaProxyStuff* testObjectsAreProxies(const KaDbObject* pObject)
{
  if (!pObject || !pObject->isKindOf(KaTestObject::desc()))
    return nullptr;
  std::unique_ptr<FakeProxyData>& p = g_proxies[pObject];
  if (!p)
    p = std::make_unique<FakeProxyData>();
  return p.get();
}

class HandOverUndo : public KaDatabaseTest
{
protected:
  void SetUp() override
  {
    KaDatabaseTest::SetUp();
    KaSmartPtr<KaTestObject> p = newObject();
    p->setValue(1);
    m_id = m_pDb->addKaDbObject(p);
    m_pDb->disableUndoRecording(false);
  }
  void TearDown() override
  {
    KaProxyStuff::setFinder(nullptr);
    g_proxies.clear();
    KaDatabaseTest::TearDown();
  }
  // The object at the id handed over to a new one of the value, in one undo step.
  void handOver(int value)
  {
    m_pDb->startUndoRecord();
    KaSmartPtr<KaTestObject> pNew = newObject();
    pNew->setValue(value);
    KaDbObjectPtr pOld = m_id.safeOpenObject(KaDb::kForWrite);
    pOld->handOverTo(pNew.get(), false, false);
  }
  KaSmartPtr<KaTestObject> open() const { return KaSmartPtr<KaTestObject>(m_id.safeOpenObject(KaDb::kForRead)); }

  KaDbObjectId m_id;
};
} // namespace

TEST_F(HandOverUndo, UndoBringsTheHandedOverStateBackAndRedoTheReplacement)
{
  handOver(5);
  EXPECT_EQ(open()->value(), 5);
  m_pDb->undo();
  EXPECT_EQ(open()->value(), 1);
  m_pDb->redo();
  EXPECT_EQ(open()->value(), 5);
}

// A proxy made again from its class is told again what it stands for.
TEST_F(HandOverUndo, AProxyMadeAgainStandsForTheClassItStoodFor)
{
  KaProxyStuff::setFinder(&testObjectsAreProxies);
  KaProxyStuff::of(open().get())->setOriginalClass(KaDbXrecord::desc());
  handOver(5);
  EXPECT_EQ(KaProxyStuff::of(open().get())->originalClass(), nullptr);
  m_pDb->undo();
  KaSmartPtr<KaTestObject> p = open();
  EXPECT_EQ(p->value(), 1);
  EXPECT_EQ(KaProxyStuff::of(p.get())->originalClass(), KaDbXrecord::desc());
}

// What the restored object owns names it as owner again, even when taken over unrecorded meanwhile.
TEST_F(HandOverUndo, WhatTheRestoredObjectOwnsIsItsOwnAgain)
{
  {
    KaDbObjectPtr p = m_id.safeOpenObject(KaDb::kForWrite);
    p->createExtensionDictionary();
  }
  const KaDbObjectId dictionary = open()->extensionDictionary();
  ASSERT_FALSE(dictionary.isNull());
  handOver(5);
  {
    KaDbObjectPtr pDict = dictionary.safeOpenObject(KaDb::kForWrite);
    pDict->disableUndoRecording(true);
    pDict->setOwnerId(m_pDb->addKaDbObject(newObject()));
    pDict->disableUndoRecording(false);
  }
  m_pDb->undo();
  EXPECT_EQ(open()->extensionDictionary(), dictionary);
  EXPECT_EQ(dictionary.safeOpenObject(KaDb::kForRead)->ownerId(), m_id);
}

namespace
{
class ErasedModel : public KaGsModel
{
public:
  void onModified(const KaGiDrawable*, std::intptr_t) override {}
  void onModifiedGraphics(const KaGiDrawable*, std::intptr_t) override {}
  void highlight(const KaGiPathNode&, bool, const KaGsView*) override {}
  void onErased(const KaGiDrawable* pErased, std::intptr_t parentId) override { erased.emplace_back(pErased, parentId); }
  std::vector<std::pair<const KaGiDrawable*, std::intptr_t>> erased;
};

class ModelCache : public KaGsCache
{
public:
  KaGsModel* model() const override { return m_pModel; }
  KaGsModel* m_pModel = nullptr;
};
} // namespace

// An object brought back without the owner its replacement had has left that parent: the graphics model
// of its node is told it was erased from it. Brought back with an owner, the model is told nothing.
TEST_F(HandOverUndo, RestoredWithoutItsOwnerTheGraphicsModelIsToldItWasErased)
{
  const KaDbObjectId owner = m_pDb->addKaDbObject(newObject());
  for (const bool ownerless : {true, false})
  {
    {
      KaDbObjectPtr p = m_id.safeOpenObject(KaDb::kForWrite);
      p->disableUndoRecording(true);
      p->setOwnerId(ownerless ? KaDbObjectId() : owner);
      p->disableUndoRecording(false);
    }
    handOver(5);
    ErasedModel model;
    ModelCache cache;
    cache.m_pModel = &model;
    {
      KaDbObjectPtr p = m_id.safeOpenObject(KaDb::kForWrite);
      p->disableUndoRecording(true);
      p->setOwnerId(owner);
      p->disableUndoRecording(false);
      p->setGsNode(&cache);
    }
    m_pDb->undo();
    KaSmartPtr<KaTestObject> p = open();
    EXPECT_EQ(p->value(), 1);
    if (ownerless)
    {
      EXPECT_TRUE(p->ownerId().isNull());
      ASSERT_EQ(model.erased.size(), 1u);
      EXPECT_EQ(model.erased[0].first, p.get());
      EXPECT_EQ(model.erased[0].second, reinterpret_cast<std::intptr_t>(static_cast<KaDbStub*>(owner)));
    }
    else
      EXPECT_TRUE(model.erased.empty());
    p->setGsNode(nullptr);
  }
}
