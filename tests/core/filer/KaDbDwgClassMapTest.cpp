/*
 * Exercises the global table that links DWG type numbers to class descriptors, in both directions.
 * One test fills a spare number, reads it back through the raw table and the lookups, then empties
 * it; the other reads entries that are already present and the errors for bad or taken numbers.
 * The table outlives a single call, so whatever a test adds it must also remove.
 */
#include "KaCoreFixture.h"
#include "KaDbDictionary.h"
#include "KaDbDwgClassMap.h"
#include "KaResultOf.h"
#include "KaRxInit.h"

namespace
{
using DwgClassMap = KaCoreTest;
} // namespace

TEST_F(DwgClassMap, NumbersBeyondTheFileTypesRegisterButNameNoClass)
{
  KaDbDwgClassMap::initEntry(85, KaDbObject::desc(), nullptr, L"KaLateType", L"LATE", 24, 0, 0, 0);
  KaRxClass* pLate = g_kaDbRegistredDwgClasses[85];
  ASSERT_NE(pLate, nullptr);
  EXPECT_EQ(pLate->appName(), KaString(L"ObjectDBX Classes"));
  EXPECT_EQ(KaDbDwgClassMap::getDesc(85), pLate);
  // Slot 85 holds a class, yet getClass throws for it and the reverse lookups answer 0 and false;
  // only getDesc and the raw table show it.
  EXPECT_EQ(kaResultOf([] { KaDbDwgClassMap::getClass(85); }), eInvalidInput);
  EXPECT_EQ(KaDbDwgClassMap::dwgType(pLate), 0);
  EXPECT_FALSE(KaDbDwgClassMap::has(pLate));

  KaDbDwgClassMap::uninitEntry(85);
  EXPECT_FALSE(karxClassDictionary()->has(L"KaLateType"));
  EXPECT_EQ(kaResultOf([] { KaDbDwgClassMap::uninitEntry(85); }), eNotInitializedYet);
  // Registering again works only if the removal cleared both the slot and the class name. The last
  // call leaves 85 empty.
  KaDbDwgClassMap::initEntry(85, KaDbObject::desc(), nullptr, L"KaLateType", L"LATE", 24, 0, 0, 0);
  KaDbDwgClassMap::uninitEntry(85);
}

TEST_F(DwgClassMap, FileTypesAnswerTheirNumbers)
{
  EXPECT_EQ(KaDbDwgClassMap::getClass(42), KaDbDictionary::desc());
  EXPECT_EQ(kadbDwgClassMapDesc(42), KaDbDictionary::desc());
  EXPECT_EQ(KaDbDwgClassMap::dwgType(KaDbDictionary::desc()), 42);
  EXPECT_TRUE(KaDbDwgClassMap::has(KaDbDictionary::desc()));
  EXPECT_EQ(KaDbDwgClassMap::dwgType(KaDbObject::desc()), 0);
  EXPECT_EQ(KaDbDwgClassMap::dwgType(nullptr), 0);
  EXPECT_EQ(KaDbDwgClassMap::getClass(1), nullptr); // a number of the entity module, not here
  EXPECT_EQ(kaResultOf([] { KaDbDwgClassMap::getDesc(87); }), eInvalidInput);
  EXPECT_EQ(kaResultOf([] { KaDbDwgClassMap::getClass(-1); }), eInvalidInput);
  // A taken number is refused before anything changes: 42 still answers the dictionary class
  // below.
  EXPECT_EQ(kaResultOf([] {
              KaDbDwgClassMap::initEntry(42, KaDbObject::desc(), nullptr, L"Other", L"", 0, 0, 0, 0);
            }),
            eDuplicateKey);
  EXPECT_EQ(KaDbDwgClassMap::getClass(42)->name(), KaString(L"AcDbDictionary"));
}
