/*
 * Tests what the host services base class does by default: message texts, warnings, the progress
 * meter, environment variables, file search and the temporary folder. The fixture starts the
 * run-time with CatalogueServices, and the host's messages then get their formats from there.
 * BaseServices supplies the program's identity and records warnings. Tests that change the process
 * environment create a SavedEnv first, so that the old state returns when the test body ends.
 */
#include "KaDbBaseHostAppServices.h"
#include "KaStreamBuf.h"
#include "KaResultOf.h"
#include "KaRxInit.h"
#include "KaStaticRxObject.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// A catalogue of two messages, formatted over the caller's arguments.
class CatalogueServices : public KaRxSystemServices
{
public:
  KaString formatMessage(unsigned int code, va_list* pArgs) override
  {
    const wchar_t* format = code == 886 ? L"Saving to %ls ..." : code == 519 ? L"found %d, fixed %d" : L"?";
    KaString text;
    // Without arguments the raw format is returned, its placeholders still in it.
    if (pArgs)
    {
      va_list copy;
      // Formatting uses up a va_list, so it runs on a copy and the caller's list stays usable.
      va_copy(copy, *pArgs);
      text.formatV(format, copy);
      va_end(copy);
      return text;
    }
    return KaString(format);
  }
};

class BaseServices : public KaDbBaseHostAppServices
{
public:
  KaString program() override { return L"test"; }
  KaString product() override { return L"test"; }
  KaString companyName() override { return L"test"; }
  int prodcode() override { return 0; }
  KaString releaseMajorMinorString() override { return L"1.0"; }
  KaString versionString() override { return L"1.0"; }
  int releaseMajorVersion() override { return 1; }
  int releaseMinorVersion() override { return 0; }
  void warning(const char* group, const KaString& text) override
  {
    // A missing group is written as a dash, which keeps it distinct from an empty group name.
    warnings.push_back((group ? std::wstring(group, group + std::char_traits<char>::length(group)) : L"-") +
                       L"|" + text.str());
  }
  std::vector<std::wstring> warnings;
};

class BaseHostServices : public ::testing::Test
{
protected:
  void SetUp() override { karxInitialize(&m_system); }
  // The run-time is shut down before the fixture's members are destroyed, so m_system outlives its
  // use there.
  void TearDown() override { karxUninitialize(); }
  CatalogueServices m_system;
  KaStaticRxObject<BaseServices> m_host;
};

// Restores an environment variable at the end of a test.
class SavedEnv
{
public:
  SavedEnv(KaDbBaseHostAppServices& host, const wchar_t* name) : m_host(host), m_name(name)
  {
    // The value alone would not tell an unset variable from an empty one, and the destructor needs
    // to know whether to set it back or remove it.
    m_had = std::getenv(m_name.toUtf8().c_str()) != nullptr;
    m_value = host.getEnv(m_name);
  }
  // Runs when the test body ends, before TearDown, so the host and the run-time are still there
  // for setEnv.
  ~SavedEnv()
  {
    if (m_had)
      m_host.setEnv(m_name, m_value);
    else
      ::unsetenv(m_name.toUtf8().c_str());
  }

private:
  KaDbBaseHostAppServices& m_host;
  KaString m_name;
  KaString m_value;
  bool m_had = false;
};
} // namespace

TEST_F(BaseHostServices, MessagesComeFromTheSystemCatalogueWithArguments)
{
  EXPECT_EQ(m_host.formatMessage(886), KaString(L"Saving to %ls ..."));
  EXPECT_EQ(m_host.formatMessage(886, L"a.dwg"), KaString(L"Saving to a.dwg ..."));
  EXPECT_EQ(m_host.formatMessage(519, 3, 2), KaString(L"found 3, fixed 2"));
  EXPECT_EQ(m_host.getErrorDescription(886), KaString(L"Saving to %ls ..."));
}

TEST_F(BaseHostServices, PlainWarningsGoThroughTheGroupForm)
{
  // Called through the base type because the two-argument warning() declared in BaseServices hides
  // the one-argument form.
  KaDbBaseHostAppServices& base = m_host;
  base.warning(KaString(L"text"));
  base.warning("grp", KaString(L"more"));
  EXPECT_EQ(m_host.warnings, (std::vector<std::wstring>{L"-|text", L"grp|more"}));
}

TEST_F(BaseHostServices, DefaultsOfTheBase)
{
  EXPECT_EQ(m_host.fileDialog(0, L"t", L"dwg", L"a", L"*.dwg"), KaString(L"*unsupported*"));
  EXPECT_TRUE(m_host.newUndoController().isNull());
  EXPECT_NE(dynamic_cast<KaStreamBuf*>(m_host.newUndoStream().get()), nullptr);
  EXPECT_TRUE(m_host.gsBitmapDevice(nullptr, nullptr, 8).isNull());
  alignas(16) unsigned char builder[16] = {};
  EXPECT_EQ(m_host.brepBuilder(*reinterpret_cast<KaBrepBuilder*>(builder), 0), eNoInterface);
  EXPECT_EQ(m_host.getMtMode(), 0);
  EXPECT_GE(m_host.numThreads(0), 1);
  EXPECT_TRUE(m_host.findFile(L"/no/such/file.shx").isEmpty());
  // A folder that exists counts as found and comes back as given.
  EXPECT_EQ(m_host.findFile(L"/"), KaString(L"/"));
  std::vector<KaString> folders;
  EXPECT_EQ(m_host.getSystemFontFolders(folders), 0);
  EXPECT_TRUE(folders.empty());
}

TEST_F(BaseHostServices, TheDefaultMeterIsOneAndSurvivesRelease)
{
  KaDbHostAppProgressMeter* pMeter = m_host.newProgressMeter();
  ASSERT_NE(pMeter, nullptr);
  EXPECT_EQ(m_host.newProgressMeter(), pMeter);
  // Neither call may end the shared meter, which is used again below, and a null is accepted.
  m_host.releaseProgressMeter(pMeter);
  m_host.releaseProgressMeter(nullptr);

  pMeter->start(L"Loading");
  // A negative limit is stored as 0.
  pMeter->setLimit(-5);
  EXPECT_EQ(pMeter->limit(), 0);
  pMeter->setLimit(200);
  pMeter->meterProgress();
  pMeter->meterProgress();
  EXPECT_TRUE(pMeter->isRunning());
  EXPECT_EQ(pMeter->displayString(), KaString(L"Loading"));
  EXPECT_EQ(pMeter->progress(), 2);
  pMeter->setLimit(10); // a new limit starts the count again
  EXPECT_EQ(pMeter->progress(), 0);
  pMeter->stop();
  EXPECT_FALSE(pMeter->isRunning());
}

TEST_F(BaseHostServices, EnvironmentNamesAreChecked)
{
  SavedEnv saved(m_host, L"KA_HOST_TEST_VAR");
  m_host.setEnv(L"KA_HOST_TEST_VAR", L"w\u00e9rt");
  EXPECT_EQ(m_host.getEnv(L"KA_HOST_TEST_VAR"), KaString(L"w\u00e9rt"));

  // The last name has a null character in the middle. Its length is given as 3 because the literal
  // alone would be cut off after the A.
  const KaString badNames[] = {KaString(), KaString(L"A=B"), KaString(std::wstring(L"A\0B", 3))};
  for (const KaString& name : badNames)
  {
    // The two directions differ on a bad name: setEnv throws, getEnv gives an empty text.
    EXPECT_EQ(kaResultOf([&] { m_host.setEnv(name, L"x"); }), eInvalidInput);
    EXPECT_TRUE(m_host.getEnv(name).isEmpty());
  }
  // A null character is refused in the value as well, and the earlier value stays.
  EXPECT_EQ(kaResultOf([&] { m_host.setEnv(L"KA_HOST_TEST_VAR", KaString(std::wstring(L"a\0b", 3))); }),
            eInvalidInput);
  EXPECT_EQ(m_host.getEnv(L"KA_HOST_TEST_VAR"), KaString(L"w\u00e9rt"));
}

TEST_F(BaseHostServices, TempPathIsAnAbsoluteFolder)
{
  SavedEnv saved(m_host, L"TMPDIR");
  const struct
  {
    const wchar_t* tmpdir;
    const wchar_t* path;
  } cases[] = {
      {L"/var/tmp", L"/var/tmp/"},
      {L"/var/tmp/", L"/var/tmp/"},
      {L"relative/dir", L"/tmp/"},
      {L"", L"/tmp/"},
  };
  // TMPDIR counts only when it is an absolute path, and a closing slash is added if it lacks one,
  // so /var/tmp and /var/tmp/ give the same result. A relative or empty value falls back to /tmp/.
  for (const auto& c : cases)
  {
    m_host.setEnv(L"TMPDIR", c.tmpdir);
    EXPECT_EQ(m_host.getTempPath(), KaString(c.path)) << KaString(c.tmpdir).toUtf8();
  }
}
