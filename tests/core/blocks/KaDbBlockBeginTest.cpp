#include "../tables/KaTablesFixture.h"
#include "KaDbBlockBegin.h"
#include "KaDbBlockEnd.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableImpl.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbSequenceEnd.h"
#include "KaGeExtents3d.h"
#include "KaMemoryDxfFiler.h"
#include "KaDbXrecord.h"

namespace
{
class Markers : public KaTablesTest
{
protected:
  void SetUp() override
  {
    KaTablesTest::SetUp();
    m_pTable = KaDbBlockTable::createObject();
    KaDbDatabaseFiling(m_pDb.get()).tableId(KaDbDatabaseFiling::kBlockTable) = m_pDb->addKaDbObject(m_pTable.get());
    m_pTable.release();
  }
  KaDbBlockTablePtr table()
  {
    return KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForRead).get());
  }
  // An R12 BLOCK read into a marker of the drawing that has no block yet.
  KaResult readR12Block(const wchar_t* name, KaDbObjectId& markerId)
  {
    KaDbBlockBeginPtr pMarker = KaDbBlockBegin::createObject();
    markerId = m_pDb->addKaDbObject(pMarker.get());
    KaMemoryDxfFiler filer;
    filer.setVersion(KaDb::kDHL_R12);
    filer.setFilerType(KaDb::kFileFiler);
    filer.setDatabase(m_pDb.get());
    filer.groups.push_back({2, "", 0, KaString(name)});
    KaMemoryDxfFilerBase::Group flags;
    flags.code = 70;
    filer.groups.push_back(flags);
    KaMemoryDxfFilerBase::Group origin;
    origin.code = 10;
    origin.point = KaGePoint3d(1, 2, 0);
    filer.groups.push_back(origin);
    return pMarker->dxfInFields_R12(&filer);
  }

  KaDbBlockTablePtr m_pTable;
};

TEST_F(Markers, AnR12BlockMakesItsRecordAndADuplicateLeavesNothingBehind)
{
  KaDbObjectId first, second;
  ASSERT_EQ(readR12Block(L"Door", first), eOk);
  const KaDbObjectId door = table()->getAt(L"Door");
  ASSERT_FALSE(door.isNull());
  EXPECT_EQ(first->owner(), static_cast<KaDbStub*>(door));
  KaDbBlockTableRecordPtr pDoor = KaDbBlockTableRecord::cast(door.safeOpenObject().get());
  EXPECT_EQ(pDoor->origin(), KaGePoint3d(1, 2, 0));
  EXPECT_EQ(KaDbBlockTableRecordImpl::getImpl(pDoor.get())->m_blockBeginId, first);
  const std::size_t records = KaDbBlockTableImpl::getImpl(table().get())->itemCount();
  EXPECT_GT(static_cast<KaUInt64>(m_pDb->handseed()), static_cast<KaUInt64>(door.getHandle()));

  // The same name again: no record is made, the marker goes, and the next object takes a new handle.
  const KaUInt64 seed = static_cast<KaUInt64>(m_pDb->handseed());
  EXPECT_EQ(readR12Block(L"DOOR", second), eWasErased);
  EXPECT_TRUE(second.isErased());
  EXPECT_EQ(KaDbBlockTableImpl::getImpl(table().get())->itemCount(), records);
  EXPECT_TRUE(m_pDb->getKaDbObjectId(KaDbHandle(seed + 1), false).isNull()) << "an object without an owner was made";
  const KaDbObjectId next = m_pDb->addKaDbObject(KaDbBlockEnd::createObject().get());
  EXPECT_GT(static_cast<KaUInt64>(next.getHandle()), static_cast<KaUInt64>(second.getHandle()));
}

TEST_F(Markers, TheBlockMarkerWritesItsBlocksData)
{
  KaDbObjectId marker;
  ASSERT_EQ(readR12Block(L"Door", marker), eOk);
  KaMemoryDxfFiler out;
  out.setVersion(KaDb::kDHL_2018);
  out.setFilerType(KaDb::kFileFiler);
  KaDbObjectPtr pMarker = marker.safeOpenObject();
  KaDbBlockBegin::cast(pMarker.get())->KaDbBlockBegin::dxfOutFields(&out);
  std::map<int, KaString> texts;
  for (const auto& g : out.groups)
    texts.emplace(g.code, g.text);
  EXPECT_EQ(texts[2], KaString(L"Door"));
  EXPECT_EQ(texts[3], KaString(L"Door"));
  EXPECT_EQ(texts[100], KaString(L"AcDbEntity"));
}

TEST_F(Markers, ASequenceEndRefusesToBeErasedAlone)
{
  KaDbSequenceEndPtr pEnd = KaDbSequenceEnd::createObject();
  const KaDbObjectId id = m_pDb->addKaDbObject(pEnd.get());
  EXPECT_EQ(pEnd->erase(), static_cast<KaResult>(116));
  EXPECT_FALSE(id.isErased());
  KaSmartPtr<KaDbEntity> pCopy;
  EXPECT_EQ(pEnd->getTransformedCopy(KaGeMatrix3d(), pCopy), eNotApplicable);
  EXPECT_TRUE(pCopy.isNull());
}

TEST_F(Markers, MarkersHaveNoExtents)
{
  KaGeExtents3d box;
  EXPECT_EQ(KaDbSequenceEnd::createObject()->getGeomExtents(box), eInvalidExtents);
  EXPECT_EQ(KaDbBlockBegin::createObject()->getGeomExtents(box), eInvalidExtents);
  EXPECT_EQ(KaDbBlockEnd::createObject()->getGeomExtents(box), eInvalidExtents);
}
} // namespace

#include "KaDbBlockReference.h"

namespace
{
TEST_F(Markers, ABlockReferenceFindsItsBlockByNameAndListsItself)
{
  KaDbObjectId marker;
  ASSERT_EQ(readR12Block(L"Door", marker), eOk);
  KaDbBlockReferencePtr pInsert = KaDbBlockReference::createObject();
  const KaDbObjectId insert = m_pDb->addKaDbObject(pInsert.get());
  KaMemoryDxfFiler in;
  in.setVersion(KaDb::kDHL_R12);
  in.setFilerType(KaDb::kFileFiler);
  in.groups.push_back({2, "", 0, KaString(L"Door")});
  KaMemoryDxfFilerBase::Group angle;
  angle.code = 50;
  angle.real = 90.0;
  in.groups.push_back(angle);
  ASSERT_EQ(pInsert->dxfInFields_R12(&in), eOk);
  EXPECT_NEAR(pInsert->rotation(), 3.14159265358979323846 / 2, 1e-12);
  const KaDbObjectId door = table()->getAt(L"Door");
  EXPECT_EQ(pInsert->blockTableRecord(), door);
  KaDbObjectIdArray refs;
  KaDbBlockTableRecord::cast(door.safeOpenObject().get())->getBlockReferenceIds(refs);
  ASSERT_EQ(refs.length(), 1);
  EXPECT_EQ(refs[0], insert);
  EXPECT_EQ(codeOf([&] { pInsert->setScaleFactors(KaGeScale3d(1.0, 0.0, 1.0)); }), eInvalidInput);
  KaMemoryDxfFiler out;
  out.setVersion(KaDb::kDHL_R12);
  pInsert->dxfOutFields_R12(&out);
  bool sawAngle = false;
  for (const auto& g : out.groups)
    sawAngle = sawAngle || (g.code == 50 && std::abs(g.real - 90.0) < 1e-9);
  EXPECT_TRUE(sawAngle);
}

// A block that scales uniformly only refuses other scales; a new normal keeps the point in the plane.
TEST_F(Markers, ABlockReferenceKeepsItsBlocksScalingAndItsPlanePoint)
{
  KaDbObjectId marker;
  ASSERT_EQ(readR12Block(L"Door", marker), eOk);
  const KaDbObjectId door = table()->getAt(L"Door");
  KaDbBlockReferencePtr pInsert = KaDbBlockReference::createObject();
  pInsert->setBlockTableRecord(door);
  m_pDb->addKaDbObject(pInsert.get());
  KaDbBlockTableRecord::cast(door.safeOpenObject(KaDb::kForWrite).get())->setBlockScaling(KaDbBlockTableRecord::kUniform);
  EXPECT_EQ(codeOf([&] { pInsert->setScaleFactors(KaGeScale3d(1.0, 2.0, 1.0)); }), static_cast<KaResult>(137));
  EXPECT_EQ(pInsert->scaleFactors(), KaGeScale3d(1.0));
  pInsert->setScaleFactors(KaGeScale3d(2.0));
  EXPECT_EQ(pInsert->scaleFactors(), KaGeScale3d(2.0));
  KaDbBlockTableRecord::cast(door.safeOpenObject(KaDb::kForWrite).get())->setBlockScaling(KaDbBlockTableRecord::kAny);
  pInsert->setScaleFactors(KaGeScale3d(1.0, 2.0, 1.0));
  EXPECT_EQ(pInsert->scaleFactors(), KaGeScale3d(1.0, 2.0, 1.0));

  // At (1, 2, 3) of its plane: the plane of normal X puts that point at (3, 1, 2) of the world (the plane's
  // x axis is the world's Y, its y axis the world's Z).
  pInsert->setScaleFactors(KaGeScale3d(1.0));
  pInsert->setPosition(KaGePoint3d(1.0, 2.0, 3.0));
  pInsert->setNormal(KaGeVector3d(2.0, 0.0, 0.0));
  EXPECT_EQ(pInsert->normal(), KaGeVector3d(1.0, 0.0, 0.0));
  EXPECT_TRUE(pInsert->position().isEqualTo(KaGePoint3d(3.0, 1.0, 2.0)));
  // The block's base point lands there.
  KaGePoint3d world = KaDbBlockTableRecordImpl::getImpl(
                          KaDbBlockTableRecord::cast(door.safeOpenObject().get()).get())->m_origin;
  world.transformBy(pInsert->blockTransform());
  EXPECT_TRUE(world.isEqualTo(KaGePoint3d(3.0, 1.0, 2.0))) << world.x << " " << world.y << " " << world.z;
  EXPECT_EQ(codeOf([&] { pInsert->setNormal(KaGeVector3d(0.0, 0.0, 0.0)); }), eInvalidInput);
}
} // namespace

#include "KaDbAuditInfo.h"
#include "KaDbBlockReferenceImpl.h"

namespace
{
// A zero scale factor read from a file becomes 1.0; an erased block comes back.
TEST_F(Markers, TheAuditOfAReferenceRepairsItsScaleAndBringsBackItsBlock)
{
  KaDbObjectId marker;
  ASSERT_EQ(readR12Block(L"Door", marker), eOk);
  const KaDbObjectId door = table()->getAt(L"Door");
  KaDbBlockReferencePtr pInsert = KaDbBlockReference::createObject();
  m_pDb->addKaDbObject(pInsert.get());
  pInsert->setBlockTableRecord(door);
  KaDbBlockReferenceImpl::getImpl(pInsert.get())->setScale(KaGeScale3d(0.0, 2.0, 0.0));
  door.safeOpenObject(KaDb::kForWrite)->erase();
  // The scale is mended with or without fixing: an insert cannot stand with a zero factor.
  struct Cases
  {
    bool fix;
    KaGeScale3d scale;
    bool erased;
    int fixes;
  } const cases[] = {{false, KaGeScale3d(1.0, 2.0, 1.0), true, 1}, {true, KaGeScale3d(1.0, 2.0, 1.0), false, 2}};
  for (const Cases& c : cases)
  {
    KaDbBlockReferenceImpl::getImpl(pInsert.get())->setScale(KaGeScale3d(0.0, 2.0, 0.0));
    KaDbAuditInfo audit;
    audit.setFixErrors(c.fix);
    KaDbBlockReferenceImpl::getImpl(pInsert.get())->audit(&audit);
    EXPECT_EQ(audit.numErrors(), 2) << c.fix;
    EXPECT_EQ(audit.numFixes(), c.fixes);
    EXPECT_EQ(pInsert->scaleFactors().sy, c.scale.sy);
    EXPECT_EQ(pInsert->scaleFactors().sx, c.scale.sx);
    EXPECT_EQ(door.isErased(), c.erased);
  }
}

// Attributes without their SEQEND (a damaged file): named, and with fixing a new one carries the insert's layer.
TEST_F(Markers, TheAuditGivesAttributesTheirMissingSequenceEnd)
{
  KaDbBlockReferencePtr pInsert = KaDbBlockReference::createObject();
  const KaDbObjectId insert = m_pDb->addKaDbObject(pInsert.get());
  KaDbBlockReferenceImpl* pImpl = KaDbBlockReferenceImpl::getImpl(pInsert.get());
  pImpl->appendLoadedId(m_pDb->addKaDbObject(KaDbXrecord::createObject().get(), insert)); // as a file lists it
  const KaDbObjectId notAnEnd = m_pDb->addKaDbObject(KaDbXrecord::createObject().get(), insert);
  for (bool fix : {false, true})
  {
    SCOPED_TRACE(fix);
    pImpl->m_seqEndId = notAnEnd;
    KaDbAuditInfo audit;
    audit.setFixErrors(fix);
    pImpl->auditSeqEnd(&audit);
    EXPECT_EQ(audit.numErrors(), 1);
    EXPECT_EQ(audit.numFixes(), fix ? 1 : 0);
    EXPECT_EQ(pInsert->seqEndId() == notAnEnd, !fix);
  }
  KaDbSequenceEndPtr pEnd = KaDbSequenceEnd::cast(pInsert->seqEndId().safeOpenObject().get());
  ASSERT_FALSE(pEnd.isNull());
  EXPECT_EQ(pEnd->ownerId(), insert);
  // Sound now: nothing more to say.
  KaDbAuditInfo again;
  pImpl->auditSeqEnd(&again);
  EXPECT_EQ(again.numErrors(), 0);
}
} // namespace

namespace
{
// A long list of references stays free of doubles, also after a removal and after it was emptied.
TEST_F(Markers, ManyReferencesToOneBlockAreListedOnceEach)
{
  KaDbObjectId marker;
  ASSERT_EQ(readR12Block(L"Door", marker), eOk);
  const KaDbObjectId door = table()->getAt(L"Door");
  KaDbBlockTableRecordPtr pDoor = KaDbBlockTableRecord::cast(door.safeOpenObject(KaDb::kForWrite).get());
  KaDbBlockTableRecordImpl* pImpl = KaDbBlockTableRecordImpl::getImpl(pDoor.get());
  std::vector<KaDbObjectId> inserts;
  for (int i = 0; i < 80; ++i)
    inserts.push_back(m_pDb->addKaDbObject(KaDbBlockReference::createObject().get()));
  auto listed = [&] {
    KaDbObjectIdArray refs;
    pDoor->getBlockReferenceIds(refs);
    return refs.length();
  };
  for (int pass = 0; pass < 2; ++pass)
    for (const KaDbObjectId& id : inserts)
      pImpl->addReferenceId(id);
  EXPECT_EQ(listed(), 80);
  pImpl->removeReferenceId(inserts[50]);
  EXPECT_EQ(listed(), 79);
  for (const KaDbObjectId& id : inserts)
    pImpl->addReferenceId(id);
  EXPECT_EQ(listed(), 80);
  pImpl->clearReferences();
  for (int i = 0; i < 40; ++i)
    pImpl->addReferenceId(inserts[i]);
  pImpl->addReferenceId(inserts[60]);
  pImpl->addReferenceId(inserts[60]);
  EXPECT_EQ(listed(), 41);
  // Past the index's first room: it grows while the list is added to, each reference once.
  pImpl->clearReferences();
  for (int i = 0; i < 600; ++i)
    inserts.push_back(m_pDb->addKaDbObject(KaDbBlockReference::createObject().get()));
  for (int pass = 0; pass < 2; ++pass)
    for (const KaDbObjectId& id : inserts)
      pImpl->addReferenceId(id);
  EXPECT_EQ(listed(), 680);
  // Once an earlier insert is added after later ones, an insert beyond the last may be listed already; in a
  // short list too, an earlier insert missing from it joins once and one in it is not added again.
  struct Case
  {
    int from, to;
    std::vector<int> added;
    KaDbObjectIdArray::size_type listed;
  };
  for (const Case& c : {Case{10, 50, {5, 5, 45, 60, 60}, 42}, Case{10, 20, {15, 5, 5, 12}, 11}})
  {
    pImpl->clearReferences();
    for (int i = c.from; i < c.to; ++i)
      pImpl->addReferenceId(inserts[i]);
    for (int i : c.added)
      pImpl->addReferenceId(inserts[i]);
    EXPECT_EQ(listed(), c.listed) << "list of " << c.to - c.from;
  }
}
} // namespace
