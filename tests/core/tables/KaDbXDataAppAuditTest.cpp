// The audit of extended data checks the application each block names: an erased record is brought back, an
// object of another kind in its place gives way to a record of its name, a name the table lacks is
// registered; a block repaired for its values keeps its application.

#include "KaDbAuditInfo.h"
#include "KaDbObjectImpl.h"
#include "KaDbStub.h"
#include "KaLayerFixture.h"
#include "KaResBuf.h"
#include "KaXData.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
class XDataAppAudit : public KaLayerTest
{
public:
  using KaLayerTest::addLayer;
  KaDbObjectId newApp(const wchar_t* name)
  {
    m_pDb->newRegApp(KaString(name));
    KaDbRegAppTablePtr pTable = KaDbRegAppTable::cast(m_pDb->getRegAppTableId().safeOpenObject(KaDb::kForRead).get());
    return pTable->getAt(KaString(name));
  }
  // A new carrier of one block, 1070 7, naming the application given by its record (the stub written in
  // the block's place, as a damaged drawing would have it).
  void carry(const KaDbObjectId& app)
  {
    m_pLayer = addLayer((L"Carrier" + std::to_wstring(++m_carriers)).c_str());
    newApp(L"CARRY");
    KaResBufPtr pHead = KaResBuf::newRb(1001, KaString(L"CARRY"));
    pHead->setNext(KaResBuf::newRb(1070, KaInt16(7)).get());
    m_pLayer->setXData(pHead.get());
    KaXData* pXd = KaDbObjectImpl::getImpl(m_pLayer.get())->xDataRecord();
    ASSERT_TRUE(pXd->getAppAsIdFlag());
    void* stub = static_cast<KaDbStub*>(app);
    std::memcpy(pXd->bytes().asArrayPtr(), &stub, sizeof(void*));
  }
  int m_carriers = 0;
  int audit(bool fix, int* pFixed = nullptr)
  {
    KaDbAuditInfo info;
    info.setFixErrors(fix);
    KaDbObjectImpl::getImpl(m_pLayer.get())->auditXData(&info);
    if (pFixed)
      *pFixed = info.numFixes();
    return info.numErrors();
  }
};
} // namespace

TEST_F(XDataAppAudit, ApplicationsAreCheckedAndRepaired)
{
  struct Case
  {
    const char* what;
    // Makes the block's application invalid (or not) and answers the name the repaired block is under.
    std::function<KaString(XDataAppAudit&)> make;
    int errors;
  };
  const std::vector<Case> cases = {
      {"a live application", [](XDataAppAudit& t) { t.carry(t.newApp(L"LIVE")); return KaString(L"LIVE"); }, 0},
      {"an erased application",
       [](XDataAppAudit& t) {
         const KaDbObjectId app = t.newApp(L"GONE");
         t.carry(app);
         EXPECT_EQ(app.safeOpenObject(KaDb::kForWrite)->erase(), eOk);
         return KaString(L"GONE");
       },
       1},
      {"a layer in the application's place",
       [](XDataAppAudit& t) {
         const KaString name = KaString(L"Walls") + KaString(std::to_wstring(t.m_carriers).c_str());
         t.carry(t.addLayer(name.c_str())->objectId());
         return name;
       },
       1},
  };
  for (const Case& c : cases)
    for (const bool fix : {false, true})
    {
      SCOPED_TRACE(std::string(c.what) + (fix ? ", fixing" : ""));
      const KaString name = c.make(*this);
      int fixed = -1;
      EXPECT_EQ(audit(fix, &fixed), c.errors);
      EXPECT_EQ(fixed, fix ? c.errors : 0);
      if (!fix)
        continue;
      // Repaired: the block is under a live record of the name, and a second audit finds nothing.
      KaDbRegAppTablePtr pTable = KaDbRegAppTable::cast(m_pDb->getRegAppTableId().safeOpenObject(KaDb::kForRead).get());
      EXPECT_TRUE(pTable->has(name));
      KaResBufPtr pData = m_pLayer->xData(name.c_str());
      ASSERT_FALSE(pData.isNull());
      EXPECT_EQ(pData->next()->getInt16(), 7);
      EXPECT_EQ(audit(true), 0);
    }
}

TEST_F(XDataAppAudit, BlockCutAtAnInvalidCodeKeepsItsApplication)
{
  newApp(L"NUM");
  KaResBufPtr pHead = KaResBuf::newRb(1001, KaString(L"NUM"));
  pHead->setNext(KaResBuf::newRb(1070, KaInt16(3)).get());
  m_pLayer->setXData(pHead.get());
  // A block with an invalid code in the middle: 1070 1, code 1006, 1070 2.
  KaXData* pXd = KaDbObjectImpl::getImpl(m_pLayer.get())->xDataRecord();
  ASSERT_TRUE(pXd->getAppAsIdFlag());
  const KaUInt8 bad[] = {70, 1, 0, 6, 0, 0, 70, 2, 0};
  KaXData::Item item;
  item.setAppId(newApp(L"BAD"));
  item.m_dataLength = sizeof(bad);
  item.m_pData = bad;
  KaUInt32 pos = pXd->endPos();
  pXd->setNextItem(pos, item, m_pDb.get());
  int fixed = 0;
  EXPECT_EQ(audit(true, &fixed), 1);
  EXPECT_EQ(fixed, 1);
  KaResBufPtr pKept = m_pLayer->xData(L"BAD");
  ASSERT_FALSE(pKept.isNull());
  EXPECT_EQ(pKept->next()->getInt16(), 1);
  EXPECT_TRUE(pKept->next()->next().isNull());
  EXPECT_EQ(m_pLayer->xData(L"NUM")->next()->getInt16(), 3);
  EXPECT_EQ(audit(true), 0);
}
