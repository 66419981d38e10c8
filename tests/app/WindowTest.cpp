/*
 * Drives the converter's window and its command line without a user. A sink put into ZevPrompt
 * collects each message box in a list, and the tests compare kind, title and text. Window and
 * tests open the same settings store, which the fixture empties before and after each test, so
 * stored choices can be followed from one window to the next. The last test runs a real batch with
 * the tests' own file and entity modules and closes the window in the middle of it.
 */
#include "CConvertor.h"
#include "KaAppTestFiles.h"
#include "KaRxDynamicLinker.h"
#include "KaStaticRxObject.h"
#include "KaqXvSaveAsFilters.h"
#include "Window.h"
#include "ZevCommandLine.h"
#include "ZevPrompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// One message box as it reached the sink, converted to Qt strings for comparing.
struct Shown
{
  ZevPrompt::Kind kind;
  QString title;
  QString text;
};

// Every test starts from an empty settings store and collects what the window would show.
class WindowTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    settings().clear();
    // The sink holds a pointer to this fixture, so it must be taken out again before the fixture
    // ends.
    ZevPrompt::setSink([this](ZevPrompt::Kind kind, const std::string& title, const std::string& text) {
      shown.push_back({kind, QString::fromStdString(title), QString::fromStdString(text)});
    });
  }
  void TearDown() override
  {
    ZevPrompt::setSink(nullptr);
    // The setting outlives a test; left on, it would answer the questions of the tests that
    // follow.
    ZevPrompt::setUnattended(false);
    settings().clear();
  }
  // Each call opens the store anew under the organisation and application name that the window
  // uses, so changes made by either side are seen by the other.
  static QSettings settings() { return QSettings(QStringLiteral("Zev"), Window::settingsApplicationName()); }
  template <class T>
  static T* child(const Window& window, const char* name)
  {
    // Gives null when no child of that type has the name. Callers use the result unchecked, so a
    // renamed widget in the window breaks these tests with a crash, not a failed comparison.
    return window.findChild<T*>(QString::fromLatin1(name));
  }
  // The arguments as the program is given them.
  static std::vector<std::string> narrow(const QStringList& arguments)
  {
    std::vector<std::string> result;
    for (const QString& argument : arguments)
      result.push_back(argument.toStdString());
    return result;
  }
  // Seven arguments, counted from the program name: 1 input, 2 output, 3 version, 4 type, 5
  // recurse, 6 audit. Tests overwrite them by these indexes. An eighth, the filter, comes through
  // more. The output folder "out" does not exist until something makes it.
  QStringList commandLine(const QString& version, const QString& type, const QStringList& more = {}) const
  {
    return QStringList{QStringLiteral("ZevFileConverter"), files.path(QString()), files.path(QStringLiteral("out")),
                       version, type, QStringLiteral("0"), QStringLiteral("1")} +
           more;
  }

  KaAppTestFiles files;
  std::vector<Shown> shown;
};
} // namespace

TEST_F(WindowTest, FirstStartShowsTheDefaults)
{
  Window window;
  // Validity needs a converter, which this window was not given; the widgets are filled all the
  // same.
  EXPECT_FALSE(window.isValid()); // no converter yet
  EXPECT_EQ(child<QLineEdit>(window, "input")->text(), QStringLiteral("/sdcard"));
  EXPECT_EQ(child<QLineEdit>(window, "output")->text(), QString());
  EXPECT_FALSE(child<QCheckBox>(window, "recurse")->isChecked());
  EXPECT_TRUE(child<QCheckBox>(window, "audit")->isChecked());
  EXPECT_EQ(child<QComboBox>(window, "filter")->currentText(), QStringLiteral("*.DWG ; *.DXF"));
  EXPECT_EQ(child<QComboBox>(window, "outputVersion")->currentText(), QStringLiteral("2018 DWG"));
  // The item carries the version's number as its data beside the text.
  EXPECT_EQ(child<QComboBox>(window, "outputVersion")->currentData().toInt(), 33);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("ZevFileConverter"));
  EXPECT_TRUE(shown.empty());
}

TEST_F(WindowTest, GeometryFallsBackToACentredWindowWhenItDoesNotFit)
{
  const QRect screen(0, 0, 1920, 1080);
  // With nothing stored the window is 700 by 640 and centred: (1920 - 700) / 2 = 610 and (1080 -
  // 640) / 2 = 220. A stored place that fits is taken as it is. The others fall back to 700 by 580
  // at (610, 250): too small, left of the screen, too far right (1300 + 700 = 2000) and too low
  // (500 + 640 = 1140).
  const struct
  {
    QVariant w, h, x, y;
    QRect expected;
  } cases[] = {
      {{}, {}, {}, {}, QRect(610, 220, 700, 640)},
      {700, 640, 10, 20, QRect(10, 20, 700, 640)},
      {300, 200, 10, 20, QRect(610, 250, 700, 580)},
      {700, 640, -5, 20, QRect(610, 250, 700, 580)},
      {700, 640, 1300, 20, QRect(610, 250, 700, 580)},
      {700, 640, 10, 500, QRect(610, 250, 700, 580)},
  };
  for (const auto& c : cases)
  {
    QSettings store = settings();
    store.clear();
    const char* keys[] = {"26.10/w", "26.10/h", "26.10/x", "26.10/y"};
    const QVariant values[] = {c.w, c.h, c.x, c.y};
    // An empty value writes no key, so the first row stands for a store without any geometry.
    for (int i = 0; i < 4; ++i)
      if (values[i].isValid())
        store.setValue(QString::fromLatin1(keys[i]), values[i]);
    EXPECT_EQ(Window::placement(store, screen, screen), c.expected) << c.expected.x() << "," << c.expected.y();
  }
}

TEST_F(WindowTest, WindowModeStoresItsChoicesButNotATypedFilter)
{
  {
    Window window;
    child<QLineEdit>(window, "output")->setText(files.path(QString()));
    child<QCheckBox>(window, "recurse")->setChecked(true);
    // Entry 17 of the output choices is "R12 ASCII DXF", which the second window must show again.
    child<QComboBox>(window, "outputVersion")->setCurrentIndex(17);
    child<QComboBox>(window, "filter")->setCurrentIndex(0);
  }
  {
    // Built after the first window has gone, so it can know these choices just from the store.
    Window window;
    EXPECT_EQ(child<QLineEdit>(window, "output")->text(), files.path(QString()));
    EXPECT_TRUE(child<QCheckBox>(window, "recurse")->isChecked());
    EXPECT_EQ(child<QComboBox>(window, "outputVersion")->currentText(), QStringLiteral("R12 ASCII DXF"));
    EXPECT_EQ(child<QComboBox>(window, "filter")->currentIndex(), 0);
    QComboBox* pFilter = child<QComboBox>(window, "filter");
    // Stands for a filter that is not one of the window's own entries.
    pFilter->addItem(QStringLiteral("*.DWF"));
    pFilter->setCurrentIndex(3);
  }
  // Still the index chosen in the first window, not the 3 selected in the second, which would
  // point to nothing in a fresh list.
  EXPECT_EQ(settings().value(QStringLiteral("26.10/FilterIndex")).toInt(), 0);
  // A command line stores nothing.
  settings().clear();
  // The store was emptied just above, so a key found afterwards could come from the command line
  // alone.
  EXPECT_TRUE(ZevCommandLine(narrow(commandLine(QStringLiteral("ACAD14"), QStringLiteral("DXB")))).isValid());
  EXPECT_TRUE(settings().allKeys().isEmpty());
}

TEST_F(WindowTest, WrongArgumentCountShowsTheUsage)
{
  // Seven and eight arguments are the accepted counts; these lie below and above them.
  for (int count : {2, 6, 9})
  {
    shown.clear();
    QStringList arguments;
    for (int i = 0; i < count; ++i)
      arguments << QStringLiteral("x");
    const ZevCommandLine commandLine(narrow(arguments));
    EXPECT_FALSE(commandLine.isValid());
    KaStaticRxObject<CConvertor> convertor;
    // The converter was never initialised: an invalid command line ends with exit code 2 and needs
    // nothing from it.
    EXPECT_EQ(commandLine.run(convertor), 2);
    // Counted after both construction and run, so the usage may appear once over the two, not once
    // in each.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, QStringLiteral("ZevFileConverter"));
    EXPECT_EQ(shown[0].text, QString::fromStdString(ZevCommandLine::usageText()));
  }
  const QString usage = QString::fromStdString(ZevCommandLine::usageText());
  EXPECT_TRUE(usage.startsWith(QStringLiteral("Command Line Format is:\n  Quoted Input Folder\n")));
  EXPECT_TRUE(usage.endsWith(QStringLiteral("    (default: \"*.DWG;*.DXF\")\n")));
}

TEST_F(WindowTest, CommandLineVersionsAndTypes)
{
  // Version and type are taken in either case. A known version without a matching choice is
  // "unsupported" and is quoted in full. A malformed one is "invalid" and is quoted without its
  // "ACAD": "ACAD" leaves "" and "ACAD123" leaves "123", while "R14" has no such prefix and stays
  // whole. The type is quoted in capitals, so "dwf" becomes "DWF".
  const struct
  {
    const char* version;
    const char* type;
    const char* choice;  // null: refused with the message
    const char* message;
  } cases[] = {
      {"acad2018", "dxf", "2018 ASCII DXF", nullptr},
      {"ACAD14", "DXB", "R14 Binary DXF", nullptr},
      {"ACAD9", "DXF", "R9 ASCII DXF", nullptr},
      {"ACAD12", "dwg", "R12 DWG", nullptr},
      {"ACAD9", "DWG", nullptr, "Output version \"ACAD9\" for file type \"DWG\" is unsupported."},
      {"ACAD10", "DWG", nullptr, "Output version \"ACAD10\" for file type \"DWG\" is unsupported."},
      {"ACAD9", "DXB", nullptr, "Output version \"ACAD9\" for file type \"DXB\" is unsupported."},
      {"ACAD11", "DXF", nullptr, "Output version \"ACAD11\" for file type \"DXF\" is unsupported."},
      {"ACAD2001", "DWG", nullptr, "Output version \"ACAD2001\" for file type \"DWG\" is unsupported."},
      {"ACAD", "DWG", nullptr, "Output version \"\" is invalid."},
      {"R14", "DWG", nullptr, "Output version \"R14\" is invalid."},
      {"ACAD123", "DWG", nullptr, "Output version \"123\" is invalid."},
      {"ACAD2018", "dwf", nullptr, "Output File type \"DWF\" is invalid."},
  };
  for (const auto& c : cases)
  {
    shown.clear();
    const ZevCommandLine line(narrow(commandLine(QString::fromLatin1(c.version), QString::fromLatin1(c.type))));
    if (c.choice)
    {
      EXPECT_TRUE(line.isValid()) << c.version;
      EXPECT_EQ(line.choice(), c.choice);
      // Version and save type must agree with what the list of choices says about the same text,
      // so the two can't drift apart.
      EXPECT_EQ(line.version(), KaqXvSaveAsFilters::instance().version(line.choice()));
      EXPECT_EQ(line.saveType(), KaqXvSaveAsFilters::saveTypeOf(line.choice()));
      EXPECT_TRUE(shown.empty());
    }
    else
    {
      EXPECT_FALSE(line.isValid()) << c.version;
      // Stops here if no box came, since the next lines read the first one.
      ASSERT_EQ(shown.size(), 1u) << c.version;
      EXPECT_EQ(shown[0].kind, ZevPrompt::kCritical);
      EXPECT_EQ(shown[0].title, QStringLiteral("ZevFileConverter error"));
      EXPECT_EQ(shown[0].text, QString::fromLatin1(c.message));
    }
  }
}

TEST_F(WindowTest, CommandLineFoldersSwitchesAndFilter)
{
  {
    // Constructing the object does all the checking and makes the output folder; run is not needed
    // for it.
    const ZevCommandLine line(narrow(commandLine(QStringLiteral("ACAD2018"), QStringLiteral("DWG"))));
    EXPECT_TRUE(QFileInfo(files.path(QStringLiteral("out"))).isDir()); // made without a question
    EXPECT_EQ(line.output(), files.narrow(QStringLiteral("out")));
    EXPECT_EQ(line.input(), QFileInfo(files.path(QString())).absoluteFilePath().toStdString());
    EXPECT_EQ(line.filter(), "*.DWG ; *.DXF");
  }
  const struct
  {
    const char* word;
    bool on;
  } words[] = {{"", false}, {"0", false}, {"off", false}, {"OFF", false}, {"1", true}, {"2", true}, {"yes", true}};
  // An empty word, "0" and "off" in either case switch off; the other words tried, even "2",
  // switch on. Both switches get the same word because they follow the same rule.
  for (const auto& w : words)
  {
    QStringList arguments = commandLine(QStringLiteral("ACAD2018"), QStringLiteral("DWG"));
    arguments[5] = QString::fromLatin1(w.word);
    arguments[6] = QString::fromLatin1(w.word);
    const ZevCommandLine line(narrow(arguments));
    EXPECT_EQ(line.recurse(), w.on) << w.word;
    EXPECT_EQ(line.audit(), w.on) << w.word;
  }
  const struct
  {
    const char* filter;
    const char* current;
  } filters[] = {{"*.dwg", "*.DWG"}, {"*.dwf;*.dxf", "*.DWF ; *.DXF"}, {"*.dwg ;*.dxf", "*.DWG ; *.DXF"}, {"", "*.DWG ; *.DXF"}};
  // The filter is put into the window's form, in capitals and with " ; " between the patterns,
  // whatever blanks were given. An empty filter counts as none and gives the default.
  for (const auto& f : filters)
  {
    const ZevCommandLine line(
        narrow(commandLine(QStringLiteral("ACAD2018"), QStringLiteral("DWG"), {QString::fromLatin1(f.filter)})));
    EXPECT_EQ(line.filter(), f.current) << f.filter;
  }
  {
    QStringList arguments = commandLine(QStringLiteral("ACAD2018"), QStringLiteral("DWG"));
    arguments[1] = files.path(QStringLiteral("missing"));
    shown.clear();
    EXPECT_FALSE(ZevCommandLine(narrow(arguments)).isValid());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QStringLiteral("Input Folder \"%1\" does not exist.").arg(arguments[1]));
  }
  {
    QStringList arguments = commandLine(QStringLiteral("ACAD2018"), QStringLiteral("DWG"));
    // An empty path gets its own message instead of being reported as a missing folder.
    arguments[1].clear();
    shown.clear();
    EXPECT_FALSE(ZevCommandLine(narrow(arguments)).isValid());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QStringLiteral("Input Folder is empty."));
  }
  {
    // An output folder that cannot be made: the folder check's warning, then the critical box.
    files.write(QStringLiteral("plain"), "file");
    QStringList arguments = commandLine(QStringLiteral("ACAD2018"), QStringLiteral("DWG"));
    // "plain" is a file, so no folder can be made below it.
    arguments[2] = files.path(QStringLiteral("plain/sub"));
    shown.clear();
    EXPECT_FALSE(ZevCommandLine(narrow(arguments)).isValid());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, QStringLiteral("Unable to create output folder [%1]").arg(arguments[2]));
    EXPECT_EQ(shown[0].title, QStringLiteral("Error"));
    EXPECT_EQ(shown[1].text, QStringLiteral("Output Folder \"%1\" is invalid.").arg(arguments[2]));
  }
}

TEST_F(WindowTest, ClosingDuringABatchStopsItAndKeepsTheWindowOpen)
{
  // Declared outside the window's scope, because the window keeps a pointer to it and must go
  // first.
  KaStaticRxObject<CConvertor> convertor;
  convertor.init();
  // Lets the converter find the tests' modules by their bare names; the setting is global and is
  // reset at the end.
  karxSetModuleFolder(KaString(KA_APP_TEST_MODULE_FOLDER));
  // "SLOW" makes the tests' file module report ten steps of progress while reading, so the first
  // drawing gives the batch time to notice the close.
  files.write(QStringLiteral("in/a.dxf"), "SLOW drawing");
  files.write(QStringLiteral("in/b.dxf"), "drawing");
  QDir().mkpath(files.path(QStringLiteral("out")));
  {
    Window window;
    window.setConvertor(&convertor);
    window.show();
    ZevPrompt::setUnattended(true); // the stop question takes its default answer, Yes
    child<QLineEdit>(window, "input")->setText(files.path(QStringLiteral("in")));
    child<QLineEdit>(window, "output")->setText(files.path(QStringLiteral("out")));
    // Entry 9 is "2018 ASCII DXF".
    child<QComboBox>(window, "outputVersion")->setCurrentIndex(9);
    bool closedWhileBusy = false;
    // The timer is set before the click but can't fire until events are handled, which happens
    // while the batch is running. The close is refused then, so close returns false, and the
    // button still reads "Stop".
    QTimer::singleShot(0, [&] {
      closedWhileBusy = !window.close();
      EXPECT_EQ(child<QPushButton>(window, "startStop")->text(), QStringLiteral("Stop"));
    });
    // The click returns when the batch has ended, so the checks below see the final state.
    child<QPushButton>(window, "startStop")->click();
    EXPECT_TRUE(closedWhileBusy);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(convertor.terminated());
    EXPECT_EQ(child<QLineEdit>(window, "status")->text(), QStringLiteral("Terminated by user."));
    EXPECT_EQ(child<QPushButton>(window, "startStop")->text(), QStringLiteral("Start"));
    // With no batch running the same call closes the window.
    EXPECT_TRUE(window.close());
    std::vector<QString> questions;
    for (const Shown& box : shown)
      if (box.kind == ZevPrompt::kQuestion)
        questions.push_back(box.text);
    // One question in all: the close during the batch asked, the close afterwards did not.
    EXPECT_EQ(questions, std::vector<QString>{QStringLiteral("Are you sure you want to terminate conversion?")});
  }
  // The window has been destroyed by now, so nothing uses the converter any more.
  convertor.uninit();
  karxSetModuleFolder(KaString());
}
