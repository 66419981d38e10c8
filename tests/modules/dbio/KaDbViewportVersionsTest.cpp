// Paper-space viewports saved to each older version and read back keep what that version holds, the rest in
// a DWG file's round-trip record, and the log names what neither keeps.
#include "KaCorpusFiles.h"
#include "KaDwgTestCore.h"

#include "KaDbBlockTableRecord.h"
#include "KaDbDictionary.h"
#include "KaDbLayerTable.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbObjectIterator.h"
#include "KaDbViewport.h"

#include <cmath>

namespace
{
// What each viewport of the paper-space block shows, in block order.
struct Seen
{
  KaGePoint3d center;
  double width, height, viewHeight, twist;
  KaGePoint2d viewCenter;
  // How many layers are frozen in this viewport alone, not which ones.
  unsigned frozen;
  // clipped needs both the clip switched on and an entity to clip by: a clip switched on with a
  // null entity id counts as not clipped.
  bool clipped, locked;
};

// Walks the paper-space block in its own order and skips what does not cast to a viewport. Two
// results are compared index by index, so a save that reordered the viewports would fail as well
// as one that lost any. Only plain values are copied, so a result outlives the database it came
// from.
std::vector<Seen> viewportsOf(KaDbDatabase* pDb)
{
  std::vector<Seen> seen;
  KaDbBlockTableRecordPtr pPaper =
      KaDbBlockTableRecord::cast(pDb->getPaperSpaceId().safeOpenObject(KaDb::kForRead).get());
  for (KaDbObjectIteratorPtr it = pPaper->newIterator(); !it->done(); it->step())
    if (KaDbViewportPtr p = KaDbViewport::cast(it->entity().get()); !p.isNull())
    {
      KaDbObjectIdArray frozen;
      p->getFrozenLayerList(frozen);
      seen.push_back({p->centerPoint(), p->width(), p->height(), p->viewHeight(), p->twistAngle(), p->viewCenter(),
                      frozen.length(), p->isNonRectClipOn() && !p->nonRectClipEntityId().isNull(), p->isLocked()});
    }
  return seen;
}
} // namespace

class ViewportVersions : public KaDwgTestCore
{
};

TEST_F(ViewportVersions, RotatedClippedFrozenAndLockedViewportsKeepWhatEachVersionHolds)
{
  const std::string bytes = kaReadFile(std::filesystem::path(KA_CORPUS) / "dxf" / "ezdxf_text_in_viewports.dxf");
  if (bytes.empty())
    GTEST_SKIP() << "no corpus drawing with clipped viewports";
  // The drawing with its second viewport turned, one layer frozen in it, and locked.
  const auto source = [&] {
    // Read anew on each call, so that no case starts from a drawing an earlier save has already
    // worked on.
    KaDbDatabasePtr pDb = readBytes(bytes);
    KaDbBlockTableRecordPtr pPaper =
        KaDbBlockTableRecord::cast(pDb->getPaperSpaceId().safeOpenObject(KaDb::kForRead).get());
    KaDbObjectIteratorPtr it = pPaper->newIterator();
    // Steps past the block's first entity. The cast below counts on the second one being a
    // viewport.
    it->step();
    KaDbViewportPtr p = KaDbViewport::cast(it->objectId().safeOpenObject(KaDb::kForWrite).get());
    p->setTwistAngle(0.5);
    p->setLocked();
    KaDbObjectIdArray layers;
    layers.append(KaDbLayerTable::cast(pDb->getLayerTableId().safeOpenObject(KaDb::kForRead).get())->getAt(L"0"));
    p->freezeLayersInViewport(layers);
    return pDb;
  };
  std::vector<Seen> before;
  {
    // The same edits as every case gets, looked at without a save between: what the cases are
    // measured against.
    KaDbDatabasePtr pDb = source();
    before = viewportsOf(pDb.get());
  }
  ASSERT_GE(before.size(), 3u);
  const struct
  {
    KaDb::SaveType type;
    KaDb::DwgVersion version;
    // The DWG and DXF rows differ for the older versions: R14 loses the clip and the lock in DXF
    // but brings them back in DWG, while R12 loses them in both and keeps the frozen layers in DXF
    // only.
    bool clipKept, lockKept, frozenKept; // what is not kept the log names
  } cases[] = {
      {KaDb::kDxf, KaDb::kDHL_2018, true, true, true},  {KaDb::kDxf, KaDb::kDHL_2000, true, true, true},
      {KaDb::kDxf, KaDb::kDHL_R14, false, false, true}, {KaDb::kDxf, KaDb::kDHL_R12, false, false, true},
      {KaDb::kDwg, KaDb::kDHL_2018, true, true, true},  {KaDb::kDwg, KaDb::kDHL_2000, true, true, true},
      {KaDb::kDwg, KaDb::kDHL_R14, true, true, true},   {KaDb::kDwg, KaDb::kDHL_R12, false, false, false},
  };
  for (const auto& c : cases)
  {
    const std::string what = std::string(c.type == KaDb::kDwg ? "DWG " : "DXF ") + std::to_string(c.version);
    KaDbDatabasePtr pDb = source();
    // Cleared after the source is read, so that the log below holds what the save says and nothing
    // from the reading.
    m_host.warnings.clear();
    const std::string written = writeBytes(pDb.get(), c.type, c.version);
    // Gathered before the file is read back, as that reading may add warnings of its own.
    std::string log;
    for (const KaString& w : m_host.warnings)
      log += w.toUtf8() + "\n";
    KaDbDatabasePtr pBack = readBytes(written);
    const std::vector<Seen> after = viewportsOf(pBack.get());
    // Stops the test here on a different count, since the loop below indexes both lists by the
    // same i.
    ASSERT_EQ(after.size(), before.size()) << what;
    for (std::size_t i = 0; i < before.size(); ++i)
    {
      const Seen& a = before[i];
      const Seen& b = after[i];
      const std::string at = what + ", viewport " + std::to_string(i + 1);
      EXPECT_TRUE(b.center.isEqualTo(a.center)) << at;
      EXPECT_NEAR(b.width, a.width, 1e-9) << at;
      EXPECT_NEAR(b.height, a.height, 1e-9) << at;
      EXPECT_NEAR(b.viewHeight, a.viewHeight, 1e-9) << at;
      EXPECT_NEAR(b.twist, a.twist, 1e-9) << at;
      EXPECT_TRUE(b.viewCenter.isEqualTo(a.viewCenter)) << at;
      // A viewport that had no clip must not gain one either. For a clipped one in DXF R14 this
      // expects true && false, so false; in DWG R14 true && true, so true.
      EXPECT_EQ(b.clipped, a.clipped && c.clipKept) << at;
      EXPECT_EQ(b.locked, a.locked && c.lockKept) << at;
      EXPECT_EQ(b.frozen, c.frozenKept ? a.frozen : 0u) << at;
    }
    if (!c.clipKept)
      EXPECT_NE(log.find("340"), std::string::npos) << what << ": the clip entities left out are named\n" << log;
    if (!c.frozenKept)
      EXPECT_NE(log.find("frozen layer"), std::string::npos) << what << ": the frozen layers left out are named";
  }
}

// Read from a file, a clipped viewport still follows its outline: moved with it, erased and brought back
// with it, and so once more after a save to DWG and a read.
TEST_F(ViewportVersions, AViewportReadFromAFileFollowsItsClipEntity)
{
  const std::string bytes = kaReadFile(std::filesystem::path(KA_CORPUS) / "dxf" / "ezdxf_text_in_viewports.dxf");
  if (bytes.empty())
    GTEST_SKIP() << "no corpus drawing with clipped viewports";
  KaDbDatabasePtr pRead = readBytes(bytes);
  // Both drawings are made before the body first runs, so the saved copy is taken before the
  // outline is moved or erased in pRead.
  for (KaDbDatabasePtr pDb : {pRead, readBytes(writeBytes(pRead.get(), KaDb::kDwg, KaDb::kDHL_2018))})
  {
    SCOPED_TRACE(pDb == pRead ? "as read" : "saved and read again");
    KaDbObjectId viewportId, clipId;
    KaDbBlockTableRecordPtr pPaper =
        KaDbBlockTableRecord::cast(pDb->getPaperSpaceId().safeOpenObject(KaDb::kForRead).get());
    // Ends at the first viewport that gives a clip entity. viewportId and clipId are set together,
    // so they belong to one another.
    for (KaDbObjectIteratorPtr it = pPaper->newIterator(); !it->done() && clipId.isNull(); it->step())
      if (KaDbViewportPtr p = KaDbViewport::cast(it->entity().get()); !p.isNull() && p->isNonRectClipOn())
        viewportId = it->objectId(), clipId = p->nonRectClipEntityId();
    pPaper.release();
    ASSERT_FALSE(clipId.isNull());
    // Erases that can be undone keep the objects, to be brought back.
    pDb->disableUndoRecording(false);
    pDb->startUndoRecord();
    // Copied before the outline moves, to have something to measure the shift of (2, 1, 0)
    // against.
    const KaGePoint3d center = KaDbViewport::cast(viewportId.safeOpenObject(KaDb::kForRead).get())->centerPoint();
    KaDbEntity::cast(clipId.safeOpenObject(KaDb::kForWrite).get())
        ->transformBy(KaGeMatrix3d::translation(KaGeVector3d(2, 1, 0)));
    EXPECT_TRUE(KaDbViewport::cast(viewportId.safeOpenObject(KaDb::kForRead).get())
                    ->centerPoint()
                    .isEqualTo(center + KaGeVector3d(2, 1, 0)));
    // Erased first, then brought back: the second pass needs the state the first one leaves.
    for (bool erasing : {true, false})
    {
      // The true lets an erased object be opened: the outline on the second pass, the viewport
      // below on the first.
      ASSERT_EQ(clipId.safeOpenObject(KaDb::kForWrite, true)->erase(erasing), eOk);
      EXPECT_EQ(viewportId.safeOpenObject(KaDb::kForRead, true)->isErased(), erasing);
    }
  }
}

namespace
{
// The test host with SAVEROUNDTRIP switched by the test.
class RoundTripVersions : public ViewportVersions
{
protected:
  class SwitchHost : public Host
  {
  public:
    bool getSAVEROUNDTRIP() const override { return roundTrip; }
    bool roundTrip = true;
  };
  // The database comes from m_switchHost, so its saves ask for the switch above and its warnings
  // go to that host's list, not to m_host's.
  KaDbDatabasePtr read(const std::string& bytes)
  {
    KaDbDatabasePtr pDb = m_switchHost.createDatabase(false);
    KaSmartPtr<KaStreamBuf> p = KaDxfTestCore::memoryStream(bytes);
    pDb->readFile(p.get(), false, nullptr);
    return pDb;
  }
  // A member of the fixture, so it outlives the databases a test body holds in its locals.
  KaStaticRxObject<SwitchHost> m_switchHost;
};
} // namespace

// What an older DWG cannot hold of a viewport comes back from its round-trip record with SAVEROUNDTRIP on, and
// is named as left out with it off: the clip outline and the lock before 2000, the brightness before 2007.
TEST_F(RoundTripVersions, SaveRoundTripOnOrOffDecidesWhatAnOlderDwgBringsBack)
{
  const std::string bytes = kaReadFile(std::filesystem::path(KA_CORPUS) / "dxf" / "ezdxf_text_in_viewports.dxf");
  if (bytes.empty())
    GTEST_SKIP() << "no corpus drawing with clipped viewports";
  // Gives the first viewport with its clip on, or a null id if there is none, which after a save
  // means that the clip was lost.
  const auto clipped = [](KaDbDatabase* pDb) {
    KaDbBlockTableRecordPtr pPaper =
        KaDbBlockTableRecord::cast(pDb->getPaperSpaceId().safeOpenObject(KaDb::kForRead).get());
    for (KaDbObjectIteratorPtr it = pPaper->newIterator(); !it->done(); it->step())
      if (KaDbViewportPtr p = KaDbViewport::cast(it->entity().get()); !p.isNull() && p->isNonRectClipOn())
        return it->objectId();
    return KaDbObjectId();
  };
  for (KaDb::DwgVersion version : {KaDb::kDHL_R14, KaDb::kDHL_2000, KaDb::kDHL_2004})
    for (bool roundTrip : {true, false})
    {
      const std::string what = std::to_string(version) + (roundTrip ? " round trip on" : " round trip off");
      // Set before the drawing is read and left alone until it has been saved and read back.
      m_switchHost.roundTrip = roundTrip;
      KaDbDatabasePtr pDb = read(bytes);
      const KaDbObjectId id = clipped(pDb.get());
      ASSERT_FALSE(id.isNull());
      {
        // The inner block lets go of the viewport opened for write before the drawing is saved.
        KaDbViewportPtr p = KaDbViewport::cast(id.safeOpenObject(KaDb::kForWrite).get());
        p->setLocked();
        // 0.5 is exact in binary, so the check below can compare with == and no tolerance.
        p->setBrightness(0.5);
      }
      m_switchHost.warnings.clear();
      KaDbDatabasePtr pBack = read(writeBytes(pDb.get(), KaDb::kDwg, version));
      std::string log;
      for (const KaString& w : m_switchHost.warnings)
        log += w.toUtf8() + "\n";
      const KaDbObjectId back = clipped(pBack.get());
      const bool old = version == KaDb::kDHL_R14;
      // With R14 the clip comes back only with the switch on; 2000 and 2004 bring it back either
      // way. For R14 with it off, !old || roundTrip is false || false, so a null id is expected.
      EXPECT_EQ(!back.isNull(), !old || roundTrip) << what << "\n" << log;
      KaDbViewportPtr p;
      if (!back.isNull())
        p = KaDbViewport::cast(back.safeOpenObject(KaDb::kForRead).get());
      if (!p.isNull())
      {
        // Holds for every viewport that got this far: where the clip came back, the lock must have
        // too.
        EXPECT_TRUE(p->isLocked()) << what;
        // None of the three versions holds the brightness itself, so it follows the switch alone,
        // even where the clip does not.
        EXPECT_EQ(p->brightness() == 0.5, roundTrip) << what;
        // Read, the record is gone with the dictionary it alone filled.
        KaDbDictionaryPtr pExt = KaDbDictionary::cast(p->extensionDictionary().openObject(KaDb::kForRead).get());
        EXPECT_TRUE(pExt.isNull() || !pExt->has(KaString(L"ACAD_XREC_ROUNDTRIP"))) << what;
      }
      // Asked of 2000 and 2004 too: they keep the clip and the lock, but with the switch off still
      // lose the brightness.
      if (!roundTrip)
        EXPECT_NE(log.find("left out"), std::string::npos) << what << ": what is lost is named\n" << log;
    }
}
