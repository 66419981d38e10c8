/*
 * Takes a class list through its DWG section and back: dwgOutClassesData writes the source
 * database's classes to a memory filer, and the controller's loadClasses reads them into a second
 * database. Class numbers start at 500 and rise; a skipped number is held in the list as a
 * nameless class. Versions after 2000 add a header with the highest number and five more 32-bit
 * fields per record. Other tests build sections by hand to check where reading stops and which
 * numbers it refuses.
 */
#include "KaDbClassSection.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbFilerControllerTest.h"
#include "KaProxyClass.h"
#include "KaResultOf.h"

#include <algorithm>

namespace
{
class ClassSection : public KaFilingTestCore
{
protected:
  void SetUp() override
  {
    KaFilingTestCore::SetUp();
    m_pTarget = m_host.createDatabase(false);
    m_pController = KaTestFilerController::create();
    m_pController->setDatabase(m_pTarget);
  }
  void TearDown() override
  {
    m_pController = nullptr;
    m_pTarget = nullptr;
    KaFilingTestCore::TearDown();
  }

  static KaSmartPtr<KaProxyClass> record(const wchar_t* name, int flags = 0, bool entity = false)
  {
    KaSmartPtr<KaProxyClass> p(static_cast<KaProxyClass*>(new KaProxyClass), kKaRxObjAttach);
    // 498 marks an entity class and 499 any other; the upper-case name is the DXF name.
    p->set(name, KaString(name).makeUpper(), L"ZApp", flags, 25, 3, entity ? 498 : 499);
    return p;
  }
  // One record as the section holds it.
  static void writeRecord(KaDbDwgFiler& filer, KaInt16 number, const wchar_t* name, KaDb::DwgVersion version)
  {
    filer.wrInt16(number);
    filer.wrInt16(0);
    filer.wrString(L"App");
    filer.wrString(name);
    filer.wrString(name);
    filer.wrBool(true);
    filer.wrInt16(499);
    if (version > KaDb::kDHL_2000)
      for (int i = 0; i < 5; ++i)
        filer.wrInt32(1);
  }
  void read(KaMemoryDwgFiler& filer, KaDb::DwgVersion version)
  {
    filer.rewind();
    // The controller's version decides how the bytes are read, so it must match the one they were
    // written with. The size passed gives the section's end, which matters for versions that file
    // no highest number.
    m_pController->setVersion(version, KaDb::kMReleaseCurrent);
    m_pController->loadClasses(&filer, filer.bytes().size());
  }
  KaProxyClass* readBack(int number) const
  {
    return static_cast<KaProxyClass*>(KaDbDatabaseImpl::getImpl(m_pTarget)->classAt(number));
  }

  KaDbDatabasePtr m_pTarget;
  KaSmartPtr<KaTestFilerController> m_pController;
};
} // namespace

TEST_F(ClassSection, RoundTripBeforeAndAfterVersion23)
{
  // A registered class listed with stale data, an unknown entity class, a skipped number, one more.
  KaSmartPtr<KaProxyClass> pStale = record(L"AcDbDictionaryWithDefault");
  pStale->setAppName(L"Stale");
  pStale->setNumObjects(7);
  kaDbAppendClass(m_pDb, 500, pStale);
  KaSmartPtr<KaProxyClass> pZombie = record(L"AcDbZombie", 0x8001, true);
  pZombie->setNumObjects(4);
  kaDbAppendClass(m_pDb, 501, pZombie);
  kaDbAppendClass(m_pDb, 503, record(L"AcDbLast"));

  for (KaDb::DwgVersion version : {KaDb::kDHL_R14, KaDb::kDHL_2000, KaDb::kDHL_2004, KaDb::kDHL_2018})
  {
    SCOPED_TRACE(version);
    // The target still holds the previous version's classes, which could hide a failed read.
    kaDbRemoveAllClasses(m_pTarget);
    KaMemoryDwgFiler filer;
    filer.setDatabase(m_pDb);
    filer.setVersion(version);
    KaDbClassSection::dwgOutClassesData(&filer);
    const bool later = version > KaDb::kDHL_2000;
    EXPECT_EQ(filer.log[0], later ? "wrInt32" : "wrInt16");
    read(filer, version);

    // Three classes were appended; 502 counts as the fourth, kept so that 503 stays at its own
    // number.
    ASSERT_EQ(KaDbDatabaseImpl::getImpl(m_pTarget)->classCount(), 4);
    KaProxyClass* pFirst = readBack(500);
    EXPECT_EQ(pFirst->name(), KaString(L"AcDbDictionaryWithDefault"));
    EXPECT_EQ(pFirst->appName(), KaString(L"ObjectDBX Classes")); // the registered class speaks
    EXPECT_EQ(pFirst->proxyFlags(), 0);                          // 0x8000 is not filed from version 20
    EXPECT_FALSE(pFirst->wasAProxy());
    // The count comes from the section even for a registered class, and is 1 where the older
    // record has no field for it.
    EXPECT_EQ(pFirst->numObjects(), later ? 7u : 1u);
    int maint = 0;
    EXPECT_EQ(pFirst->getClassVersion(&maint), later ? 22 : 0);
    EXPECT_EQ(maint, later ? 42 : 0);

    KaProxyClass* pSecond = readBack(501);
    EXPECT_EQ(pSecond->name(), KaString(L"AcDbZombie"));
    EXPECT_EQ(pSecond->dxfName(), KaString(L"ACDBZOMBIE"));
    EXPECT_EQ(pSecond->appName(), KaString(L"ZApp"));
    EXPECT_EQ(pSecond->proxyFlags(), 1);
    EXPECT_TRUE(pSecond->wasAProxy());
    EXPECT_TRUE(pSecond->isAnEntity());
    EXPECT_EQ(pSecond->numObjects(), later ? 4u : 1u);
    EXPECT_EQ(pSecond->getClassVersion(), later ? 25 : 0);

    EXPECT_TRUE(readBack(502)->name().isEmpty());
    EXPECT_EQ(readBack(503)->name(), KaString(L"AcDbLast"));
  }
}

TEST_F(ClassSection, TrailingSkippedNumbersAreNotNamedInTheHeader)
{
  kaDbAppendClass(m_pDb, 500, record(L"A"));
  kaDbAppendClass(m_pDb, 503, record(L"B"));
  // With 503 gone, only two placeholders follow 500, so 500 is the highest number worth filing.
  KaDbDatabaseImpl::getImpl(m_pDb)->classList().remove(L"B"); // 501 and 502 stay, nameless
  for (KaDb::DwgVersion version : {KaDb::kDHL_2000, KaDb::kDHL_2004})
  {
    KaMemoryDwgFiler filer;
    filer.setDatabase(m_pDb);
    filer.setVersion(version);
    KaDbClassSection::dwgOutClassesData(&filer);
    if (version > KaDb::kDHL_2000)
      EXPECT_EQ(filer.rdInt32(), 500);
    // A record holds three strings: the application name and two class names.
    EXPECT_EQ(std::count(filer.log.begin(), filer.log.end(), "wrString"), 3); // one record only
  }
}

TEST_F(ClassSection, ReadingStopsAtTheHeadersHighestNumber)
{
  KaMemoryDwgFiler filer;
  filer.wrInt32(501);
  filer.wrBool(true);
  writeRecord(filer, 500, L"A", KaDb::kDHL_2018);
  writeRecord(filer, 501, L"B", KaDb::kDHL_2018);
  // This record is well formed, so only the header's 501 can keep it out.
  writeRecord(filer, 502, L"C", KaDb::kDHL_2018);
  read(filer, KaDb::kDHL_2018);
  EXPECT_EQ(KaDbDatabaseImpl::getImpl(m_pTarget)->classCount(), 2);
}

TEST_F(ClassSection, DamagedNumbersAreRefused)
{
  // In order: a number below 500, a negative one, a repeat, and a falling pair.
  const std::vector<std::vector<KaInt16>> cases = {{499}, {-5}, {500, 500}, {501, 500}};
  for (const std::vector<KaInt16>& numbers : cases)
  {
    kaDbRemoveAllClasses(m_pTarget);
    KaMemoryDwgFiler filer;
    // Differing names make sure that the repeated number is refused, and not a repeated name.
    int i = 0;
    for (KaInt16 number : numbers)
      writeRecord(filer, number, i++ ? L"Second" : L"First", KaDb::kDHL_R14);
    EXPECT_EQ(kaResultOf([&] { read(filer, KaDb::kDHL_R14); }), eDwgNeedsRecovery) << numbers.back();
  }
  // Data that ends inside a record fails in the filer.
  KaMemoryDwgFiler filer;
  // Two 16-bit fields are there but the strings are missing; the filer's own error passes through,
  // not eDwgNeedsRecovery.
  filer.wrInt16(500);
  filer.wrInt16(0);
  EXPECT_EQ(kaResultOf([&] { read(filer, KaDb::kDHL_R14); }), eEndOfFile);
}

TEST_F(ClassSection, WritingNeedsADatabase)
{
  KaMemoryDwgFiler filer;
  EXPECT_EQ(kaResultOf([&] { KaDbClassSection::dwgOutClassesData(&filer); }), eNoDatabase);
}
