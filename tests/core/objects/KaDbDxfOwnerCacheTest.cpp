#include "KaCoreFixture.h"
#include "KaDbDxfOwnerCache.h"
#include "KaMemoryDxfFiler.h"

#include <string>
#include <vector>

namespace
{
// A test filer that also shows each group's text, as the file reader's does, and counts the references read.
class TextDxfFilerBase : public KaMemoryDxfFilerBase
{
public:
  bool currentText(std::string_view& text) const override
  {
    text = texts.at(position() - 1);
    return true;
  }
  KaDbObjectId rdObjectId() override
  {
    ++reads;
    return KaMemoryDxfFilerBase::rdObjectId();
  }
  void addOwner(const std::string& text, const KaDbObjectId& id)
  {
    wrObjectId(330, id);
    texts.resize(groups.size());
    texts.back() = text;
  }
  std::vector<std::string> texts;
  int reads = 0;
};
using TextDxfFiler = KaStaticRxObject<TextDxfFilerBase>;

class DxfOwnerCache : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = newDatabase();
    m_ownerA = m_pDb->addKaDbObject(newObject(), KaDbObjectId());
    m_ownerB = m_pDb->addKaDbObject(newObject(), KaDbObjectId());
  }
  void TearDown() override
  {
    m_pDb.release();
    KaCoreTest::TearDown();
  }
  // Each owner's text read as the owner group of an object of its own (a filer of the drawing pDb): the
  // owners the objects took; reads counts the references looked up.
  std::vector<KaDbObjectId> readOwners(const std::vector<std::pair<std::string, KaDbObjectId>>& owners, int& reads,
                                       KaDbDatabase* pDb = nullptr)
  {
    std::vector<KaDbObjectId> taken;
    for (const auto& [text, id] : owners)
    {
      KaSmartPtr<KaTestObject> p(m_pDb->addKaDbObject(newObject(), KaDbObjectId()).safeOpenObject(KaDb::kForWrite));
      TextDxfFiler filer;
      filer.setDatabase(pDb ? pDb : m_pDb.get());
      filer.addOwner(text, id);
      EXPECT_EQ(p->dxfInFields(&filer), eOk);
      reads += filer.reads;
      taken.push_back(p->ownerId());
    }
    return taken;
  }
  KaDbDatabasePtr m_pDb;
  KaDbObjectId m_ownerA, m_ownerB;
};
} // namespace

TEST_F(DxfOwnerCache, AnOwnerNamedAgainIsNotLookedUpAgainWhileTheReadLasts)
{
  const std::vector<std::pair<std::string, KaDbObjectId>> owners = {
      {"1F", m_ownerA}, {"1F", m_ownerA}, {"20", m_ownerB}, {"20", m_ownerB}, {"1F", m_ownerA}, {"1f", m_ownerA}};
  const std::vector<KaDbObjectId> expected = {m_ownerA, m_ownerA, m_ownerB, m_ownerB, m_ownerA, m_ownerA};
  int reads = 0;
  EXPECT_EQ(KaDbDxfOwnerCache::current(), nullptr);
  EXPECT_EQ(readOwners(owners, reads), expected);
  EXPECT_EQ(reads, 6); // no read under way: each one looked up
  {
    KaDbDxfOwnerCache cache(m_pDb.get(), nullptr);
    EXPECT_EQ(KaDbDxfOwnerCache::current(), &cache);
    reads = 0;
    EXPECT_EQ(readOwners(owners, reads), expected);
    EXPECT_EQ(reads, 4); // the text the object before named is taken as it was found
    {
      // A filer of another drawing neither takes nor keeps what the read of this one found.
      KaDbDatabasePtr pOther = newDatabase();
      KaDbDxfOwnerCache inner(pOther.get(), nullptr);
      EXPECT_EQ(KaDbDxfOwnerCache::current(), &inner);
      reads = 0;
      EXPECT_EQ(readOwners({{"1f", m_ownerA}, {"1f", m_ownerA}}, reads), (std::vector<KaDbObjectId>{m_ownerA, m_ownerA}));
      EXPECT_EQ(reads, 2);
    }
    EXPECT_EQ(KaDbDxfOwnerCache::current(), &cache);
    reads = 0;
    EXPECT_EQ(readOwners({{"1f", m_ownerA}}, reads), std::vector<KaDbObjectId>{m_ownerA});
    EXPECT_EQ(reads, 0);
  }
  EXPECT_EQ(KaDbDxfOwnerCache::current(), nullptr);
}

TEST_F(DxfOwnerCache, ANullReferenceIsNotKept)
{
  KaDbDxfOwnerCache cache(m_pDb.get(), nullptr);
  int reads = 0;
  EXPECT_EQ(readOwners({{"0", KaDbObjectId()}, {"0", KaDbObjectId()}}, reads),
            (std::vector<KaDbObjectId>{KaDbObjectId(), KaDbObjectId()}));
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(cache.find("0", m_pDb.get(), nullptr), nullptr);
}
