/*
 * Checks what the common part of a database object writes and reads through DWG and DXF filers
 * kept in memory. The filer type and version choose the form: copies leave out the owner, undo
 * data carries the erase state, and the extension dictionary is written differently by version.
 * Tests write an object, look at the recorded calls or groups, and often rewind and read the data
 * into an object again. The fixture supplies a database with one owner and two reactors.
 */
#include "KaCoreFixture.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbStub.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"

#include <algorithm>

namespace
{
class CommonFiling : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = newDatabase();
    m_owner = addObject();
    m_reactorA = addObject();
    m_reactorB = addObject();
  }
  void TearDown() override
  {
    m_pDb.release();
    KaCoreTest::TearDown();
  }
  // With the default owner the object is added under a null owner id.
  KaDbObjectId addObject(const KaDbObjectId& owner = KaDbObjectId())
  {
    KaSmartPtr<KaTestObject> p = newObject();
    return m_pDb->addKaDbObject(p, owner);
  }
  KaDbDatabasePtr m_pDb;
  KaDbObjectId m_owner, m_reactorA, m_reactorB;
};

// The log holds the name of each filer call, so this tells how often one kind of value was
// written.
int count(const std::vector<std::string>& log, const char* name)
{
  return static_cast<int>(std::count(log.begin(), log.end(), name));
}
} // namespace

TEST_F(CommonFiling, CopyFilerCarriesReactorsButNoOwner)
{
  const KaDbObjectId id = addObject(m_owner);
  KaSmartPtr<KaTestObject> p(id.safeOpenObject(KaDb::kForWrite));
  p->addPersistentReactor(m_reactorA);
  p->setValue(7);
  KaMemoryDwgFiler filer;
  filer.setFilerType(KaDb::kCopyFiler);
  p->dwgOut(&filer);
  EXPECT_EQ(count(filer.log, "wrSoftPointerId"), 1); // the reactor only

  KaSmartPtr<KaTestObject> q = newObject();
  // Reading starts at the current position, so the filer has to go back to the start after
  // writing.
  filer.rewind();
  q->dwgIn(&filer);
  EXPECT_EQ(q->value(), 7);
  EXPECT_TRUE(q->hasPersistentReactor(m_reactorA));
  EXPECT_TRUE(q->ownerId().isNull());
}

TEST_F(CommonFiling, UndoFormCarriesTheEraseStateAndFileFormDropsASelfOwner)
{
  const KaDbObjectId id = addObject(m_owner);
  {
    KaSmartPtr<KaTestObject> p(id.safeOpenObject(KaDb::kForWrite));
    m_pDb->disableUndoRecording(false);
    m_pDb->startUndoRecord(); // so that the erase keeps the object
    p->erase();
    KaMemoryDwgFiler undo;
    undo.setFilerType(KaDb::kUndoFiler);
    p->dwgOut(&undo);
    EXPECT_EQ(undo.bytes().at(0), 1); // erased flag ahead of the owner
    // Brings the object back first, so that the erased state seen below can only come from reading
    // the undo data.
    p->erase(false);
    undo.rewind();
    p->dwgIn(&undo);
    EXPECT_TRUE(id.isErased());
  }
  // The object is erased by now, and the second argument lets it be opened all the same.
  KaSmartPtr<KaTestObject> p(id.safeOpenObject(KaDb::kForWrite, true));
  KaMemoryDwgFiler file;
  file.setFilerType(KaDb::kFileFiler);
  // The fields are laid down by hand in reading order: owner, reactor count 0, null extension
  // dictionary, the test value 5, then the extended data size.
  file.wrSoftPointerId(id); // owner field naming the object itself
  file.wrInt32(0);
  file.wrHardOwnershipId(KaDbObjectId());
  file.wrInt32(5);
  file.wrInt16(0); // no extended data
  file.rewind();
  // This version expects the extension dictionary as a plain id, matching the null id written
  // above; a later form would read a flag there.
  file.setVersion(KaDb::kDHL_2000);
  p->dwgIn(&file);
  EXPECT_TRUE(p->ownerId().isNull());
}

TEST_F(CommonFiling, ExtensionDictionaryFormDependsOnTheVersion)
{
  KaSmartPtr<KaTestObject> p(addObject().safeOpenObject(KaDb::kForRead));
  KaMemoryDwgFiler v23;
  v23.setFilerType(KaDb::kFileFiler);
  v23.setVersion(KaDb::kDHL_2000);
  p->dwgOut(&v23);
  EXPECT_EQ(count(v23.log, "wrHardOwnershipId"), 1); // written even when null
  KaMemoryDwgFiler v24;
  v24.setFilerType(KaDb::kFileFiler);
  v24.setVersion(static_cast<KaDb::DwgVersion>(24));
  p->dwgOut(&v24);
  EXPECT_EQ(count(v24.log, "wrHardOwnershipId"), 0);
  // In this version a flag tells that there is no dictionary, so no null id is written.
  EXPECT_EQ(count(v24.log, "wrBool"), 1); // "none"
}

TEST_F(CommonFiling, DxfReactorGroupSkipsErasedReactorsInFilesOnly)
{
  const KaDbObjectId id = addObject(m_owner);
  {
    KaSmartPtr<KaTestObject> p(id.safeOpenObject(KaDb::kForWrite));
    p->addPersistentReactor(m_reactorA);
    p->addPersistentReactor(m_reactorB);
  }
  // Sets the flag on the stub directly, so the reactor counts as erased without an erase call on
  // the object.
  static_cast<KaDbStub*>(m_reactorB)->setFlags(kStubErased, true);
  KaSmartPtr<KaTestObject> p(id.safeOpenObject(KaDb::kForRead));
  for (const auto type : {KaDb::kFileFiler, KaDb::kCopyFiler})
  {
    KaMemoryDxfFiler filer;
    filer.setFilerType(type);
    p->dxfOutFields(&filer);
    int reactorIds = 0;
    bool inside = false;
    for (const auto& g : filer.groups)
    {
      // A 102 group opens or closes a section, so the closing one turns inside off. With 102
      // "{ACAD_REACTORS", 330, 102 "}", 330 the count is 1: the last 330 is the owner.
      if (g.code == 102)
        inside = g.text == L"{ACAD_REACTORS";
      else if (inside && g.code == 330)
        ++reactorIds;
    }
    EXPECT_EQ(reactorIds, type == KaDb::kFileFiler ? 1 : 2);
    EXPECT_EQ(filer.groups.front().code, 5);
    EXPECT_EQ(filer.groups.back().code, 330);
    EXPECT_EQ(filer.groups.back().id, m_owner);
  }
}

TEST_F(CommonFiling, DxfGroupsReadBack)
{
  const KaDbObjectId id = addObject(m_owner);
  KaMemoryDxfFiler filer;
  {
    KaSmartPtr<KaTestObject> p(id.safeOpenObject(KaDb::kForWrite));
    p->addPersistentReactor(m_reactorA);
    p->dxfOutFields(&filer);
  }
  // A second object without owner or reactors, so what it holds after reading must have come from
  // the groups.
  const KaDbObjectId other = addObject();
  KaSmartPtr<KaTestObject> q(other.safeOpenObject(KaDb::kForWrite));
  EXPECT_EQ(q->dxfInFields(&filer), eOk);
  EXPECT_TRUE(q->hasPersistentReactor(m_reactorA));
  EXPECT_EQ(q->ownerId(), m_owner);
  filer.setVersion(KaDb::kDHL_R12);
  EXPECT_EQ(q->dxfIn(&filer), eNotApplicable); // the base has no R12 form
}
