/*
 * Builds small rings of dictionaries that list one another, or a chain nested very deep, and
 * checks that saving, loading, auditing, erasing and climbing owner links all end on them. Most
 * tests call build() for a shape, run one operation on the open dictionaries, and then compare
 * three things: the warnings the host collected, the mark bits on the id stubs, and the entries
 * still listed. Warnings and ids are shared fixture state, so build() clears both before it makes
 * the next ring. A test that saves or audits twice on the same objects clears the warnings itself
 * in between.
 */
#include "KaCoreFixture.h"
#include "KaDbAuditInfo.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryImpl.h"
#include "KaDbOwnershipWalk.h"
#include "KaDbStub.h"
#include "KaDbXrecord.h"
#include "KaRoundTripHost.h"
#include "KaStaticRxObject.h"

#include <string>
#include <vector>

namespace
{
// Host services that keep the text warnings.
class WarningHost : public KaRoundTripHost
{
public:
  using KaRoundTripHost::warning;
  // The using declaration above keeps the base overloads visible, which this override would
  // otherwise hide.
  void warning(const char*, const KaString& text) override { texts.emplace_back(text.c_str()); }
  // Hides the base host's member of the same name. Plain std::wstring elements let a test compare
  // the whole list with text it builds, so a surplus warning fails too.
  std::vector<std::wstring> texts;
};

// A ring of dictionaries, each listing the next under "NEXT" and the last listing the first.
struct Shape
{
  // With 1 the dictionary lists itself, which the warnings word differently from a longer ring.
  int size;
  // Owner links follow the entries all the way round, as setAt makes them; otherwise the first one
  // belongs to the database and only the last entry, as a damaged file holds it, closes the ring.
  bool ownersLoop;
};
const Shape kShapes[] = {{1, false}, {1, true}, {2, false}, {2, true}, {3, false}, {3, true}};

// Label for failure messages, since the tests loop over shapes: {2, true} gives "2 owners loop".
std::string nameOf(const Shape& s)
{
  return std::to_string(s.size) + (s.ownersLoop ? " owners loop" : " owners end");
}

class OwnershipCycle : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = m_host.createDatabase(false, KaDb::kEnglish);
  }
  // Undoes SetUp in reverse: the database goes before the base fixture takes down its part.
  void TearDown() override
  {
    m_ids.clear();
    m_pDb.release();
    KaCoreTest::TearDown();
  }

  // First adds the dictionaries, all owned by the database, then links them. For {3, false} the
  // entries run 0 to 1, 1 to 2 and 2 to 0, while the owner of 0 stays the database.
  void build(const Shape& shape)
  {
    m_ids.clear();
    m_host.texts.clear();
    for (int i = 0; i < shape.size; ++i)
    {
      KaDbDictionaryPtr p = KaDbDictionary::createObject();
      m_ids.push_back(m_pDb->addKaDbObject(p, m_pDb->objectId()));
    }
    // Does nothing for size 1, where the closing entry below is the only one.
    for (int i = 0; i + 1 < shape.size; ++i)
      open(i)->setAt(L"NEXT", open(i + 1).get());
    KaDbDictionaryPtr pLast = open(shape.size - 1);
    // setAt makes the last dictionary the owner of the first; push_back on the impl only adds the
    // list item and leaves the owner link alone.
    if (shape.ownersLoop)
      pLast->setAt(L"NEXT", open(0).get());
    else
      KaDbDictionaryImpl::getImpl(pLast.get())->push_back(KaDbDictItem(KaString(L"NEXT"), m_ids[0]));
  }
  KaDbDictionaryPtr open(int i, KaDb::OpenMode mode = KaDb::kForWrite) const
  {
    return KaDbDictionary::cast(m_ids[i].safeOpenObject(mode).get());
  }
  // Looks for the id, not for the name "NEXT", so an entry replaced under the same name counts as
  // gone.
  bool lists(int i, int j) const { return open(i, KaDb::kForRead)->has(m_ids[j]); }
  std::wstring handleOf(int i) const { return m_ids[i].getHandle().ascii().c_str(); }
  void clearMarks(KaUInt32 bits) const
  {
    for (const KaDbObjectId& id : m_ids)
      static_cast<KaDbStub*>(id)->setFlags(bits, false);
  }
  // Only the starting dictionary is converted by hand; the others have to be reached through its
  // entries.
  void save(int from = 0)
  {
    KaDbDictionaryPtr p = open(from);
    KaDbObjectImpl::getImpl(p.get())->decomposeForSave(p.get(), KaDb::kDxf, KaDb::kDHL_2018);
  }
  // Every dictionary audited in id order, as the whole-drawing audit does.
  void audit(KaDbAuditInfo& info)
  {
    // A run that only reports opens for read, so it must get by without write access.
    for (int i = 0; i < static_cast<int>(m_ids.size()); ++i)
      open(i, info.fixErrors() ? KaDb::kForWrite : KaDb::kForRead)->audit(&info);
  }

  // Declared before m_pDb, so it is destroyed after the database it created.
  KaStaticRxObject<WarningHost> m_host;
  KaDbDatabasePtr m_pDb;
  // In ring order: m_ids[i] lists m_ids[i + 1], and the last lists m_ids[0].
  std::vector<KaDbObjectId> m_ids;
};
} // namespace

TEST_F(OwnershipCycle, SaveConversionConvertsEachOnceAndNamesTheCycle)
{
  for (const Shape& shape : kShapes)
  {
    build(shape);
    save();
    for (const KaDbObjectId& id : m_ids)
      EXPECT_TRUE(id->isSet(kStubOwnershipChecked)) << nameOf(shape);
    // The save starts at dictionary 0, so the entry that leads back to it is in the last one,
    // whichever way the owner links run.
    const int last = shape.size - 1;
    const std::wstring what = shape.size == 1 ? L"lists the dictionary itself" : L"lists its own owner";
    EXPECT_EQ(m_host.texts, std::vector<std::wstring>{L"DICTIONARY handle " + handleOf(last) + L": entry \"NEXT\" " +
                                                       what + L" (cycle), written as it is"})
        << nameOf(shape);
    EXPECT_TRUE(lists(last, 0)) << "kept without audit, " << nameOf(shape);
    clearMarks(kStubOwnershipChecked | kStubOnOwnershipPath);
  }
}

TEST_F(OwnershipCycle, LoadConversionComposesEachOnce)
{
  for (const Shape& shape : kShapes)
  {
    build(shape);
    // Cleared first, so that a mark found afterwards can only come from the call below.
    clearMarks(kStubComposedForLoad);
    open(0)->composeForLoad(KaDb::kDxf, KaDb::kDHL_2018, nullptr);
    for (const KaDbObjectId& id : m_ids)
      EXPECT_TRUE(id->isSet(kStubComposedForLoad)) << nameOf(shape);
    // The path mark is for the walk alone and must be off again when it ends.
    EXPECT_FALSE(m_ids[0]->isSet(kStubOnOwnershipPath));
    EXPECT_TRUE(m_host.texts.empty()) << "the audit or the save names it, " << nameOf(shape);
  }
}

TEST_F(OwnershipCycle, AuditRemovesTheEntryThatClosesTheCycle)
{
  for (const Shape& shape : kShapes)
  {
    build(shape);
    KaDbAuditInfo info;
    info.setFixErrors(true);
    audit(info);
    // Owner links that end at the database name the last entry as the stray one; owner links that loop
    // leave nothing better than the first dictionary audited.
    const int cut = shape.ownersLoop ? 0 : shape.size - 1;
    const std::wstring what = shape.size == 1 ? L"the dictionary itself" : L"its own owner";
    EXPECT_EQ(m_host.texts, std::vector<std::wstring>{L"DICTIONARY handle " + handleOf(cut) +
                                                       L": entry \"NEXT\" removed, it listed " + what + L" (cycle)"})
        << nameOf(shape);
    EXPECT_EQ(info.numErrors(), 1) << nameOf(shape);
    EXPECT_EQ(info.numFixes(), 1) << nameOf(shape);
    // (i + 1) % size is the next dictionary round the ring. With size 3 and cut 2, lists(2, 0)
    // must be false while lists(0, 1) and lists(1, 2) stay true.
    for (int i = 0; i < shape.size; ++i)
      EXPECT_EQ(lists(i, (i + 1) % shape.size), i != cut) << i << ", " << nameOf(shape);
    for (const KaDbObjectId& id : m_ids)
      EXPECT_FALSE(id.isErased()) << "no object is lost, " << nameOf(shape);

    // The cut has turned the ring into a chain, so a save finds no cycle left to name.
    m_host.texts.clear();
    save(shape.size - 1);
    EXPECT_TRUE(m_host.texts.empty()) << nameOf(shape);
  }
}

TEST_F(OwnershipCycle, AuditWithoutRepairOnlyReports)
{
  // Fixing is not switched on here: the finding counts as an error but not as a fix, and the entry
  // stays.
  build({2, false});
  KaDbAuditInfo info;
  audit(info);
  EXPECT_EQ(m_host.texts, std::vector<std::wstring>{L"DICTIONARY handle " + handleOf(1) +
                                                     L": entry \"NEXT\" lists its own owner (cycle), left as it is"});
  EXPECT_EQ(info.numErrors(), 1);
  EXPECT_EQ(info.numFixes(), 0);
  EXPECT_TRUE(lists(1, 0));
}

TEST_F(OwnershipCycle, AnExtensionDictionaryThatLeadsBackIsDropped)
{
  // An xrecord's extension dictionary that, as a damaged file says, belongs to the database and lists
  // the xrecord again.
  KaDbXrecordPtr pRec = KaDbXrecord::createObject();
  const KaDbObjectId recId = m_pDb->addKaDbObject(pRec, m_pDb->objectId());
  KaDbDictionaryPtr pXDict = KaDbDictionary::createObject();
  const KaDbObjectId xdictId = m_pDb->addKaDbObject(pXDict, m_pDb->objectId());
  KaDbDictionaryImpl::getImpl(pXDict.get())->push_back(KaDbDictItem(KaString(L"BACK"), recId));
  KaDbObjectImpl::getImpl(pRec.get())->setXDictionaryStub(xdictId);
  // Lets go of the dictionary opened for write before the save and the audit walk into it.
  pXDict = nullptr;

  KaDbObjectImpl::getImpl(pRec.get())->decomposeForSave(pRec.get(), KaDb::kDxf, KaDb::kDHL_2018);
  const std::wstring xdictName = L"DICTIONARY handle " + std::wstring(xdictId.getHandle().ascii().c_str());
  EXPECT_EQ(m_host.texts, std::vector<std::wstring>{xdictName + L": entry \"BACK\" lists its own owner (cycle), "
                                                                L"written as it is"});
  m_host.texts.clear();

  KaDbAuditInfo info;
  info.setFixErrors(true);
  // The audit breaks the other link of this loop: the save named the entry "BACK", but here the
  // xrecord gives up its extension dictionary, which itself is not erased.
  pRec->audit(&info);
  EXPECT_EQ(m_host.texts, std::vector<std::wstring>{L"XRECORD handle " + std::wstring(recId.getHandle().ascii().c_str()) +
                                                     L": extension dictionary (handle " +
                                                     xdictId.getHandle().ascii().c_str() +
                                                     L") dropped, it leads back to the object (cycle)"});
  EXPECT_TRUE(pRec->extensionDictionary().isNull());
  EXPECT_FALSE(xdictId.isErased());
}

TEST_F(OwnershipCycle, EraseEndsAndNeverTakesAnOwnerAlong)
{
  for (const Shape& shape : kShapes)
  {
    build(shape);
    open(0)->erase();
    EXPECT_TRUE(m_ids[0].isErased()) << nameOf(shape);
    // Told through its reactor, the dictionary that listed the first one lets it go.
    const int last = shape.size - 1;
    // With size 1 the only dictionary is the one just erased.
    if (last > 0)
    {
      // An entry added by push_back stays although its object is erased; one made by setAt goes.
      EXPECT_EQ(lists(last, 0), !shape.ownersLoop) << nameOf(shape);
    }
  }

  // Replacing an entry that names the dictionary itself or its owner takes it out without erasing it.
  for (const Shape& shape : {Shape{1, false}, Shape{2, false}})
  {
    build(shape);
    const int last = shape.size - 1;
    open(last)->setAt(L"NEXT", KaDbXrecord::createObject().get());
    EXPECT_FALSE(lists(last, 0)) << nameOf(shape);
    EXPECT_FALSE(m_ids[0].isErased()) << nameOf(shape);
    EXPECT_FALSE(m_ids[last].isErased()) << nameOf(shape);
  }
}

TEST_F(OwnershipCycle, OwnerClimbEndsOnLoopsOfOwnerLinks)
{
  // Here 0 owns 1, 1 owns 2 and 2 owns 0, so each dictionary is above the others and a climb never
  // meets a null owner.
  build({3, true});
  EXPECT_TRUE(KaDbOwnershipWalk::isSelfOrOwner(m_ids[1], m_ids[0]));
  EXPECT_TRUE(KaDbOwnershipWalk::isSelfOrOwner(m_ids[0], m_ids[0]));
  KaDbXrecordPtr pOutside = KaDbXrecord::createObject();
  EXPECT_FALSE(KaDbOwnershipWalk::isSelfOrOwner(m_pDb->addKaDbObject(pOutside), m_ids[0]));
  EXPECT_FALSE(KaDbOwnershipWalk::isSelfOrOwner(KaDbObjectId::kNull, m_ids[0]));
  // Getting from 0 back to 0 takes three steps, by way of 2 and 1, so a limit of 3 finds the loop
  // and a limit of 2 does not.
  EXPECT_TRUE(KaDbOwnershipWalk::isOnOwnerLoop(m_ids[0], 3));
  EXPECT_FALSE(KaDbOwnershipWalk::isOnOwnerLoop(m_ids[0], 2));
}

TEST_F(OwnershipCycle, DeepNestingNeedsNoDeepStack)
{
  // Far deeper than a recursion per level could go on the stack of a test thread.
  constexpr int kDepth = 100000;
  m_ids.clear();
  KaDbObjectId owner = m_pDb->objectId();
  for (int i = 0; i < kDepth; ++i)
  {
    KaDbDictionaryPtr p = KaDbDictionary::createObject();
    m_ids.push_back(m_pDb->addKaDbObject(p, owner));
    // The owner was already given to addKaDbObject, so only the list item is missing. Entries and
    // owner links then agree, and the audit below has nothing to report.
    if (i > 0)
      KaDbDictionaryImpl::getImpl(open(i - 1).get())->push_back(KaDbDictItem(KaString(L"IN"), m_ids.back()));
    owner = m_ids.back();
  }
  save();
  // The innermost dictionary is reached only through all the levels above it, so its mark stands
  // for the whole walk.
  EXPECT_TRUE(m_ids.back()->isSet(kStubOwnershipChecked));
  clearMarks(kStubComposedForLoad);
  open(0)->composeForLoad(KaDb::kDxf, KaDb::kDHL_2018, nullptr);
  EXPECT_TRUE(m_ids.back()->isSet(kStubComposedForLoad));
  KaDbAuditInfo info;
  info.setFixErrors(true);
  audit(info);
  EXPECT_EQ(info.numErrors(), 0);
  EXPECT_TRUE(m_host.texts.empty());
}
