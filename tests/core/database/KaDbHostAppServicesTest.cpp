/*
 * Tests the host application services: their table of variables, warnings, database creation,
 * lazily made managers, font substitution and version names. The fixture initialises the library
 * with a small message catalogue before each test and uninitialises it afterwards, while TestHost
 * records warnings and can name a font map file. Several tests put their own services into the
 * library's registries or change a registered class, and undo this before they end. One test runs
 * without the fixture on purpose, to see what happens while the library is not initialised.
 */
#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDwgVersionNames.h"
#include "KaDbFontServices.h"
#include "KaGiTextStyle.h"
#include "KaDbHostAppServices.h"
#include "KaDbLibraryInfo.h"
#include "KaResultOf.h"
#include "KaRxEventImpl.h"
#include "KaRxEventReactor.h"
#include "KaRxClass.h"
#include "KaRxInit.h"
#include "KaRxObjectImpl.h"
#include "KaStaticRxObject.h"
#include "KaViVezaModule.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>

#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace
{
// The program's catalogue for the texts these tests look at.
class CatalogueServices : public KaRxSystemServices
{
public:
  KaString formatMessage(unsigned int code, va_list*) override
  {
    switch (code)
    {
    case eInvalidInput:
      return L"Invalid input";
    case eWasPermanentlyErased:
      return L"Object was permanently erased";
    default:
      // Other codes give a text with their number, so an unexpected message shows in a failed
      // comparison which code was asked for.
      return KaString().format(L"Message %u", code);
    }
  }
  // An arbitrary number that must turn up again as the code page of a newly created database.
  int systemCodePage() const override { return 42; }
};

class TestHost : public KaDbHostAppServices
{
public:
  KaHatchPatternManager* patternManager() override { return nullptr; }
  KaDbKey* key() override { return nullptr; }
  using KaDbHostAppServices::warning;
  // Overriding this one overload would hide the base's others, hence the using declaration above.
  // A null group is recorded as "-", so a warning without a group differs from one with an empty
  // group name.
  void warning(const char* group, const KaString& text) override
  {
    warnings.push_back((group ? KaString(group) : KaString(L"-")) + L"|" + text);
  }
  KaString getFontMapFileName() const override { return fontMap; }
  std::vector<KaString> warnings;
  KaString fontMap;
};

// Font services of a font module: one folder, and the mask handed back as the one file found.
class TestFontServices : public KaDbFontServices
{
public:
  int getSystemFontFolders(std::vector<KaString>& folders) override
  {
    folders.push_back(KaString(L"/fonts"));
    return 1;
  }
  void collectFilePathsInDirectory(std::vector<KaString>& paths, const KaString& folder, const KaString& mask) override
  {
    paths.push_back(folder + L"/" + mask);
  }
  // Arial draws Latin only, Gulim Hangul; Tahoma has no CJK and draws it from "MS Gothic".
  bool hasTypeface(const KaString& face) override
  {
    return face == L"Arial" || face == L"Gulim" || face == L"Tahoma" || face == L"SimSun";
  }
  // Gulim has only the range 0xAC00 to 0xD7AF, SimSun nothing at all, and the other faces what
  // lies below 0x300. The cases of the character test below depend on these gaps.
  bool hasGlyph(const KaString& face, wchar_t ch) override
  {
    if (face == L"Gulim")
      return ch >= 0xAC00 && ch <= 0xD7AF;
    return ch < 0x300 && face != L"SimSun";
  }
  KaString substituteTypeface(const KaString& face, wchar_t) override { return face + L" substitute"; }
};

class EventReactor : public KaRxEventReactor
{
public:
  // Counting is left out because the reactor lives on the test's stack and must not be deleted
  // through its references.
  void addRef() override {}
  void release() override {}
  void databaseConstructed(KaDbDatabase* pDb) override { constructed.push_back(pDb); }
  std::vector<KaDbDatabase*> constructed;
};

class HostServices : public ::testing::Test
{
protected:
  void SetUp() override { kaInitializeViVeza(&m_system); }
  void TearDown() override { kaUninitializeViVeza(); }
  CatalogueServices m_system;
  KaStaticRxObject<TestHost> m_host;
};

// A value other than the one given, for every type of the variable table.
template <class T>
T otherThan(const T& v)
{
  // bool needs its own branch: true + 1 converted back to bool is true again, which would be no
  // other value.
  if constexpr (std::is_same_v<T, bool>)
    return !v;
  else if constexpr (std::is_same_v<T, KaString>)
    return v + L"x";
  else if constexpr (std::is_same_v<T, KaCmColor>)
  {
    KaCmColor c;
    // For an index from 0 up the result lies in 1 to 200 and differs from the input: 7 gives 8,
    // 200 gives 1, 256 gives 57.
    c.setColorIndex(static_cast<KaUInt16>(v.colorIndex() % 200 + 1));
    return c;
  }
  else if constexpr (std::is_enum_v<T>)
    return static_cast<T>(static_cast<int>(v) + 1);
  else
    return static_cast<T>(v + 1);
}

template <class T>
std::string text(const T& v)
{
  if constexpr (std::is_same_v<T, KaString>)
    return v.toUtf8();
  else if constexpr (std::is_same_v<T, KaCmColor>)
    return std::to_string(v.colorIndex());
  else
    return std::to_string(static_cast<double>(v));
}

KaRxObjectPtr newProbe()
{
  // Has no class of its own, so it serves both as a plain object to create and as an object of the
  // wrong kind for a service.
  struct Probe : public KaRxObject
  {
  };
  return KaRxObjectImpl<Probe>::createObject();
}

// A stand-in for the modeler's geometry creator: an object of the class registered under its name.
KaRxClass* g_pCreatorClass = nullptr;
KaRxObjectPtr newCreator()
{
  struct Creator : public KaRxObject
  {
    // Read from the global at each call, so the class must be set before a creator is used and
    // must outlive it.
    KaRxClass* isA() const override { return g_pCreatorClass; }
  };
  return KaRxObjectImpl<Creator>::createObject();
}
} // namespace

TEST_F(HostServices, EveryVariableStartsAtItsDefaultAndStoresWhatItIsGiven)
{
  TestHost& host = m_host;
// Expands to one block per table row; the braces let every row reuse the same local names. The
// default is checked before the setter runs, and the trailing parameters take columns this test
// does not need.
#define KA_CHECK_VARIABLE(Name, Type, Default, Kind, ...)                                    \
  {                                                                                     \
    const Type defaultValue = Default;                                                  \
    EXPECT_EQ(host.get##Name(), defaultValue) << #Name << " " << text<Type>(host.get##Name()); \
    const Type other = otherThan<Type>(defaultValue);                                   \
    host.set##Name(other);                                                              \
    EXPECT_EQ(host.get##Name(), other) << #Name;                                        \
  }
  KA_HOST_APP_VARIABLES(KA_CHECK_VARIABLE)
#undef KA_CHECK_VARIABLE

  // MtMode is read through the base's getter.
  host.setMtMode(2);
  EXPECT_EQ(static_cast<KaDbBaseHostAppServices&>(host).getMtMode(), 2);
  // The checks above are generated from the table itself, so a row lost from it would go unnoticed
  // without this count.
  int count = 0;
#define KA_COUNT_VARIABLE(...) ++count;
  KA_HOST_APP_VARIABLES(KA_COUNT_VARIABLE)
#undef KA_COUNT_VARIABLE
  EXPECT_EQ(count, 121);
}

TEST_F(HostServices, ThumbnailEdgeByThumbsize)
{
  // Sizes 0 to 4 double the edge from 64 to 1024, and 5 to 8 follow fixed steps. Values outside 0
  // to 8 give the largest edge, negative ones too: -1 yields 2560, not 64.
  const struct
  {
    KaInt16 thumbsize;
    int edge;
  } cases[] = {{0, 64}, {1, 128}, {2, 256}, {3, 512}, {4, 1024}, {5, 1440}, {6, 1600}, {7, 1920}, {8, 2560},
               {9, 2560}, {-1, 2560}, {32767, 2560}};
  for (const auto& c : cases)
  {
    m_host.setTHUMBSIZE(c.thumbsize);
    int width = 0, height = 0;
    m_host.getThumbSize(width, height);
    EXPECT_EQ(width, c.edge) << c.thumbsize;
    EXPECT_EQ(height, c.edge) << c.thumbsize;
  }
}

TEST_F(HostServices, RegisteredWithoutConstructor)
{
  KaRxClass* pClass = KaDbHostAppServices::desc();
  ASSERT_NE(pClass, nullptr);
  EXPECT_EQ(pClass->name(), KaString(L"KaDbHostAppServices"));
  EXPECT_EQ(pClass->myParent(), KaDbBaseHostAppServices::desc());
  EXPECT_TRUE(pClass->create().isNull());
  EXPECT_TRUE(m_host.isKindOf(KaDbBaseHostAppServices::desc()));
  // The fixture has already initialised the library, so this is a repeated registration and must
  // be reported as an error.
  EXPECT_EQ(kaResultOf([] { KaDbHostAppServices::rxInit(); }), eExtendedError);
}

TEST_F(HostServices, WarningsNameTheObjectOrItsId)
{
  KaDbDatabasePtr pDb = m_host.createDatabase(false);
  // An id made from a handle, with no object added for it: the warning can then name it only by
  // its handle, written in hexadecimal as (1F).
  const KaDbObjectId unfilled = pDb->getKaDbObjectId(KaDbHandle(0x1F), true);

  m_host.warning(eInvalidInput);
  m_host.warning("grp", eWasPermanentlyErased, unfilled);
  m_host.warning(KaError(eInvalidInput, L"detail"));
  m_host.warning("grp", KaError(eInvalidInput));
  EXPECT_EQ(m_host.warnings, (std::vector<KaString>{L"-|Invalid input", L"grp|Object was permanently erased\n(1F)",
                                                    L"-|Invalid input: detail", L"grp|Invalid input"}));
}

TEST_F(HostServices, CreateDatabaseRecordsTheHostAndTellsTheEventSource)
{
  EventReactor reactor;
  karxEvent()->addReactor(&reactor);
  KaDbDatabasePtr pDb = m_host.createDatabase(false, KaDb::kMetric);
  // Removed before the first assertion that can leave the test, since the event source would
  // otherwise keep a pointer to a dead stack object.
  karxEvent()->removeReactor(&reactor);

  ASSERT_FALSE(pDb.isNull());
  EXPECT_EQ(pDb->appServices(), &m_host);
  EXPECT_EQ(static_cast<int>(KaDbDatabaseImpl::getImpl(pDb)->getDWGCODEPAGE()), 42);
  EXPECT_FALSE(pDb->isEMR());
  // Comparing the whole list also shows that the event came exactly once.
  EXPECT_EQ(reactor.constructed, std::vector<KaDbDatabase*>{pDb.get()});
  EXPECT_EQ(m_host.databaseClass(), KaDbDatabase::desc());
}

TEST_F(HostServices, LazyServicesAreMadeOnceEvenWhenAskedTogether)
{
  KaRxClass* pLayoutClass = KaViVezaClassTable::desc(L"KaDbLayoutManager");
  ASSERT_NE(pLayoutClass, nullptr);
  // The class belongs to the library's table, not to this test, so its constructor is saved and
  // put back.
  const KaPseudoConstructorType saved = pLayoutClass->constructor();
  pLayoutClass->setConstructor(&newProbe);
  KaRxObjectPtr managers[2];
  KaPwdCachePtr caches[2];
  {
    // Each thread writes only its own array slots, so the results need no lock and the one
    // contested thing is the creation inside the host.
    std::thread a([&] {
      managers[0] = m_host.layoutManager();
      caches[0] = m_host.getPasswordCache();
    });
    std::thread b([&] {
      managers[1] = m_host.layoutManager();
      caches[1] = m_host.getPasswordCache();
    });
    a.join();
    b.join();
  }
  // Put back only after both threads have ended, as either might still be about to create the
  // manager.
  pLayoutClass->setConstructor(saved);

  ASSERT_FALSE(managers[0].isNull());
  // Equal pointers mean that the thread that came second received the first one's object instead
  // of making another.
  EXPECT_EQ(managers[0].get(), managers[1].get());
  EXPECT_EQ(m_host.layoutManager().get(), managers[0].get());
  ASSERT_FALSE(caches[0].isNull());
  EXPECT_EQ(caches[0].get(), caches[1].get());
  EXPECT_EQ(m_host.getPasswordCache().get(), caches[0].get());

  // One validator per host services, made on first use.
  const KaRxObjectPtr pValidator = m_host.plotSettingsValidator();
  ASSERT_FALSE(pValidator.isNull());
  EXPECT_EQ(m_host.plotSettingsValidator().get(), pValidator.get());
}

// Runs without the fixture, so the library is not initialised and the layout manager's class
// cannot be found. The second call must fail in the same way, not return a half-made manager.
TEST(HostServicesWithoutCore, LayoutManagerNeedsItsClass)
{
  KaStaticRxObject<TestHost> host;
  EXPECT_EQ(kaResultOf([&] { host.layoutManager(); }), eNotInitializedYet);
  EXPECT_EQ(kaResultOf([&] { host.layoutManager(); }), eNotInitializedYet); // nothing was kept
}

TEST_F(HostServices, DefaultsOfTheCoreServices)
{
  EXPECT_TRUE(m_host.doFullCRCCheck());
  KaString password = L"unchanged";
  // A refusal must leave the caller's string untouched, which is why it starts with a recognisable
  // text.
  EXPECT_FALSE(m_host.getPassword(L"a.dwg", false, password));
  EXPECT_EQ(password, KaString(L"unchanged"));
  EXPECT_TRUE(m_host.newPageController().isNull());
  EXPECT_FALSE(m_host.educationalPlotStamp());
  EXPECT_EQ(m_host.getDgnHostAppServices(), nullptr);
  EXPECT_EQ(m_host.program(), KaString(L"Zev SDK"));
  EXPECT_EQ(m_host.product(), KaString(L"Zev SDK"));
  EXPECT_EQ(m_host.companyName(), kadbGetLibraryInfo()->getCompanyName());
  EXPECT_EQ(m_host.prodcode(), 3);
  EXPECT_EQ(m_host.versionString(), KaString(L"26.10"));
  EXPECT_EQ(m_host.releaseMajorMinorString(), KaString(L"26.10"));
  EXPECT_EQ(m_host.releaseMajorVersion(), 26);
  EXPECT_EQ(m_host.releaseMinorVersion(), 10);
  // Compares addresses: both calls must return the same library information object.
  EXPECT_EQ(kadbGetLibraryInfo(), kadbGetLibraryInfo());
  EXPECT_EQ(kadbGetLibraryInfo()->getFullVersion(), KaString(L"Zev SDK 26.10.0.0"));
  EXPECT_EQ(m_host.getErrorDescription(eInvalidInput), KaString(L"Invalid input"));

  EXPECT_TRUE(m_host.gsBitmapDevice(nullptr, nullptr, 0).isNull());
  // No drawing, so no view on a device to take a picture of: the base's device.
  EXPECT_TRUE(m_host.gsBitmapDevice(nullptr, nullptr, 8).isNull());

  alignas(16) unsigned char builder[16] = {};
  KaBrepBuilder& rBuilder = *reinterpret_cast<KaBrepBuilder*>(builder);
  EXPECT_EQ(m_host.brepBuilder(rBuilder, 0), eNoInterface);
  // A service that makes no modeler geometry creator has no builder to offer.
  karxServiceDictionary()->putAt(L"KaModelerGeometryCreator", newProbe().get());
  EXPECT_EQ(m_host.brepBuilder(rBuilder, 0), eNoInterface);
  // A creator's initialisation is the modeler's, which this library does not carry.
  g_pCreatorClass = newKaRxClass(L"KaModelerGeometryCreator", KaRxObject::desc(), &newCreator);
  karxServiceDictionary()->putAt(L"KaModelerGeometryCreator", newCreator().get());
  EXPECT_EQ(kaResultOf([&] { m_host.brepBuilder(rBuilder, 0); }), eNotImplementedYet);
  // Taken out of the dictionary before the class is deleted, so that no registered object answers
  // with a deleted class.
  karxServiceDictionary()->remove(L"KaModelerGeometryCreator");
  deleteKaRxClass(g_pCreatorClass);
  g_pCreatorClass = nullptr;
}

TEST_F(HostServices, SubstituteFonts)
{
  m_host.setFONTALT(L"txt.shx");
  EXPECT_EQ(m_host.getAlternateFontName(), KaString(L"txt.shx"));
  // GDT has no substitute for kind 1, whatever its letter case and with or without extension, yet
  // gets the alternate font for kind 2. Kinds 3 and 4 get none even though FONTALT is set.
  const struct
  {
    const wchar_t* font;
    int kind;
    const wchar_t* substitute;
  } cases[] = {
      {L"GDT.SHX", 1, L""},         {L"gdt", 1, L""},         {L"GDT.SHX", 2, L"txt.shx"},
      {L"romans.shx", 1, L"txt.shx"}, {L"arial.ttf", 3, L""}, {L"big.shx", 4, L""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(m_host.getSubstituteFont(c.font, c.kind), KaString(c.substitute))
        << KaString(c.font).toUtf8() << " " << c.kind;
  EXPECT_TRUE(m_host.getPreferableFont(L"arial", 3).isEmpty());
}

// The host's font map names the preferable font; without a map, or for a font it does not name, the font stays.
TEST_F(HostServices, PreferableFontsFollowTheFontMap)
{
  EXPECT_EQ(m_host.getPreferableFont(L"romans.shx", 1), KaString(L"romans.shx"));
  const std::string path = ::testing::TempDir() + "ka_fontmap.fmp";
  {
    // The inner block closes the stream, so the whole map is on disk before the host reads it.
    std::ofstream map(path);
    // Covers an upper-case name that is asked for in lower case, a line ending in a carriage
    // return, a line with an empty name and one without a semicolon. The last entry shows that
    // reading goes on after the bad lines.
    map << "ROMANS.SHX;simplex.shx\r\n;ignored\nbroken line\ntxt.shx;monotxt.shx\n";
  }
  m_host.fontMap = KaString(path.c_str());
  // The last case asks for a font the map does name, but with kind 3, and still gets an empty
  // answer.
  const struct
  {
    const wchar_t* font;
    int kind;
    const wchar_t* preferable;
  } cases[] = {{L"romans.shx", 1, L"simplex.shx"}, {L"txt.shx", 2, L"monotxt.shx"}, {L"other.shx", 1, L"other.shx"},
               {L"romans.shx", 3, L""}};
  for (const auto& c : cases)
    EXPECT_EQ(m_host.getPreferableFont(c.font, c.kind), KaString(c.preferable)) << KaString(c.font).toUtf8();
  m_host.fontMap = KaString();
  std::remove(path.c_str());
}

// The font-folder questions go to the font module's services when one is registered.
TEST_F(HostServices, FontFoldersComeFromTheRegisteredFontServices)
{
  std::vector<KaString> folders;
  EXPECT_EQ(m_host.getSystemFontFolders(folders), 0);
  EXPECT_TRUE(folders.empty());
  KaStaticRxObject<TestFontServices> services;
  karxSysRegistry()->putAt(L"KaDbFontServices", &services);
  EXPECT_EQ(m_host.getSystemFontFolders(folders), 1);
  EXPECT_EQ(folders, std::vector<KaString>{KaString(L"/fonts")});
  std::vector<KaString> paths;
  m_host.collectFilePathsInDirectory(paths, KaString(L"/fonts"), KaString(L"*.ttf"));
  EXPECT_EQ(paths, std::vector<KaString>{KaString(L"/fonts/*.ttf")});
  // An object of another kind under the service's name must raise an error, not be treated as if
  // no font services were registered.
  karxSysRegistry()->putAt(L"KaDbFontServices", newProbe().get());
  EXPECT_EQ(kaResultOf([&] { m_host.getSystemFontFolders(folders); }), eNotThatKindOfClass);
  // Needed before the test ends: the services are a local object, and the registry lives on until
  // TearDown.
  karxSysRegistry()->remove(L"KaDbFontServices");
}

// A face for a character: Arial first, then the candidate of the character's script, then substitutes.
TEST_F(HostServices, ASubstituteFontIsFoundByTheCharacter)
{
  // One style names only a font file, the other has a typeface as well, which is what sends it
  // past the Arial step.
  KaGiTextStyle arial, shape(KaString(L"romans.shx"), KaString());
  arial.ttfDescriptor().setTypeface(KaString(L"Arial"));
  // Without font services no face loads.
  EXPECT_EQ(m_host.getSubstituteFontByChar(shape, L'A', nullptr), KaString());
  KaStaticRxObject<TestFontServices> services;
  karxSysRegistry()->putAt(L"KaDbFontServices", &services);
  // For 0x4E2D, Arial fails because the code is not below 0x300, and SimSun has no glyphs here, so
  // substituteTypeface turns the candidate into "SimSun substitute". 0x0416 fails for Arial and
  // Tahoma by the same limit.
  const struct
  {
    const KaGiTextStyle* font;
    wchar_t ch;
    const wchar_t* face;
  } cases[] = {
      {&shape, L'A', L"Arial"},                       // Arial draws it
      {&arial, L'A', L"Tahoma"},                      // a font named Arial goes straight to the candidate
      {&shape, 0xAC01, L"Gulim"},                     // Hangul: Arial lacks it, Gulim has it
      {&shape, 0x4E2D, L"SimSun substitute"},         // CJK: the candidate's own substitute
      {&shape, 0x0416, L"Tahoma substitute"},         // Cyrillic: Tahoma lacks it here
  };
  for (const auto& c : cases)
    EXPECT_EQ(m_host.getSubstituteFontByChar(*c.font, c.ch, nullptr), KaString(c.face)) << static_cast<int>(c.ch);
  karxSysRegistry()->remove(L"KaDbFontServices");
}

TEST(KaDbDwgVersionNames, SignaturesBothWays)
{
  // Versions without a signature of their own, and numbers out of range such as -1, are written as
  // an empty string.
  const struct
  {
    int version;
    const wchar_t* written;
  } toStr[] = {{0, L""}, {9, L"AC1002"}, {12, L""}, {17, L""}, {24, L"AC1018"}, {25, L"AC1018"}, {26, L"AC701a"},
               {28, L""}, {33, L"AC1032"}, {34, L""}, {-1, L""}};
  for (const auto& c : toStr)
    EXPECT_EQ(KaDb::DwgVersionToStr(static_cast<KaDb::DwgVersion>(c.version)), KaString(c.written)) << c.version;

  // The two directions are not inverses: 24 and 25 are both written AC1018, which reads back as
  // 25, and AC1005 reads as 12 although 12 is written as nothing. Matching is exact, so lower case
  // or a trailing space gives 32766, as do unknown and empty signatures.
  const struct
  {
    const wchar_t* signature;
    int version;
  } fromStr[] = {{L"AC1.2", 0},    {L"AC2.22", 7},  {L"AC1005", 12},    {L"AC1018", 25}, {L"AC402b", 25},
                 {L"AC1032", 33},  {L"ac1032", 32766}, {L"AC1032 ", 32766}, {L"", 32766},    {L"AC1019", 32766}};
  for (const auto& c : fromStr)
    EXPECT_EQ(static_cast<int>(KaDb::DwgVersionFromStr(c.signature)), c.version) << KaString(c.signature).toUtf8();
}
