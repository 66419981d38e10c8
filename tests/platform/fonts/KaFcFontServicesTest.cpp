// The font services over fontconfig: the folders are the system's, a folder's files are matched by their
// mask ignoring case, faces and characters are answered from the system's fonts (those of any installed
// face; a system without fonts answers none), and the services register under their registry name.
#include "KaFcFontServices.h"
#include "KaRxDictionary.h"
#include "KaRxInit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fontconfig/fontconfig.h>
#include <fstream>

namespace
{
class FontServices : public ::testing::Test
{
protected:
  void SetUp() override
  {
    karxInitialize(&m_services);
    m_pFonts = KaFcFontServices::createObject();
  }
  void TearDown() override
  {
    m_pFonts.release();
    karxUninitialize();
  }
  // The family of one installed font, empty when the system has none.
  static KaString anInstalledFace()
  {
    FcInit();
    FcPattern* p = FcPatternCreate();
    FcObjectSet* pObjects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* pFonts = FcFontList(nullptr, p, pObjects);
    KaString face;
    FcChar8* pFamily = nullptr;
    if (pFonts && pFonts->nfont > 0 && FcPatternGetString(pFonts->fonts[0], FC_FAMILY, 0, &pFamily) == FcResultMatch)
      face = KaString(reinterpret_cast<const char*>(pFamily));
    if (pFonts)
      FcFontSetDestroy(pFonts);
    FcObjectSetDestroy(pObjects);
    FcPatternDestroy(p);
    return face;
  }
  KaRxSystemServices m_services;
  KaSmartPtr<KaFcFontServices> m_pFonts;
};
} // namespace

TEST_F(FontServices, FoldersAreThereAndFilesMatchTheirMask)
{
  std::vector<KaString> folders;
  const int count = m_pFonts->getSystemFontFolders(folders);
  EXPECT_EQ(count, static_cast<int>(folders.size()));
  for (const KaString& folder : folders)
    EXPECT_TRUE(std::filesystem::is_directory(folder.toUtf8())) << folder.toUtf8();

  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ka_fc_font_services";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "sub.ttf");
  for (const char* name : {"ARIAL.TTF", "simsun.ttc", "readme.txt"})
    std::ofstream(dir / name) << "x";
  struct Case
  {
    const wchar_t* mask;
    std::vector<std::string> found;
  };
  for (const Case& c : {Case{L"*.ttf", {"ARIAL.TTF"}}, Case{L"*.TT?", {"ARIAL.TTF", "simsun.ttc"}},
                        Case{L"", {"ARIAL.TTF", "readme.txt", "simsun.ttc"}}, Case{L"*.shx", {}}})
  {
    SCOPED_TRACE(KaString(c.mask).toUtf8());
    std::vector<KaString> paths;
    m_pFonts->collectFilePathsInDirectory(paths, KaString(dir.string().c_str()), KaString(c.mask));
    std::vector<std::string> names;
    for (const KaString& path : paths)
      names.push_back(std::filesystem::path(path.toUtf8()).filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.found);
  }
  std::vector<KaString> none;
  m_pFonts->collectFilePathsInDirectory(none, KaString((dir / "missing").string().c_str()), KaString(L"*"));
  EXPECT_TRUE(none.empty());
  std::filesystem::remove_all(dir);
}

TEST_F(FontServices, FacesAndCharactersOfTheSystem)
{
  EXPECT_FALSE(m_pFonts->hasTypeface(KaString(L"No Such Face 7319")));
  EXPECT_FALSE(m_pFonts->hasTypeface(KaString()));
  EXPECT_FALSE(m_pFonts->hasGlyph(KaString(L"No Such Face 7319"), L'A'));
  const KaString face = anInstalledFace();
  if (face.isEmpty())
    GTEST_SKIP() << "the system has no fonts";
  EXPECT_TRUE(m_pFonts->hasTypeface(face));
  // A private-use character no font of a test system draws.
  EXPECT_FALSE(m_pFonts->hasGlyph(face, wchar_t(0x10FFFD)));
  EXPECT_TRUE(m_pFonts->substituteTypeface(face, wchar_t(0x10FFFD)).isEmpty());
  // A face that draws a character is its own substitute, or one that draws it too.
  for (const wchar_t ch : {L'A', L'0'})
    if (m_pFonts->hasGlyph(face, ch))
    {
      const KaString substitute = m_pFonts->substituteTypeface(face, ch);
      EXPECT_FALSE(substitute.isEmpty());
      EXPECT_TRUE(m_pFonts->hasGlyph(substitute, ch)) << substitute.toUtf8();
    }
}

TEST_F(FontServices, RegistersUnderItsName)
{
  KaRxDictionary* pRegistry = karxSysRegistry();
  ASSERT_NE(pRegistry, nullptr);
  KaFcFontServices::registerServices(true);
  ASSERT_TRUE(pRegistry->has(KaString(L"KaDbFontServices")));
  EXPECT_NE(dynamic_cast<KaDbFontServices*>(pRegistry->getAt(KaString(L"KaDbFontServices")).get()), nullptr);
  KaFcFontServices::registerServices(false);
  EXPECT_FALSE(pRegistry->has(KaString(L"KaDbFontServices")));
}
