/*
 * Checks what the core module sets up when it starts and what is left when it ends. The table
 * tests read the static rows; the fixture tests start the run-time, load the module, and look at
 * the class dictionary, the system registry, the service dictionary and the DWG class map. The
 * module comes up through kaInitializeViVeza or karxLoadViVezaModuleInternal, and karxUnloadApp
 * ends it. The run-time starts before the module and ends after it.
 */
#include "KaDbDwgClassMap.h"
#include "KaRxDynamicLinker.h"
#include "KaRxInit.h"
#include "KaViVezaClassTable.h"
#include "KaViVezaModule.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
using Table = KaViVezaClassTable;

// Copies the keys into an ordered set, so that two snapshots compare equal whatever order the
// dictionary iterates in.
std::set<std::wstring> classNames()
{
  std::set<std::wstring> names;
  KaRxDictionaryIteratorPtr it = karxClassDictionary()->newIterator();
  for (; !it->done(); it->next())
    names.insert(it->getKey().str());
  return names;
}

// The run-time is started around each test, so the core module's end can be watched from outside.
class CoreModule : public ::testing::Test
{
protected:
  void SetUp() override { karxInitialize(&m_services); }
  void TearDown() override
  {
    // The result is ignored, since a test may have unloaded the module already. The module goes
    // before the run-time it is registered with.
    karxUnloadApp(L"XV_ViVeza");
    karxUninitialize();
  }
  KaRxSystemServices m_services;
};
} // namespace

TEST(CoreClassTable, HoldsEveryClassOnceWithParentsFirst)
{
  std::set<std::wstring> seen;
  std::size_t fixed = 0;
  for (const Table::Row& row : Table::allRows())
  {
    EXPECT_TRUE(seen.insert(row.symbol).second) << "twice: " << KaString(row.symbol).toUtf8();
    // A parent outside the table is skipped; one inside it must have been seen already, so a walk
    // in row order meets a base before its derived classes.
    if (const Table::Row* pParent = Table::find(row.parent))
      EXPECT_TRUE(seen.count(pParent->symbol)) << KaString(row.symbol).toUtf8() << " before its parent";
    if (row.fixedType >= 0)
    {
      ++fixed;
      EXPECT_LT(row.fixedType, kKaDbDwgFixedTypeCount);
    }
  }
  // 31 rows with a fixed type and 159 with a negative one make 190 in all; adding a row means
  // changing one of these counts.
  EXPECT_EQ(fixed, 31u);
  EXPECT_EQ(Table::allRows().size() - fixed, 159u);
}

TEST_F(CoreModule, StartPublishesTheServicesAndRegistersEveryClass)
{
  const std::set<std::wstring> before = classNames();
  kaInitializeViVeza(&m_services);

  KaRxObjectPtr pEvent = karxSysRegistry()->getAt(L"DaRodudo");
  ASSERT_FALSE(pEvent.isNull());
  EXPECT_EQ(karxSysRegistry()->getAt(L"KaRxEvent").get(), pEvent.get());
  EXPECT_FALSE(karxSysRegistry()->getAt(L"KaApLongTransactionManager").isNull());
  EXPECT_FALSE(karxServiceDictionary()->getAt(L"ANNOTATION_SCALE_REACTOR_MANAGER").isNull());
  EXPECT_NE(kaDbDwgClassMap(), nullptr);
  EXPECT_EQ(kaSystemServices(), &m_services);

  for (const Table::Row& row : Table::allRows())
  {
    // The slot is the address of a class pointer that is set while the module is up and null again
    // after the unload below.
    KaRxClass* pClass = *Table::slot(row);
    ASSERT_NE(pClass, nullptr) << KaString(row.symbol).toUtf8();
    EXPECT_EQ(pClass->name(), KaString(row.name));
    EXPECT_EQ(pClass->dxfName(), KaString(row.dxfName));
    EXPECT_EQ(pClass->customFlags(), row.customFlags);
  }
  KaRxClass* pLayout = g_kaDbRegistredDwgClasses[82];
  ASSERT_NE(pLayout, nullptr);
  EXPECT_EQ(pLayout->name(), KaString(L"AcDbLayout"));
  EXPECT_EQ(pLayout->myParent()->name(), KaString(L"AcDbPlotSettings"));
  EXPECT_EQ(pLayout->appName(), KaString(L"ObjectDBX Classes"));
  EXPECT_TRUE(KaDbDwgClassMap::has(pLayout));
  // Being the registered parent of a mapped class does not put a class in the map.
  EXPECT_FALSE(KaDbDwgClassMap::has(Table::desc(L"KaDbPlotSettings")));

  // Start and end are counted: the core stays up until the outer start ends too.
  kaUninitializeViVeza();
  EXPECT_NE(karxGetLoadedModule(L"XV_ViVeza"), nullptr);
  ASSERT_TRUE(karxUnloadApp(L"XV_ViVeza"));

  // Comparing whole sets shows a class left behind as well as one removed that was there before.
  EXPECT_EQ(classNames(), before);
  EXPECT_FALSE(karxSysRegistry()->has(L"DaRodudo"));
  EXPECT_FALSE(karxSysRegistry()->has(L"KaRxEvent"));
  EXPECT_FALSE(karxSysRegistry()->has(L"KaApLongTransactionManager"));
  EXPECT_FALSE(karxServiceDictionary()->has(L"ANNOTATION_SCALE_REACTOR_MANAGER"));
  for (const Table::Row& row : Table::allRows())
    EXPECT_EQ(*Table::slot(row), nullptr) << KaString(row.symbol).toUtf8();
  EXPECT_EQ(kaDbDwgClassMap(), nullptr);
}

TEST_F(CoreModule, RegistrationErrors)
{
  ASSERT_NE(karxLoadViVezaModuleInternal(), nullptr);
  try
  {
    Table::registerClass(L"KaDbDatabase");
    FAIL() << "registered twice";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eExtendedError);
  }
  try
  {
    // Entry 82 already holds the layout class, so a second class for it is a duplicate.
    KaDbDwgClassMap::initEntry(82, Table::desc(L"KaDbObject"), nullptr, L"Other", L"", 0, 0, 0, 0);
    FAIL();
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eDuplicateKey);
  }
  EXPECT_THROW(KaDbDwgClassMap::initEntry(87, nullptr, nullptr, L"Other", L"", 0, 0, 0, 0), KaError);
  ASSERT_TRUE(karxUnloadApp(L"XV_ViVeza"));
  try
  {
    // The unload above took the class out, so removing it again must fail.
    Table::unregisterClass(L"KaDbDatabase");
    FAIL() << "removed twice";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eNotInitializedYet);
  }
  try
  {
    KaDbDwgClassMap::uninitEntry(82);
    FAIL();
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eNotInitializedYet);
  }
}

TEST_F(CoreModule, AbstractClassesMakeNoObjects)
{
  ASSERT_NE(karxLoadViVezaModuleInternal(), nullptr);
  // The last class of the table to be built makes its objects.
  EXPECT_FALSE(Table::desc(L"KaDbGeoDataMarker")->create().isNull());
  EXPECT_TRUE(Table::desc(L"KaDbFiler")->create().isNull()); // abstract
}

TEST_F(CoreModule, EndWithoutStartIsRefused)
{
  // Loaded, but nobody holds the library's reference.
  ASSERT_NE(karxLoadViVezaModuleInternal(), nullptr);
  try
  {
    kaUninitializeViVeza();
    FAIL();
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eNotInitializedYet);
  }
  EXPECT_TRUE(karxIsInitialized());
}

TEST(CoreModuleEntryPoints, ApiVersionAndModuleSingleton)
{
  // Starting at -1 shows an output the call did not write, even where 0 is expected.
  int v[4] = {-1, -1, -1, -1};
  karxGetAPIVersion(&v[0], &v[1], &v[2], &v[3]);
  EXPECT_EQ(v[0], 26);
  EXPECT_EQ(v[1], 10);
  EXPECT_EQ(v[2], 0);
  EXPECT_EQ(v[3], 0);

  EXPECT_EQ(kaDbDwgClassMap(), nullptr);
  KaRxModule* a = karxCreateModuleObject(nullptr, L"XV_ViVeza");
  EXPECT_EQ(karxCreateModuleObject(nullptr, L"XV_ViVeza"), a);
  EXPECT_NE(kaDbDwgClassMap(), nullptr);
  // Asking for the object twice took no reference, so one deleteModule() ends it, and the class
  // map with it.
  EXPECT_EQ(a->numRefs(), 0);
  a->deleteModule();
  EXPECT_EQ(kaDbDwgClassMap(), nullptr);
  KaRxModule* b = karxCreateModuleObject(nullptr, L"XV_ViVeza");
  EXPECT_NE(b, nullptr);
  b->deleteModule();
}
