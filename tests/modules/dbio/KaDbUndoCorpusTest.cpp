// Undo over every object of the corpus drawings: recording changes for undo, whole or differential, never
// changes what a save writes, and undoing them gives back what was read.
#include "KaCorpusFiles.h"
#include "KaDxfTestCore.h"

#include "KaDbDiffUndoSwitch.h"
#include "KaDbViewportSceneObjects.h"

#include <regex>

namespace fs = std::filesystem;

namespace
{
enum class Recording
{
  kNone,
  kWhole,
  kDifferential,
};

const char* nameOf(Recording recording)
{
  return recording == Recording::kNone ? "none" : recording == Recording::kWhole ? "whole" : "differential";
}

// Every object opened for write and marked changed, as an edit that sets a value to what it was does. The
// active viewport record would be given a sun on its close, a change of its own: held off.
void touchEveryObject(KaDbDatabase* pDb)
{
  kadbHoldViewportSceneObjects(pDb, true);
  const KaUInt64 end = static_cast<KaUInt64>(pDb->handseed());
  for (KaUInt64 h = 1; h < end; ++h)
  {
    const KaDbObjectId id = pDb->getKaDbObjectId(KaDbHandle(h));
    if (id.isNull() || id.isErased())
      continue;
    try
    {
      if (KaDbObjectPtr p = id.openObject(KaDb::kForWrite); !p.isNull())
        p->assertWriteEnabled();
    }
    catch (const KaError&)
    {
      // what does not open for write (a table the file module carries) stays as it is
    }
  }
  kadbHoldViewportSceneObjects(pDb, false);
}

// A changed drawing gets new GUIDs: they are no part of the comparison.
std::string withoutGuids(const std::string& dxf)
{
  static const std::regex kGuid("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
  return std::regex_replace(dxf, kGuid, "{GUID}");
}

// Drawings whose undone changes do not write back as read, with the reason.
const std::set<std::string> kUndoneDiffers = {
    // Damaged: handles given twice; a dimension's block and style, named apart from the ids that could not
    // be told apart, are not part of its undo copy.
    "ezdxf_duplicate_handles.dxf",
};
} // namespace

class UndoCorpus : public KaDxfTestCore
{
protected:
  // The drawing read, every object touched with the recording asked for, then undone or not, as 2018 DXF.
  std::string written(const std::string& bytes, Recording recording, bool touch, bool undo)
  {
    kadbSetDiffUndoEnabled(recording == Recording::kDifferential);
    KaDbDatabasePtr pDb = readBytes(bytes);
    if (recording != Recording::kNone)
    {
      pDb->disableUndoRecording(false);
      pDb->startUndoRecord();
    }
    if (touch)
      touchEveryObject(pDb.get());
    if (undo)
      pDb->undo();
    else if (recording != Recording::kNone)
      pDb->startUndoRecord(); // the step handed on: differential copies become their scripts
    std::string out = withoutGuids(writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018));
    kadbSetDiffUndoEnabled(false);
    return out;
  }
};

TEST_F(UndoCorpus, RecordingNeverChangesWhatIsWrittenAndUndoGivesBackWhatWasRead)
{
  int compared = 0;
  for (const fs::path& path : kaCorpusFiles("dxf"))
  {
    const std::string name = path.filename().string();
    const std::string bytes = kaReadFile(path);
    std::string read, touched;
    try
    {
      read = written(bytes, Recording::kNone, false, false);
      touched = written(bytes, Recording::kNone, true, false);
    }
    catch (const KaError&)
    {
      continue; // refused files are another test's
    }
    ++compared;
    for (const Recording recording : {Recording::kWhole, Recording::kDifferential})
    {
      EXPECT_TRUE(written(bytes, recording, true, false) == touched) << name << ": " << nameOf(recording);
      const bool same = written(bytes, recording, true, true) == read;
      EXPECT_EQ(same, !kUndoneDiffers.count(name)) << name << ": undone, " << nameOf(recording);
    }
  }
  if (compared == 0)
    GTEST_SKIP() << "no corpus at " << KA_CORPUS;
}
