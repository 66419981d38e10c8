/*
 * Runs whole conversion batches over small files and checks what they leave: outputs, .log and
 * .err files, counters, status text and console lines. A fixture starts the converter, collects
 * each message by its kind through a sink, and starts batches with common defaults; a test writes
 * inputs, runs, then compares. Words that begin a line of an input, such as WARN or FAIL, steer
 * how its conversion goes, and a written output is a head line followed by the input's text. The
 * collected lists grow over the runs of one test, so a test clears a list before it compares a
 * later run's lines by position.
 */
#include "CConvertor.h"
#include "KaAppTestFiles.h"
#include "KaRxDynamicLinker.h"
#include "KaStaticRxObject.h"
#include "ZevPrompt.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace
{
// The converter started as main starts it, with the tests' file and entity modules; unattended,
// so that nothing waits on a dialog, and with every box text collected.
class Driver : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_convertor.init();
    karxSetModuleFolder(KaString(KA_APP_TEST_MODULE_FOLDER));
    ZevPrompt::setUnattended(true);
    ZevPrompt::setSink([this](ZevPrompt::Kind kind, const std::string&, const std::string& utf8) {
      const QString text = QString::fromStdString(utf8);
      // A failure is kept twice: in its own list and, in order with the other lines, among the
      // progress lines. A kind that is neither progress nor failure counts as a box.
      if (kind == ZevPrompt::kFailure)
        failures.push_back(text);
      (kind == ZevPrompt::kProgress || kind == ZevPrompt::kFailure ? progress : boxes).push_back(text);
    });
    // The input folder exists even for a test that writes no input, so that such a run gets as far
    // as the search for matching files.
    QDir().mkpath(in());
  }
  void TearDown() override
  {
    // The sink holds a pointer to this fixture, so it is taken away before the fixture goes.
    ZevPrompt::setSink(nullptr);
    ZevPrompt::setUnattended(false);
    m_convertor.uninit();
    karxSetModuleFolder(KaString());
  }

  QString in() const { return files.path(QStringLiteral("in")); }
  QString at(const char* name) const { return files.path(QString::fromUtf8(name)); }
  QByteArray content(const char* name) const { return KaAppTestFiles::read(at(name)); }
  // Whether this process is refused by permissions (not so for root).
  bool permissionsHold(const QString& folder) const
  {
    // Tries a real write instead of reading the mode bits, as root can write in spite of them. A
    // probe that could be made is removed again, so that it does not show up in the folder
    // afterwards.
    QFile probe(folder + QStringLiteral("/probe"));
    if (!probe.open(QIODevice::WriteOnly))
      return true;
    probe.remove();
    return false;
  }
  QString out() const { return files.path(QStringLiteral("out")); }
  bool run(const QString& filter, KaDb::SaveType type = KaDb::kDxf, const QString& input = QString(),
           const QString& output = QString(), bool recurse = false)
  {
    // An empty input or output stands for the default folder here, so a test of an empty path has
    // to call startConvertion itself, as ChecksBeforeTheLoop does.
    return m_convertor.startConvertion(input.isEmpty() ? in() : input, filter, recurse, true,
                                       output.isEmpty() ? out() : output, KaDb::kDHL_2018, type, &status, &bar,
                                       nullptr, true);
  }

  KaAppTestFiles files;
  KaStaticRxObject<CConvertor> m_convertor;
  QLineEdit status;
  QProgressBar bar;
  std::vector<QString> boxes;
  std::vector<QString> progress;
  std::vector<QString> failures; // the progress lines that go to stderr
};
} // namespace

TEST_F(Driver, ConvertsEveryMatchingFileAndLogsTheFailures)
{
  files.write(QStringLiteral("in/a.dxf"), "first drawing");
  files.write(QStringLiteral("in/b.dwg"), "WARN drawing");
  files.write(QStringLiteral("in/c.dxf"), "FAIL drawing");
  files.write(QStringLiteral("in/d.txt"), "not matched");
  files.write(QStringLiteral("out/c.dxf.err"), "an old log");
  EXPECT_TRUE(run(QStringLiteral("*.DWG ; *.DXF")));
  EXPECT_FALSE(m_convertor.isBusy());
  // Warned files are part of the converted ones: a.dxf and b.dwg make 2, one of them with a
  // warning, and c.dxf is the failure. d.txt is outside the filter and does not count as skipped
  // either.
  EXPECT_EQ(m_convertor.convertedFiles(), 2);
  EXPECT_EQ(m_convertor.warnedFiles(), 1);
  EXPECT_EQ(m_convertor.failedFiles(), 1);
  EXPECT_EQ(status.text(), QStringLiteral("Done: 2 converted (1 with warnings), 1 failed, 0 skipped"));
  // The bar counts finished files whatever their outcome: two converted and one failed.
  EXPECT_EQ(bar.value(), 3);
  EXPECT_EQ(KaAppTestFiles::read(files.path(QStringLiteral("out/a.dxf"))),
            QByteArray("type 1 version 33\nfirst drawing"));
  EXPECT_TRUE(QFile::exists(files.path(QStringLiteral("out/b.dxf"))));
  EXPECT_FALSE(QFile::exists(files.path(QStringLiteral("out/a.dxf.err"))));
  EXPECT_FALSE(QFile::exists(files.path(QStringLiteral("out/c.dxf"))));
  // The whole text is compared, so the old log written above must have been replaced, not added
  // to.
  EXPECT_EQ(KaAppTestFiles::read(files.path(QStringLiteral("out/c.dxf.err"))),
            QStringLiteral("KaError thrown during readFile of drawing \"%1\" :\n  Invalid Drawing: test drawing\n\n")
                .arg(files.path(QStringLiteral("in/c.dxf")))
                .toUtf8());
  EXPECT_EQ(content("out/b.dxf.log"), QByteArray("drawing\n"));
  // One line for each of the three matched files, then the closing line, which repeats the status
  // text.
  ASSERT_EQ(progress.size(), 4u);
  EXPECT_TRUE(progress[0].startsWith(QStringLiteral("[1/3] ")));
  EXPECT_TRUE(progress[0].endsWith(QStringLiteral(": done")));
  EXPECT_TRUE(progress[1].endsWith(QStringLiteral(": done, 1 warnings, see %1").arg(at("out/b.dxf.log"))));
  EXPECT_TRUE(progress[2].endsWith(QStringLiteral("failed, see %1.err").arg(files.path(QStringLiteral("out/c.dxf")))));
  EXPECT_EQ(progress[3], status.text());
  // Only the line of c.dxf is of the failure kind; the line of the warned file stays ordinary
  // progress.
  EXPECT_EQ(failures, std::vector<QString>{progress[2]});
  // Nothing half-written is left beside the outputs.
  EXPECT_EQ(QDir(out()).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

TEST_F(Driver, WarningsAndAFailedWriteGoToTheLogAndLeaveNoOutput)
{
  files.write(QStringLiteral("in/w.dxf"), "WARN drawing");
  files.write(QStringLiteral("in/x.dxf"), "BADWRITE drawing");
  EXPECT_TRUE(run(QStringLiteral("*.DXF"), KaDb::kDwg));
  EXPECT_TRUE(QFile::exists(files.path(QStringLiteral("out/w.dwg"))));
  EXPECT_FALSE(QFile::exists(files.path(QStringLiteral("out/w.dwg.err"))));
  EXPECT_EQ(content("out/w.dwg.log"), QByteArray("drawing\n"));
  EXPECT_FALSE(QFile::exists(files.path(QStringLiteral("out/x.dwg"))));
  EXPECT_EQ(KaAppTestFiles::read(files.path(QStringLiteral("out/x.dwg.err"))),
            QStringLiteral("KaError thrown during writeFile to \"%1\" :\n  File write error: test write\n\n")
                .arg(files.path(QStringLiteral("out/x.dwg")))
                .toUtf8());
  // These are w.dwg, w.dwg.log and x.dwg.err. Hidden files are listed too, so a temporary with a
  // leading dot would be counted.
  EXPECT_EQ(QDir(out()).entryList(QDir::Files | QDir::Hidden).size(), 3);
  EXPECT_EQ(m_convertor.failedFiles(), 1);

  // A warning without a group is the first line of a failed file's log.
  files.write(QStringLiteral("in/w.dxf"), "WARN first warning\nFAIL");
  // Called directly, after the batch, with an output name of its own, so that w.dwg and its log
  // from the run above play no part. In the .err a warning carries the prefix "Zev Warning: ",
  // which it does not have in the .log of a converted file.
  m_convertor.convertFile(files.narrow(QStringLiteral("in/w.dxf")), files.narrow(QStringLiteral("out/w2.dwg")));
  EXPECT_TRUE(KaAppTestFiles::read(files.path(QStringLiteral("out/w2.dwg.err")))
                  .startsWith("Zev Warning: first warning\nKaError thrown during readFile"));
}

// An R12 DWG file is written from the drawing's R12 DXF form: the lines of its save name the file it makes.
TEST_F(Driver, TheSaveOfAnR12DwgNamesDwgNotItsDxfForm)
{
  // The read warning and the save warning both name DXF AC1009. Only the one of the save is to
  // become DWG AC1009; the other speaks of the input, which really is a DXF file.
  files.write(QStringLiteral("in/r.dxf"), "WARN $X: read, DXF AC1009\nSAVEWARN LINE handle 2A: left out, DXF AC1009 cannot hold it\n");
  // The fixture's run() has the version fixed to kDHL_2018, so the R12 batch is started directly.
  EXPECT_TRUE(m_convertor.startConvertion(in(), QStringLiteral("*.DXF"), false, true, out(), KaDb::kDHL_R12,
                                          KaDb::kDwg, &status, &bar, nullptr, true));
  EXPECT_EQ(content("out/r.dwg.log"),
            QByteArray("$X: read, DXF AC1009\nLINE handle 2A: left out, DWG AC1009 cannot hold it\n"));
}

TEST_F(Driver, AFolderStandingAtAnOutputIsRefusedByName)
{
  files.write(QStringLiteral("in/x.dxf"), "drawing");
  // Writing a file below x.dwg makes x.dwg a folder, and one that is not empty.
  files.write(QStringLiteral("out/x.dwg/inside.txt"), "kept");
  EXPECT_TRUE(run(QStringLiteral("*.DXF"), KaDb::kDwg));
  EXPECT_EQ(m_convertor.failedFiles(), 1);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_TRUE(failures[0].contains(QStringLiteral("failed: a folder stands at the output \"%1\", not replaced")
                                       .arg(at("out/x.dwg"))))
      << failures[0].toStdString();
  EXPECT_EQ(content("out/x.dwg/inside.txt"), QByteArray("kept"));
  // The folder was not left moved aside under a .back name either.
  EXPECT_FALSE(QFileInfo::exists(at("out/x.dwg.back")));
}

// Beside the inputs only the batch's own outputs are written; elsewhere an earlier file replaced is named.
TEST_F(Driver, NeverReplacesAUsersFileBesideTheInputsAndNamesEachReplacedFile)
{
  files.write(QStringLiteral("in/a.dxf"), "drawing");
  files.write(QStringLiteral("in/a.dwg"), "the user's own");
  files.write(QStringLiteral("in/b.dxf"), "drawing");
  // Input and output folder are the same, which is accepted here because the filter takes DXF and
  // the outputs are DWG. For the same reason a.dwg is no input of the batch, yet it still must not
  // be overwritten.
  EXPECT_TRUE(run(QStringLiteral("*.DXF"), KaDb::kDwg, in(), in()));
  EXPECT_EQ(content("in/a.dwg"), QByteArray("the user's own"));
  EXPECT_EQ(m_convertor.failedFiles(), 1);
  EXPECT_EQ(m_convertor.convertedFiles(), 1);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_TRUE(failures[0].contains(
      QStringLiteral("\"%1\" is a file of the input folder that this batch did not write, not replaced").arg(at("in/a.dwg"))))
      << failures[0].toStdString();

  files.write(QStringLiteral("out/b.dwg"), "earlier");
  // The lines of the first run are dropped, so that the next run has its file line at index 0 and
  // its closing line at index 1.
  progress.clear();
  EXPECT_TRUE(run(QStringLiteral("b.dxf"), KaDb::kDwg));
  ASSERT_EQ(progress.size(), 2u);
  EXPECT_TRUE(progress[0].endsWith(QStringLiteral(": done (replaced the earlier \"%1\")").arg(at("out/b.dwg"))))
      << progress[0].toStdString();
  EXPECT_EQ(content("out/b.dwg"), QByteArray("type 0 version 33\ndrawing"));
}

// An output whose sequence a reader would run past is a failure, never put in place.
TEST_F(Driver, AnOutputWithABrokenSequenceIsAFailure)
{
  // The test module writes a head line, then the drawing's text: "x" keeps the groups in pairs.
  files.write(QStringLiteral("in/p.dxf"), "x\n  0\nPOLYLINE\n  0\nLINE\n");
  EXPECT_TRUE(run(QStringLiteral("*.DXF")));
  EXPECT_EQ(m_convertor.failedFiles(), 1);
  EXPECT_FALSE(QFile::exists(at("out/p.dxf")));
  EXPECT_EQ(content("out/p.dxf.err"),
            QStringLiteral("Output \"%1\" not written, its structure is broken: the POLYLINE at line 3 is not ended by "
                           "a SEQEND (LINE at line 5)\n\n")
                .arg(at("out/p.dxf"))
                .toUtf8());
  EXPECT_EQ(QDir(out()).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary left
}

// Names that differ in case name other files and folders where the disk tells them apart.
TEST_F(Driver, CaseTellsFoldersAndOutputsApartWhereTheDiskDoes)
{
  files.write(QStringLiteral("Case/a.dxf"), "drawing");
  QDir().mkpath(at("case"));
  // If both names lead to one canonical path, the disk folds case and there is nothing to tell
  // apart.
  if (QFileInfo(at("Case")).canonicalFilePath() == QFileInfo(at("case")).canonicalFilePath())
    GTEST_SKIP() << "this disk ignores case";
  EXPECT_TRUE(run(QStringLiteral("*.DXF ; *.DWG"), KaDb::kDxf, at("Case"), at("case")));
  EXPECT_EQ(m_convertor.convertedFiles(), 1);
  // No box means that the two folders were not taken for the same one, although the filter would
  // match the outputs.
  EXPECT_TRUE(boxes.empty());
  files.write(QStringLiteral("in/B.dxf"), "drawing");
  files.write(QStringLiteral("in/b.dxf"), "drawing");
  EXPECT_TRUE(run(QStringLiteral("*.DXF"), KaDb::kDwg));
  // The counter starts afresh with each run: 2, not the 3 of both runs together.
  EXPECT_EQ(m_convertor.convertedFiles(), 2);
  EXPECT_TRUE(QFile::exists(at("out/B.dwg")) && QFile::exists(at("out/b.dwg")));
}

TEST_F(Driver, RefusesTheSameFolderWhenOutputsWouldMatchTheFilter)
{
  files.write(QStringLiteral("in/a.dxf"), "drawing");
  // With DWG in the filter, the output a.dwg would itself match as an input in the same folder, so
  // the run returns false and shows one box.
  EXPECT_FALSE(run(QStringLiteral("*.DWG ; *.DXF"), KaDb::kDwg, in(), in()));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], QStringLiteral("Output folder must be different than input folder."));
  EXPECT_FALSE(m_convertor.isBusy());
  // DWG outputs beside DXF inputs are fine.
  EXPECT_TRUE(run(QStringLiteral("*.DXF"), KaDb::kDwg, in(), in()));
  EXPECT_TRUE(QFile::exists(files.path(QStringLiteral("in/a.dwg"))));
}

TEST_F(Driver, NeverReplacesAnInputOfTheBatch)
{
  // Filter "*" in one folder: the DXF output of a.dxf is a.dxf itself.
  files.write(QStringLiteral("in/a.dxf"), "the input");
  files.write(QStringLiteral("in/b.txt"), "another");
  // Unlike the named suffixes in RefusesTheSameFolderWhenOutputsWouldMatchTheFilter, the filter
  // "*" lets the run start in one folder. The guard therefore has to work file by file: a.dxf
  // fails, while b.txt becomes b.dxf.
  EXPECT_TRUE(run(QStringLiteral("*"), KaDb::kDxf, in(), in()));
  EXPECT_EQ(KaAppTestFiles::read(files.path(QStringLiteral("in/a.dxf"))), QByteArray("the input"));
  EXPECT_EQ(m_convertor.failedFiles(), 1);
  EXPECT_TRUE(QFile::exists(files.path(QStringLiteral("in/a.dxf.err"))));
  EXPECT_EQ(KaAppTestFiles::read(files.path(QStringLiteral("in/b.dxf"))), QByteArray("type 1 version 33\nanother"));

  // Links that make an output name lead to an input are not followed into a replace either.
  QDir().mkpath(out());
  // The two outputs are linked in different ways. The symbolic link a.dwg shows by its path that
  // it leads to an input; the hard link b.dwg looks like an ordinary file and shares only its
  // content with b.txt, so writing into it would change the input.
  ASSERT_TRUE(QFile::link(files.path(QStringLiteral("in/a.dxf")), out() + QStringLiteral("/a.dwg")));
  ASSERT_EQ(::link(files.narrow(QStringLiteral("in/b.txt")).c_str(), (out() + QStringLiteral("/b.dwg")).toUtf8().constData()), 0);
  // The b.dxf made by the first run is now an input as well, and it competes with b.txt for b.dwg.
  EXPECT_TRUE(run(QStringLiteral("*"), KaDb::kDwg, in(), out()));
  EXPECT_EQ(KaAppTestFiles::read(files.path(QStringLiteral("in/a.dxf"))), QByteArray("the input"));
  EXPECT_EQ(KaAppTestFiles::read(files.path(QStringLiteral("in/b.txt"))), QByteArray("another"));
  EXPECT_TRUE(QFileInfo(out() + QStringLiteral("/a.dwg")).isSymLink());
  EXPECT_EQ(m_convertor.failedFiles(), 3); // a.dxf, and b.dxf and b.txt, which both map to b.dwg
  EXPECT_TRUE(KaAppTestFiles::read(out() + QStringLiteral("/b.dwg.err")).startsWith("Not converted"));
}

TEST_F(Driver, StopEndsTheBatchWithUserBreak)
{
  files.write(QStringLiteral("in/a.dxf"), "SLOW drawing");
  files.write(QStringLiteral("in/b.dxf"), "drawing");
  // Armed before the run, because run() comes back only when the batch is over. A timer of 0 ms
  // fires the next time events are processed, so the test depends on the batch processing events
  // while it works.
  QTimer::singleShot(0, [this] { m_convertor.stopConvertion(true); });
  // A stopped batch still returns true, as does one with failed files: the result tells that the
  // batch was started, and terminated() how it ended.
  EXPECT_TRUE(run(QStringLiteral("*.DXF")));
  EXPECT_TRUE(m_convertor.terminated());
  EXPECT_FALSE(m_convertor.isBusy());
  EXPECT_EQ(status.text(), QStringLiteral("Terminated by user."));
  EXPECT_EQ(bar.value(), 0);
  EXPECT_FALSE(QFile::exists(out() + QStringLiteral("/a.dxf")));
  EXPECT_FALSE(QFile::exists(out() + QStringLiteral("/b.dxf")));
  // The break is not a failure of the file being converted, so no .err is written for it.
  EXPECT_FALSE(QFile::exists(out() + QStringLiteral("/a.dxf.err")));
}

TEST_F(Driver, ChecksBeforeTheLoop)
{
  // Each call gets one check further than the one before. The first names an input folder that
  // does not exist, the second a good one with an empty output path, and the third good paths with
  // an input folder that holds no files. The boxes come in that order.
  EXPECT_FALSE(run(QStringLiteral("*.DXF"), KaDb::kDxf, files.path(QStringLiteral("missing"))));
  EXPECT_FALSE(m_convertor.startConvertion(in(), QStringLiteral("*.DXF"), false, false, QString(), KaDb::kDHL_2018,
                                           KaDb::kDxf, &status, &bar, nullptr, true));
  EXPECT_FALSE(run(QStringLiteral("*.DXF")));
  EXPECT_EQ(boxes, (std::vector<QString>{QStringLiteral("Invalid or empty input path specified"),
                                         QStringLiteral("Empty output path specified"),
                                         QStringLiteral("There is no matched files in input folder.")}));
  EXPECT_TRUE(QFileInfo(out()).isDir()); // made without a question
}

TEST_F(Driver, RecursionMirrorsSubFoldersAndSkipsTheOutputFolder)
{
  files.write(QStringLiteral("in/sub/deep/s.dwg"), "deep drawing");
  files.write(QStringLiteral("in/top.dwg"), "top drawing");
  // The output folder lies within the input folder, where a recursive search could come upon its
  // own results.
  const QString output = files.path(QStringLiteral("in/converted"));
  EXPECT_TRUE(run(QStringLiteral("*.DWG"), KaDb::kDxf, in(), output, true));
  EXPECT_EQ(m_convertor.convertedFiles(), 2);
  EXPECT_TRUE(QFile::exists(output + QStringLiteral("/sub/deep/s.dxf")));
  EXPECT_TRUE(QFile::exists(output + QStringLiteral("/top.dxf")));
  // A second run sees the output folder inside the input and does not descend into it.
  files.write(QStringLiteral("in/converted/old.dwg"), "not an input");
  // The first run's outputs are DXF files, which "*.DWG" would not match in any case. It is
  // old.dwg that would raise the count to 3 if the output folder were searched.
  EXPECT_TRUE(run(QStringLiteral("*.DWG"), KaDb::kDxf, in(), output, true));
  EXPECT_EQ(m_convertor.convertedFiles(), 2);
}

TEST_F(Driver, EachFileEndsInOneOutcome)
{
  // A stale log of an earlier run is gone after every outcome; only this run's log is left.
  struct Case
  {
    const char* drawing;
    const char* outcome; // the end of the console line, after the output path
    const char* log;     // the file beside the output, and its text
    const char* text;
    int converted;
    int warned;
    int failed;
  };
  // A row that converts has 1 as its converted count whether it warns or not, and "%1" is replaced
  // by the output path in the loop. The failing row has to stay last, because its .err is looked
  // at after the loop, when only the last row's files are left.
  const Case cases[] = {
      {"plain", "done", nullptr, nullptr, 1, 0, 0},
      {"WARN LWPOLYLINE handle 2F: left out\nWARN $LUNITS: out of range", "done, 2 warnings, see %1.log", ".log",
       "LWPOLYLINE handle 2F: left out\n$LUNITS: out of range\n", 1, 1, 0},
      {"AUDIT bad owner", "done, 1 warnings, see %1.log", ".log", "Audit: TEST handle 1F: bad owner; Invalid; Fixed\n",
       1, 1, 0},
      {"AUDIT UNNAMED", "done, 1 warnings, see %1.log", ".log",
       "Audit: 1 errors found and 0 fixed in all, 1 of them without a line of their own\n", 1, 1, 0},
      {"WARN kept\nFAIL", "failed, see %1.err", ".err", nullptr, 0, 0, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.drawing);
    progress.clear();
    files.write(QStringLiteral("in/x.dxf"), c.drawing);
    // Both logs are planted before each row. The plain row has to remove the two of them; a row
    // with a log has to remove one and replace the text of the other.
    files.write(QStringLiteral("out/x.dxf.log"), "stale");
    files.write(QStringLiteral("out/x.dxf.err"), "stale");
    // An output left by the row before would add "(replaced the earlier ...)" to the console line,
    // and in the failing row it would be found where none is expected.
    QFile::remove(at("out/x.dxf"));
    ASSERT_TRUE(run(QStringLiteral("*.DXF")));
    const QString output = at("out/x.dxf");
    ASSERT_EQ(progress.size(), 2u);
    QString outcome = QString::fromUtf8(c.outcome);
    // QString::arg prints a warning when the text has no marker to replace, as with plain "done".
    if (outcome.contains(QStringLiteral("%1")))
      outcome = outcome.arg(output);
    EXPECT_TRUE(progress[0].endsWith(output + QStringLiteral(": ") + outcome))
        << progress[0].toStdString();
    EXPECT_EQ(m_convertor.convertedFiles(), c.converted);
    EXPECT_EQ(m_convertor.warnedFiles(), c.warned);
    EXPECT_EQ(m_convertor.failedFiles(), c.failed);
    EXPECT_EQ(QFile::exists(output), c.converted == 1);
    for (const char* suffix : {".log", ".err"})
    {
      // Neither suffix is expected in the row without a log, and just one of them in the other
      // rows: a file gets a .log or an .err, not both.
      const bool expected = c.log && QByteArray(c.log) == suffix;
      EXPECT_EQ(QFile::exists(output + QString::fromUtf8(suffix)), expected) << suffix;
      if (expected && c.text)
      {
        EXPECT_EQ(KaAppTestFiles::read(output + QString::fromUtf8(suffix)), QByteArray(c.text));
      }
    }
  }
  EXPECT_TRUE(content("out/x.dxf.err").startsWith("Zev Warning: kept\nKaError thrown during readFile"));
}

TEST_F(Driver, InputsThatWouldShareAnOutputAreAllRefused)
{
  struct Case
  {
    // A row has to name exactly two inputs, since the lookup of the other input further down
    // chooses between index 0 and 1.
    QStringList inputs;
    QString filter;
    KaDb::SaveType type;
    QStringList errs; // the .err of each output of the clash
  };
  // The first row clashes through the case of the suffix, the second through two formats with one
  // base name; in both the shared output is a.dxf.
  const Case cases[] = {
      {{"a.dxf", "a.DXF"}, "*.DXF", KaDb::kDxf, {"a.dxf.err"}},
      {{"a.dwg", "a.dxf"}, "*.DWG;*.DXF", KaDb::kDxf, {"a.dxf.err"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.filter.toStdString() + " " + c.inputs.join(QLatin1Char(' ')).toStdString());
    // Both folders are emptied, so that the inputs, outputs and logs of the row before do not join
    // in.
    QDir(in()).removeRecursively();
    QDir(out()).removeRecursively();
    // An input outside the clash, which has to be converted all the same; it is the one converted
    // file counted below.
    files.write(QStringLiteral("in/other.dxf"), "drawing");
    for (const QString& input : c.inputs)
      files.write(QStringLiteral("in/") + input, "drawing");
    // What stands at the shared output is not touched.
    const QString shared = out() + QLatin1Char('/') + c.errs[0].chopped(4);
    // Cutting the four characters of ".err" gives the name of the output itself: "a.dxf.err"
    // becomes "a.dxf".
    files.write(QStringLiteral("out/") + c.errs[0].chopped(4), "earlier output");
    progress.clear();
    ASSERT_TRUE(run(c.filter, c.type));
    EXPECT_EQ(m_convertor.failedFiles(), c.inputs.size());
    EXPECT_EQ(m_convertor.convertedFiles(), 1);
    EXPECT_EQ(KaAppTestFiles::read(shared), QByteArray("earlier output"));
    for (const QString& err : c.errs)
    {
      const QByteArray log = KaAppTestFiles::read(out() + QLatin1Char('/') + err);
      EXPECT_TRUE(log.startsWith("Not converted: these inputs would be written to the same output")) << log.constData();
      for (const QString& input : c.inputs)
        EXPECT_TRUE(log.contains((in() + QLatin1Char('/') + input).toUtf8())) << input.toStdString();
    }
    // Each refused input's line names the other one.
    for (const QString& input : c.inputs)
    {
      const QString other = c.inputs[c.inputs[0] == input ? 1 : 0];
      const auto found = std::count_if(failures.begin(), failures.end(), [&](const QString& line) {
        // The part from "] " to " -> " picks out the line of this input, and the second condition
        // wants the other input named in it. The match is case-sensitive, which keeps a.dxf and
        // a.DXF apart.
        return line.contains(QStringLiteral("] %1/%2 -> ").arg(in(), input)) &&
               line.contains(QStringLiteral("failed: refused, \"%1/%2\" would be written to the same output").arg(in(), other));
      });
      EXPECT_EQ(found, 1) << input.toStdString();
    }
    failures.clear();
  }
}

TEST_F(Driver, EntriesThatCannotBeReadAreFailuresWithTheirReason)
{
  files.write(QStringLiteral("in/good.dxf"), "drawing");
  ASSERT_TRUE(QFile::link(at("nowhere.dxf"), at("in/broken.dxf")));
  ASSERT_TRUE(QFile::link(at("in/loop.dxf"), at("in/loop.dxf")));
  // Opening a pipe for reading normally blocks until a writer comes, and there is none here. The
  // entry has to be told by its type and refused unopened, or the run would hang.
  ASSERT_EQ(::mkfifo(files.narrow(QStringLiteral("in/pipe.dxf")).c_str(), 0600), 0);
  files.write(QStringLiteral("in/sub/s.dxf"), "drawing");
  // A file in the place of out/sub keeps that folder from being made, so the whole of in/sub fails
  // as one entry and s.dxf gets no number of its own.
  files.write(QStringLiteral("out/sub"), "a file where the folder would go");
  QDir().mkpath(at("elsewhere"));
  ASSERT_TRUE(QFile::link(at("elsewhere"), at("in/linked")));
  ASSERT_TRUE(run(QStringLiteral("*.DXF"), KaDb::kDxf, in(), out(), true));
  EXPECT_EQ(m_convertor.convertedFiles(), 1);
  EXPECT_EQ(m_convertor.failedFiles(), 4);
  // The five entries are the folder sub, then broken, good, loop and pipe. Number 3 is good.dxf,
  // which is converted and so is not among the failures. The line of the folder points to no .err,
  // unlike those of the files, and the linked folder is reported without a number.
  const std::vector<QString> expected = {
      QStringLiteral("[1/5] %1 -> %2: failed: the output folder cannot be made: File exists")
          .arg(at("in/sub"), at("out/sub")),
      QStringLiteral("[2/5] %1 -> %2: failed: broken link to \"%3\", see %2.err")
          .arg(at("in/broken.dxf"), at("out/broken.dxf"), at("nowhere.dxf")),
      QStringLiteral("[4/5] %1 -> %2: failed: link loop: \"%1\" leads back to itself through links, see %2.err")
          .arg(at("in/loop.dxf"), at("out/loop.dxf")),
      QStringLiteral("[5/5] %1 -> %2: failed: not a regular file, see %2.err").arg(at("in/pipe.dxf"), at("out/pipe.dxf")),
  };
  EXPECT_EQ(failures, expected);
  EXPECT_EQ(progress.front(), QStringLiteral("%1: linked folder, not followed").arg(at("in/linked")));
  EXPECT_EQ(content("out/broken.dxf.err"), QStringLiteral("broken link to \"%1\"\n").arg(at("nowhere.dxf")).toUtf8());
}

TEST_F(Driver, UnreadableFilesAndFoldersAreFailures)
{
  files.write(QStringLiteral("in/locked.dxf"), "drawing");
  files.write(QStringLiteral("in/closed/c.dxf"), "drawing");
  ::chmod(files.narrow(QStringLiteral("in/locked.dxf")).c_str(), 0);
  ::chmod(files.narrow(QStringLiteral("in/closed")).c_str(), 0);
  // Probed after the permissions are taken away, because the question is whether this very folder
  // now refuses the process.
  const bool hold = permissionsHold(at("in/closed"));
  if (hold)
  {
    ASSERT_TRUE(run(QStringLiteral("*.DXF"), KaDb::kDxf, in(), out(), true));
    // The closed folder is a single entry, since the c.dxf in it cannot be seen; with locked.dxf
    // that makes two. Only the line of the file points to an .err.
    EXPECT_EQ(failures, (std::vector<QString>{
                            QStringLiteral("[1/2] %1 -> %2: failed: the folder cannot be read: Permission denied")
                                .arg(at("in/closed"), at("out/closed")),
                            QStringLiteral("[2/2] %1 -> %2: failed: the input cannot be read: Permission denied, see %2.err")
                                .arg(at("in/locked.dxf"), at("out/locked.dxf"))}));
    EXPECT_EQ(m_convertor.failedFiles(), 2);
  }
  ::chmod(files.narrow(QStringLiteral("in/closed")).c_str(), 0700);
  // The skip comes after access to the folder has been given back, because GTEST_SKIP leaves the
  // test at once.
  if (!hold)
    GTEST_SKIP() << "permissions do not hold for this user (root)";
}

TEST_F(Driver, ALogThatCannotBeWrittenGoesToTheConsole)
{
  // A folder standing at the log's name refuses the log to every user.
  files.write(QStringLiteral("in/w.dxf"), "WARN lost data");
  files.write(QStringLiteral("in/x.dxf"), "FAIL");
  // Folders are used instead of permissions because root could still write past those; this way
  // the test needs no skip.
  QDir().mkpath(at("out/w.dxf.log"));
  QDir().mkpath(at("out/x.dxf.err"));
  ASSERT_TRUE(run(QStringLiteral("*.DXF")));
  EXPECT_EQ(m_convertor.warnedFiles(), 1);
  EXPECT_EQ(m_convertor.failedFiles(), 1);
  // A lost log does not change the outcome: w.dxf still counts as converted with a warning. Its
  // line is nevertheless sent as a failure, and it carries the text that the log would have held,
  // indented by two spaces.
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_TRUE(failures[0].endsWith(
      QStringLiteral("done, 1 warnings; cannot write %1 (Is a directory), it would hold:\n  lost data").arg(at("out/w.dxf.log"))))
      << failures[0].toStdString();
  EXPECT_TRUE(failures[1].contains(
      QStringLiteral("failed; cannot write %1 (Is a directory), it would hold:\n  KaError thrown during readFile").arg(at("out/x.dxf.err"))))
      << failures[1].toStdString();
  // QDir::Files leaves out the two folders that stand at the names of the logs.
  EXPECT_EQ(QDir(out()).entryList(QDir::Files | QDir::Hidden).size(), 1); // w.dxf, no temporary left
}

TEST_F(Driver, AReadOnlyOutputFolderNamesItsReason)
{
  files.write(QStringLiteral("in/x.dxf"), "drawing");
  QDir().mkpath(out());
  ::chmod(out().toUtf8().constData(), 0555);
  // Mode 0555 still lets the folder be listed and entered but refuses new files in it, so the
  // output and its .err both fail.
  const bool hold = permissionsHold(out());
  if (hold)
  {
    ASSERT_TRUE(run(QStringLiteral("*.DXF")));
    EXPECT_EQ(m_convertor.failedFiles(), 1);
    ASSERT_EQ(failures.size(), 1u);
    // One console line has to carry both reasons: why the .err cannot be written and, from the
    // text it would have held, why the output cannot be made.
    EXPECT_TRUE(failures[0].contains(QStringLiteral("failed; cannot write %1.err (Permission denied)").arg(at("out/x.dxf"))));
    EXPECT_TRUE(failures[0].contains(QStringLiteral("cannot be made: Permission denied")));
  }
  ::chmod(out().toUtf8().constData(), 0700);
  if (!hold)
    GTEST_SKIP() << "permissions do not hold for this user (root)";
}

TEST_F(Driver, ALogOfThisBatchIsNeverReplacedOrRemoved)
{
  files.write(QStringLiteral("in/a.dxf"), "drawing");
  files.write(QStringLiteral("in/a.DXF"), "drawing");
  files.write(QStringLiteral("in/b.dxf"), "drawing");
  ASSERT_TRUE(run(QStringLiteral("*.DXF")));
  // The clash of a.dxf and a.DXF has left its refusal in this file. The exact bytes are kept as
  // the reference for the checks that follow.
  const QByteArray refusal = content("out/a.dxf.err");
  ASSERT_FALSE(refusal.isEmpty());
  // A later file of the same batch with the same output keeps the log.
  EXPECT_TRUE(m_convertor.convertFile(at("in/b.dxf").toStdString(), at("out/a.dxf").toStdString()));
  // A good conversion removes a stale .err beside its output, as EachFileEndsInOneOutcome shows.
  // This one is not stale, since the same batch wrote it, so it has to survive the success.
  EXPECT_EQ(content("out/a.dxf.err"), refusal);
  std::string reason;
  EXPECT_FALSE(m_convertor.writeLog(at("out/a.dxf.err").toStdString(), "other text\n", &reason));
  EXPECT_EQ(reason, "it holds the log of another file of this batch");
  // Writing the very text that the log already holds is accepted, as nothing is lost by it; only a
  // different text is refused.
  EXPECT_TRUE(m_convertor.writeLog(at("out/a.dxf.err").toStdString(), refusal.toStdString(), &reason));
}

TEST_F(Driver, PlainSuffixFiltersChooseTheFilesTheirPatternsChoose)
{
  // Filters of the form "*.SUFFIX" are told by the names' ends; a pattern of the same meaning goes through
  // the listing's own matching: both choose the same files, in the same order.
  for (const char* name : {"a.dxf", "B.DXF", "c.Dxf", "d.dwg", "E.DwG", "f.dxf.bak", "gdxf", "h.xdxf", "i.dx", "j k.dxf"})
    files.write(QStringLiteral("in/") + QString::fromUtf8(name), "drawing");
  // A folder whose name fits the filter, which must not be counted as a file.
  QDir().mkpath(in() + QStringLiteral("/sub.dxf"));
  // "*.DXF" takes a.dxf, B.DXF, c.Dxf and "j k.dxf", which makes 4; d.dwg and E.DwG bring the
  // second row to 6. A name without the dot (gdxf), with a further suffix (f.dxf.bak) or with a
  // longer one (h.xdxf) does not match "*.DXF". The brackets hold a single letter, so they change
  // the form of the filter but not its meaning.
  const struct
  {
    const char* plain;
    const char* pattern;
    int count;
  } cases[] = {
      {"*.DXF", "*.[D]XF", 4},
      {"*.dwg;*.dxf", "*.dw[g];*.dx[f]", 6},
      {"*.xdxf", "*.[x]dxf", 1},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.plain);
    std::vector<QString> chosen[2];
    int i = 0;
    for (const char* filter : {c.plain, c.pattern})
    {
      // Outputs left by the plain filter would make the pattern's run report replaced files, and
      // the two lists would differ for that reason alone.
      QDir(out()).removeRecursively();
      progress.clear();
      ASSERT_TRUE(run(QString::fromUtf8(filter)));
      chosen[i++] = progress;
    }
    // The lines carry the running number and both paths, so equal lists mean the same files in the
    // same order.
    EXPECT_EQ(chosen[0], chosen[1]);
    EXPECT_EQ(m_convertor.convertedFiles(), c.count);
  }
}
