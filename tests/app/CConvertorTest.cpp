#include "CConvertor.h"
#include "KaAppTestFiles.h"
#include "KaRxDynamicLinker.h"
#include "KaStaticRxObject.h"
#include "ZevPrompt.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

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
    ZevPrompt::setSink([this](ZevPrompt::Kind kind, const QString&, const QString& text) {
      (kind == ZevPrompt::kProgress ? progress : boxes).push_back(text);
    });
    QDir().mkpath(in());
  }
  void TearDown() override
  {
    ZevPrompt::setSink(nullptr);
    ZevPrompt::setUnattended(false);
    m_convertor.uninit();
    karxSetModuleFolder(KaString());
  }

  QString in() const { return files.path(QStringLiteral("in")); }
  QString out() const { return files.path(QStringLiteral("out")); }
  bool run(const QString& filter, KaDb::SaveType type = KaDb::kDxf, const QString& input = QString(),
           const QString& output = QString(), bool recurse = false)
  {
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
  EXPECT_EQ(m_convertor.convertedFiles(), 2);
  EXPECT_EQ(m_convertor.failedFiles(), 1);
  EXPECT_EQ(status.text(), QStringLiteral("Done"));
  EXPECT_EQ(bar.value(), 3);
  EXPECT_EQ(KaAppTestFiles::read(files.path(QStringLiteral("out/a.dxf"))),
            QByteArray("type 1 version 33\nfirst drawing"));
  EXPECT_TRUE(QFile::exists(files.path(QStringLiteral("out/b.dxf"))));
  EXPECT_FALSE(QFile::exists(files.path(QStringLiteral("out/a.dxf.err"))));
  EXPECT_FALSE(QFile::exists(files.path(QStringLiteral("out/c.dxf"))));
  EXPECT_EQ(KaAppTestFiles::read(files.path(QStringLiteral("out/c.dxf.err"))),
            QStringLiteral("KaError thrown during readFile of drawing \"%1\" :\n  Invalid Drawing: test drawing\n\n")
                .arg(files.path(QStringLiteral("in/c.dxf")))
                .toUtf8());
  ASSERT_EQ(progress.size(), 3u);
  EXPECT_TRUE(progress[0].startsWith(QStringLiteral("[1/3] ")));
  EXPECT_TRUE(progress[0].endsWith(QStringLiteral(": done")));
  EXPECT_TRUE(progress[2].endsWith(QStringLiteral("failed, see %1.err").arg(files.path(QStringLiteral("out/c.dxf")))));
  // Nothing half-written is left beside the outputs.
  EXPECT_EQ(QDir(out()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST_F(Driver, WarningsAndAFailedWriteGoToTheLogAndLeaveNoOutput)
{
  files.write(QStringLiteral("in/w.dxf"), "WARN drawing");
  files.write(QStringLiteral("in/x.dxf"), "BADWRITE drawing");
  EXPECT_TRUE(run(QStringLiteral("*.DXF"), KaDb::kDwg));
  EXPECT_TRUE(QFile::exists(files.path(QStringLiteral("out/w.dwg"))));
  EXPECT_FALSE(QFile::exists(files.path(QStringLiteral("out/w.dwg.err"))));
  EXPECT_FALSE(QFile::exists(files.path(QStringLiteral("out/x.dwg"))));
  EXPECT_EQ(KaAppTestFiles::read(files.path(QStringLiteral("out/x.dwg.err"))),
            QStringLiteral("KaError thrown during writeFile to \"%1\" :\n  File write error: test write\n\n")
                .arg(files.path(QStringLiteral("out/x.dwg")))
                .toUtf8());
  EXPECT_EQ(QDir(out()).entryList(QDir::Files | QDir::Hidden).size(), 2);
  EXPECT_EQ(m_convertor.failedFiles(), 1);

  // A warning without a group is the first line of a failed file's log.
  files.write(QStringLiteral("in/w.dxf"), "WARN FAIL");
  m_convertor.convertFile(files.path(QStringLiteral("in/w.dxf")), files.path(QStringLiteral("out/w2.dwg")));
  EXPECT_TRUE(KaAppTestFiles::read(files.path(QStringLiteral("out/w2.dwg.err")))
                  .startsWith("Zev Warning: first warning\nKaError thrown during readFile"));
}

TEST_F(Driver, AFolderStandingAtAnOutputIsMovedAside)
{
  files.write(QStringLiteral("in/x.dxf"), "drawing");
  files.write(QStringLiteral("out/x.dwg/inside.txt"), "kept");
  files.write(QStringLiteral("out/y.dxf"), "");
  EXPECT_TRUE(run(QStringLiteral("*.DXF"), KaDb::kDwg));
  EXPECT_TRUE(QFileInfo(files.path(QStringLiteral("out/x.dwg"))).isFile());
  EXPECT_EQ(KaAppTestFiles::read(files.path(QStringLiteral("out/x.dwg.back/inside.txt"))), QByteArray("kept"));
}

TEST_F(Driver, RefusesTheSameFolderWhenOutputsWouldMatchTheFilter)
{
  files.write(QStringLiteral("in/a.dxf"), "drawing");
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
  EXPECT_TRUE(run(QStringLiteral("*"), KaDb::kDxf, in(), in()));
  EXPECT_EQ(KaAppTestFiles::read(files.path(QStringLiteral("in/a.dxf"))), QByteArray("the input"));
  EXPECT_EQ(m_convertor.failedFiles(), 1);
  EXPECT_TRUE(QFile::exists(files.path(QStringLiteral("in/a.dxf.err"))));
  EXPECT_EQ(KaAppTestFiles::read(files.path(QStringLiteral("in/b.dxf"))), QByteArray("type 1 version 33\nanother"));

  // Links that make an output name lead to an input are not followed into a replace either.
  QDir().mkpath(out());
  ASSERT_TRUE(QFile::link(files.path(QStringLiteral("in/a.dxf")), out() + QStringLiteral("/a.dwg")));
  ASSERT_EQ(::link(files.narrow(QStringLiteral("in/b.txt")).c_str(), (out() + QStringLiteral("/b.dwg")).toUtf8().constData()), 0);
  EXPECT_TRUE(run(QStringLiteral("*"), KaDb::kDwg, in(), out()));
  EXPECT_EQ(KaAppTestFiles::read(files.path(QStringLiteral("in/a.dxf"))), QByteArray("the input"));
  EXPECT_EQ(KaAppTestFiles::read(files.path(QStringLiteral("in/b.txt"))), QByteArray("another"));
  EXPECT_TRUE(QFileInfo(out() + QStringLiteral("/a.dwg")).isSymLink());
  EXPECT_EQ(m_convertor.failedFiles(), 3); // a.dxf, and b.dxf and b.txt, which both map to b.dwg
}

TEST_F(Driver, StopEndsTheBatchWithUserBreak)
{
  files.write(QStringLiteral("in/a.dxf"), "SLOW drawing");
  files.write(QStringLiteral("in/b.dxf"), "drawing");
  QTimer::singleShot(0, [this] { m_convertor.stopConvertion(true); });
  EXPECT_TRUE(run(QStringLiteral("*.DXF")));
  EXPECT_TRUE(m_convertor.terminated());
  EXPECT_FALSE(m_convertor.isBusy());
  EXPECT_EQ(status.text(), QStringLiteral("Terminated by user."));
  EXPECT_EQ(bar.value(), 0);
  EXPECT_FALSE(QFile::exists(out() + QStringLiteral("/a.dxf")));
  EXPECT_FALSE(QFile::exists(out() + QStringLiteral("/b.dxf")));
  EXPECT_FALSE(QFile::exists(out() + QStringLiteral("/a.dxf.err")));
}

TEST_F(Driver, ChecksBeforeTheLoop)
{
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
  const QString output = files.path(QStringLiteral("in/converted"));
  EXPECT_TRUE(run(QStringLiteral("*.DWG"), KaDb::kDxf, in(), output, true));
  EXPECT_EQ(m_convertor.convertedFiles(), 2);
  EXPECT_TRUE(QFile::exists(output + QStringLiteral("/sub/deep/s.dxf")));
  EXPECT_TRUE(QFile::exists(output + QStringLiteral("/top.dxf")));
  // A second run sees the output folder inside the input and does not descend into it.
  files.write(QStringLiteral("in/converted/old.dwg"), "not an input");
  EXPECT_TRUE(run(QStringLiteral("*.DWG"), KaDb::kDxf, in(), output, true));
  EXPECT_EQ(m_convertor.convertedFiles(), 2);
}
