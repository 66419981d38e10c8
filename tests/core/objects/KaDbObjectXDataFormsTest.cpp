// Extended data through the id-collecting filer's chain form and a file filer's form, and the undo of an
// erase putting an entity back at its place in its block.
#include "KaCoreFixture.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbHostAppServices.h"
#include "KaDbUndoObjFiler.h"
#include "KaDbXDataRegApp.h"
#include "KaDbXrecord.h"
#include "KaResBuf.h"
#include "KaResultOf.h"
#include "KaRoundTripHost.h"
#include "KaStaticRxObject.h"

#include <string>
#include <vector>

namespace
{
// Items as the undo copy keeps them, under another filer type.
template <KaDb::FilerType kType>
class TypedItems : public KaDbUndoObjFiler
{
public:
  explicit TypedItems(KaDbDatabase* pDb) : KaDbUndoObjFiler(pDb) {}
  KaDb::FilerType filerType() const override { return kType; }
  // A file gives references back as handles.
  void wrHardPointerId(const KaDbObjectId& id) override
  {
    if (kType == KaDb::kFileFiler)
      wrDbHandle(id.getHandle());
    else
      KaDbUndoObjFiler::wrHardPointerId(id);
  }
};

class XDataForms : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = m_host.createDatabase(true, KaDb::kEnglish);
  }
  void TearDown() override
  {
    m_pDb.release();
    KaCoreTest::TearDown();
  }
  // An object of the drawing with extended data of "ACAD" and of "MINE", registered after the defaults.
  KaSmartPtr<KaTestObject> withXData(KaDbDatabase* pDb)
  {
    pDb->newRegApp(KaString(L"MINE"));
    KaSmartPtr<KaTestObject> p = newObject();
    pDb->addKaDbObject(p.get());
    KaResBufPtr head = KaResBuf::newRb(1001, KaString(L"ACAD"));
    KaResBufPtr at = head;
    for (KaResBufPtr next : {KaResBuf::newRb(1000, KaString(L"text")), KaResBuf::newRb(1070, KaInt16(7)),
                             KaResBuf::newRb(1001, KaString(L"MINE")), KaResBuf::newRb(1040, 2.5)})
    {
      at->setNext(next.get());
      at = next;
    }
    p->setXData(head.get());
    return p;
  }
  static std::wstring text(const KaDbObject* p)
  {
    std::wstring out;
    for (KaResBufPtr r = p->xData(); !r.isNull(); r = r->next())
    {
      out += std::to_wstring(r->restype()) + L"=";
      if (r->restype() == 1001 || r->restype() == 1000)
        out += r->getString().c_str();
      else if (r->restype() == 1070)
        out += std::to_wstring(r->getInt16());
      else if (r->restype() == 1040)
        out += std::to_wstring(r->getDouble());
      out += L" ";
    }
    return out;
  }

  KaStaticRxObject<KaRoundTripHost> m_host;
  KaDbDatabasePtr m_pDb;
};

class EraseUndo : public XDataForms
{
protected:
  void SetUp() override
  {
    XDataForms::SetUp();
    m_pDb->disableUndoRecording(false);
    m_pDb->startUndoRecord();
  }
};
} // namespace

TEST_F(XDataForms, IdCollectionChainComesBackWhole)
{
  KaSmartPtr<KaTestObject> p = withXData(m_pDb.get());
  const std::wstring before = text(p.get());
  ASSERT_EQ(before, L"1001=ACAD 1000=text 1070=7 1001=MINE 1040=2.500000 ");
  auto pItems = KaRxObjectImpl<TypedItems<KaDb::kIdFiler>>::createObject(m_pDb.get());
  p->dwgOut(pItems.get());
  KaSmartPtr<KaTestObject> q = newObject();
  m_pDb->addKaDbObject(q.get());
  pItems->rewind();
  q->dwgIn(pItems.get());
  EXPECT_EQ(text(q.get()), before);

  // A chain holding a group no extended data has is refused, and the object keeps what it had.
  auto pBroken = KaRxObjectImpl<TypedItems<KaDb::kIdFiler>>::createObject(m_pDb.get());
  q->dwgOutFields(pBroken.get());
  pBroken->wrInt16(1071);
  pBroken->wrInt32(1);
  pBroken->wrInt16(40);
  pBroken->wrDouble(1.0);
  pBroken->rewind();
  EXPECT_EQ(kaResultOf([&] { q->dwgIn(pBroken.get()); }), eInvalidResBuf);
  EXPECT_EQ(text(q.get()), before);
}

TEST_F(XDataForms, FileFormRegistersAnApplicationTheDrawingLacks)
{
  KaSmartPtr<KaTestObject> p = withXData(m_pDb.get());
  auto pItems = KaRxObjectImpl<TypedItems<KaDb::kFileFiler>>::createObject(m_pDb.get());
  p->dwgOut(pItems.get());

  // Read back into this drawing: as written.
  KaSmartPtr<KaTestObject> q = newObject();
  m_pDb->addKaDbObject(q.get());
  pItems->rewind();
  q->dwgIn(pItems.get());
  EXPECT_EQ(text(q.get()), text(p.get()));

  // Read into a new drawing, where "MINE"'s handle names no application (the object read takes it there):
  // registered as "_APP" and its handle, named.
  KaDbDatabasePtr pOther = m_host.createDatabase(true, KaDb::kEnglish);
  const KaDbHandle mine = KaDbXDataRegApp::getRegAppId(KaString(L"MINE"), m_pDb.get()).getHandle();
  ASSERT_TRUE(pOther->getKaDbObjectId(mine).isNull());
  KaSmartPtr<KaTestObject> r = newObject();
  pOther->addKaDbObject(r.get());
  m_host.texts.clear();
  pItems->rewind();
  r->dwgIn(pItems.get());
  const std::wstring app = std::wstring(L"_APP") + mine.ascii().c_str();
  EXPECT_EQ(text(r.get()), L"1001=ACAD 1000=text 1070=7 1001=" + app + L" 1040=2.500000 ");
  ASSERT_EQ(m_host.texts.size(), 1u);
  // The object named as every repair names it, then messages 606 (the handle) and 563 "Invalid".
  EXPECT_EQ(m_host.texts[0].toUtf8().rfind("KATESTOBJECT handle " + mine.ascii().toUtf8() + ": ", 0), 0u)
      << m_host.texts[0].toUtf8();
  EXPECT_FALSE(pOther->newRegApp(KaString(app.c_str()))); // registered by the read

  // An application the drawing does not register cannot be written to a file: a clear error.
  KaSmartPtr<KaTestObject> loose = newObject(); // in no drawing: its applications go by name
  KaResBufPtr pChain = KaResBuf::newRb(1001, KaString(L"NOWHERE"));
  pChain->setNext(KaResBuf::newRb(1070, KaInt16(1)).get());
  loose->setXData(pChain.get());
  auto pOut = KaRxObjectImpl<TypedItems<KaDb::kFileFiler>>::createObject(pOther.get());
  EXPECT_EQ(kaResultOf([&] { loose->dwgOut(pOut.get()); }), eInvalidRegApp);
}

TEST_F(EraseUndo, AnErasedEntityComesBackToItsPlaceInItsBlock)
{
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
  pBlock->setName(L"Door");
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
  const KaDbObjectId block = pTable->add(pBlock.get());
  pTable.release();
  std::vector<KaDbObjectId> ids;
  for (int i = 0; i < 3; ++i)
  {
    ids.push_back(m_pDb->addKaDbObject(KaDbXrecord::createObject().get(), block));
    KaDbBlockTableRecordImpl::getImpl(pBlock.get())->appendLoadedId(ids.back());
  }
  pBlock.release();
  auto listed = [&] {
    std::vector<KaDbObjectId> out;
    KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::cast(block.safeOpenObject().get());
    KaDbBlockTableRecordImpl* pImpl = KaDbBlockTableRecordImpl::getImpl(p.get());
    for (KaDbObjectId id = pImpl->entNextWithErased(KaDbObjectId()); !id.isNull(); id = pImpl->entNextWithErased(id))
      out.push_back(id);
    return out;
  };
  struct Case
  {
    const char* name;
    bool listLosesIt;
  } cases[] = {{"still listed: it stays once", false}, {"lost by the list: put back at its place", true}};
  for (const Case& c : cases)
  {
    m_pDb->startUndoRecord();
    ids[1].safeOpenObject(KaDb::kForWrite)->erase();
    if (c.listLosesIt)
    {
      KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::cast(block.safeOpenObject(KaDb::kForWrite).get());
      KaDbBlockTableRecordImpl::getImpl(p.get())->remove(ids[1]);
    }
    m_pDb->undo();
    EXPECT_FALSE(ids[1].isErased()) << c.name;
    EXPECT_EQ(listed(), ids) << c.name;
    EXPECT_EQ(ids[1].safeOpenObject()->ownerId(), block) << c.name;
  }
}
