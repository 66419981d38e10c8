/*
 * Covers how the file loader module is found, checked and kept. KaDbIOModule::load asks for a
 * module by a fixed name, which here comes either from the module folder or from a factory linked
 * in under that name. A missing module and one of the wrong class each throw their own error, and
 * a good one is loaded once and then shared.
 */
#include "KaDbIOModule.h"
#include "KaIdleIOModule.h"
#include "KaInProcessModule.h"
#include "KaRxDynamicLinker.h"
#include "KaRxInit.h"

#include <gtest/gtest.h>

namespace
{
// Modules presented under the loader's name by the tests themselves.
class NotALoader : public KaInProcessModule<KaRxModule>
{
public:
  // Answers the loader's name while deriving from plain KaRxModule, so only the class check can
  // turn it down.
  KaString moduleName() const override { return KaDbIOModule::kModuleName; }
};

class Loader : public KaIdleIOModule
{
};

KaRxModule* makeNotALoader(void*, const KaString&)
{
  return new NotALoader;
}

KaRxModule* makeLoader(void*, const KaString&)
{
  return new Loader;
}

class FileLoaderModule : public ::testing::Test
{
protected:
  void SetUp() override { karxInitialize(&m_services); }
  void TearDown() override
  {
    // Folder and registration are shared by later tests, so both are reset, and the module is
    // unloaded while the runtime still exists.
    karxSetModuleFolder(KaString());
    karxUnloadApp(KaDbIOModule::kModuleName);
    karxUnregisterLinkedModule(KaDbIOModule::kModuleName);
    karxUninitialize();
  }
  KaRxSystemServices m_services;
};
} // namespace

TEST_F(FileLoaderModule, MissingModuleFailsWithItsName)
{
  // The program folder holds the real module; a folder without one shows the failure.
  karxSetModuleFolder(KaString(L"/nonexistent-module-folder"));
  try
  {
    KaDbIOModule::load();
    FAIL() << "loaded a module that does not exist";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eFileNotFound);
    EXPECT_EQ(e.detail(), KaString(L"XV_DbIO"));
  }
}

TEST_F(FileLoaderModule, AModuleOfAnotherKindIsRefused)
{
  karxRegisterLinkedModule(KaDbIOModule::kModuleName, &makeNotALoader);
  try
  {
    KaDbIOModule::load();
    FAIL() << "took a module that is no file loader";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eNotThatKindOfClass);
  }
}

TEST_F(FileLoaderModule, TheLoaderIsLoadedOnce)
{
  karxRegisterLinkedModule(KaDbIOModule::kModuleName, &makeLoader);
  KaDbIOModule* pModule = KaDbIOModule::load();
  ASSERT_NE(pModule, nullptr);
  // The second call returns the same object and does not run makeLoader again.
  EXPECT_EQ(KaDbIOModule::load(), pModule);
  EXPECT_EQ(karxGetLoadedModule(L"XV_DbIO"), pModule);
}
