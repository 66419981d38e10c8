/*
 * Loads and unloads a small test module by name and checks which names the loader accepts. The
 * module sets a key in the system registry when it starts and removes it when it ends, which is
 * how the tests observe both events. The Linker fixture supplies the running run time that loading
 * needs.
 */
#include "KaRxDynamicLinker.h"
#include "KaRxInit.h"

#include <gtest/gtest.h>

namespace
{
class Linker : public ::testing::Test
{
protected:
  void SetUp() override { karxInitialize(&m_services); }
  void TearDown() override { karxUninitialize(); }
  KaRxSystemServices m_services;
};
} // namespace

TEST(KaRxModuleName, OnlyBareNamesAreAccepted)
{
  struct Case
  {
    const wchar_t* name;
    const wchar_t* base;
  } cases[] = {
      {L"XV_DbIO", L"XV_DbIO"},      {L"XV_DbIO.dll", L"XV_DbIO"}, {L"XV_DbIO.tx", L"XV_DbIO"},
      {L"../evil", L""},             {L"/tmp/evil", L""},          {L"dir/mod", L""},
      {L"C:\\mods\\evil.dll", L""}, {L"", L""},
  };
  // A name with a folder part is refused whole with an empty result, not cut to its last part:
  // "dir/mod" gives "", not "mod".
  for (const Case& c : cases)
    EXPECT_EQ(karxModuleBaseName(c.name), KaString(c.base)) << KaString(c.name).toUtf8();
}

TEST_F(Linker, LoadsAModuleByNameFromTheModuleFolderAndEndsIt)
{
  KaRxModule* pModule = karxLoadApp(L"KaTestModule.dll");
  ASSERT_NE(pModule, nullptr) << karxLastLoadError().toUtf8();
  EXPECT_EQ(pModule->moduleName(), KaString(L"KaTestModule"));
  EXPECT_TRUE(karxSysRegistry()->has(L"KaTestModuleStarted"));
  EXPECT_EQ(karxLoadApp(L"KaTestModule"), pModule); // once only
  // Two loads gave the same module, yet one unload ends it, so loads are not counted.
  EXPECT_TRUE(karxUnloadApp(L"KaTestModule"));
  EXPECT_FALSE(karxSysRegistry()->has(L"KaTestModuleStarted"));
  EXPECT_FALSE(karxUnloadApp(L"KaTestModule"));
}

TEST_F(Linker, MissingOrPathNamesFailClearly)
{
  EXPECT_EQ(karxLoadApp(L"NoSuchModule"), nullptr);
  EXPECT_EQ(karxLoadApp(L"../bin/KaTestModule"), nullptr);
  try
  {
    karxSafeLoadApp(L"NoSuchModule");
    FAIL();
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eFileNotFound);
    EXPECT_EQ(e.detail(), KaString(L"NoSuchModule"));
  }
}

TEST_F(Linker, TheEndOfTheRunTimeEndsLoadedModules)
{
  ASSERT_NE(karxLoadApp(L"KaTestModule"), nullptr);
  karxUninitialize();
  // Started again so that the lookup runs in a fresh run time and TearDown has one to end.
  karxInitialize(&m_services);
  EXPECT_EQ(karxGetLoadedModule(L"KaTestModule"), nullptr);
}
