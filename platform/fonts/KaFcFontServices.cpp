/*
 * Answers font questions through fontconfig: which folders it searches, which files in a folder
 * fit a mask, whether a family exists or draws a character, and which family can stand in. The
 * typeface queries start from a pattern built by familyPattern. The two existence checks list the
 * matching fonts through fontsOf, while substitution sorts candidates by closeness and takes the
 * first that covers the character. The configuration is loaded on first use through config().
 * Patterns, font sets and character sets free themselves; the object set and the folder list are
 * released by hand.
 */
#include "KaFcFontServices.h"

#include "KaRxDictionary.h"
#include "KaRxInit.h"
#include "KaRxObjectImpl.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <fnmatch.h>
#include <memory>
#include <mutex>
#include <system_error>

namespace
{
struct PatternFree
{
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetFree
{
  void operator()(FcFontSet* p) const { FcFontSetDestroy(p); }
};
struct CharSetFree
{
  void operator()(FcCharSet* p) const { FcCharSetDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;
using FontSet = std::unique_ptr<FcFontSet, FontSetFree>;
using CharSet = std::unique_ptr<FcCharSet, CharSetFree>;

// fontconfig's configuration, loaded once for the process.
FcConfig* config()
{
  static std::once_flag once;
  // Threads that arrive together on first use wait here until FcInit has finished.
  std::call_once(once, [] { FcInit(); });
  return FcConfigGetCurrent();
}

// A pattern naming the family, and the character when it is not 0.
Pattern familyPattern(const KaString& typeface, wchar_t ch)
{
  Pattern p(FcPatternCreate());
  const std::string family = typeface.toUtf8();
  FcPatternAddString(p.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  if (ch != 0)
  {
    // The pattern keeps its own reference to the set, so chars may be released at the end of this
    // block.
    CharSet chars(FcCharSetCreate());
    FcCharSetAddChar(chars.get(), static_cast<FcChar32>(ch));
    FcPatternAddCharSet(p.get(), FC_CHARSET, chars.get());
  }
  return p;
}

// The system's fonts of the family (that draw the character, when not 0).
FontSet fontsOf(const KaString& typeface, wchar_t ch)
{
  // Without a name there is nothing to look up; the null set makes both hasTypeface and hasGlyph
  // answer false.
  if (typeface.isEmpty())
    return FontSet();
  Pattern p = familyPattern(typeface, ch);
  // Only the family is requested because the callers just test whether the list has an entry.
  FcObjectSet* pObjects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FontSet fonts(FcFontList(config(), p.get(), pObjects));
  FcObjectSetDestroy(pObjects);
  return fonts;
}

// Takes the first family name of the pattern, or an empty string when it has none. The bytes
// belong to the pattern, so they are converted while the owning font set is still alive.
KaString familyOf(FcPattern* pFont)
{
  FcChar8* pFamily = nullptr;
  if (FcPatternGetString(pFont, FC_FAMILY, 0, &pFamily) != FcResultMatch || !pFamily)
    return KaString();
  return KaString(kaUtf8ToWide(reinterpret_cast<const char*>(pFamily)).c_str());
}
} // namespace

KaSmartPtr<KaFcFontServices> KaFcFontServices::createObject()
{
  return KaRxObjectImpl<KaFcFontServices>::createObject();
}

// Switching off removes the entry only if it is of this class; services of another kind registered
// under the same name stay.
void KaFcFontServices::registerServices(bool on)
{
  KaRxDictionary* pRegistry = karxSysRegistry();
  if (!pRegistry)
    return;
  if (on)
    pRegistry->putAt(KaString(L"KaDbFontServices"), createObject().get());
  else if (pRegistry->has(KaString(L"KaDbFontServices")) &&
           dynamic_cast<KaFcFontServices*>(pRegistry->getAt(KaString(L"KaDbFontServices")).get()))
    pRegistry->remove(KaString(L"KaDbFontServices"));
}

// Appends to the list without clearing it and returns how many folders this call added.
int KaFcFontServices::getSystemFontFolders(std::vector<KaString>& folders)
{
  int count = 0;
  FcStrList* pDirs = FcConfigGetFontDirs(config());
  if (!pDirs)
    return 0;
  for (FcChar8* pDir = FcStrListNext(pDirs); pDir; pDir = FcStrListNext(pDirs))
  {
    std::error_code error;
    // Folders that fontconfig lists without their being there (a configuration of another system).
    if (!std::filesystem::is_directory(reinterpret_cast<const char*>(pDir), error))
      continue;
    folders.push_back(KaString(kaUtf8ToWide(reinterpret_cast<const char*>(pDir)).c_str()));
    ++count;
  }
  FcStrListDone(pDirs);
  return count;
}

// Appends the full paths of matching regular files; subfolders are not entered. An empty mask
// matches every name.
void KaFcFontServices::collectFilePathsInDirectory(std::vector<KaString>& paths, const KaString& folder,
                                                   const KaString& mask)
{
  const std::string pattern = mask.isEmpty() ? std::string("*") : mask.toUtf8();
  std::error_code error;
  std::filesystem::directory_iterator it(std::filesystem::path(folder.toUtf8()), error);
  // An unreadable or missing folder holds no fonts.
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error))
  {
    std::error_code kind;
    if (!it->is_regular_file(kind))
      continue;
    const std::string name = it->path().filename().string();
    // Font file names differ in case between systems ("ARIAL.TTF", "arial.ttf").
    if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
      paths.push_back(KaString(kaUtf8ToWide(it->path().string()).c_str()));
  }
}

bool KaFcFontServices::hasTypeface(const KaString& typeface)
{
  FontSet fonts = fontsOf(typeface, 0);
  return fonts && fonts->nfont > 0;
}

bool KaFcFontServices::hasGlyph(const KaString& typeface, wchar_t ch)
{
  FontSet fonts = fontsOf(typeface, ch);
  return fonts && fonts->nfont > 0;
}

KaString KaFcFontServices::substituteTypeface(const KaString& typeface, wchar_t ch)
{
  Pattern p = familyPattern(typeface, ch);
  // Sorting expects a pattern completed by the configuration's rules and then by the defaults, in
  // this order.
  FcConfigSubstitute(config(), p.get(), FcMatchPattern);
  FcDefaultSubstitute(p.get());
  FcResult result = FcResultNoMatch;
  FontSet sorted(FcFontSort(config(), p.get(), FcTrue, nullptr, &result));
  if (!sorted)
    return KaString();
  // The closest face to the one asked for that draws the character.
  for (int i = 0; i < sorted->nfont; ++i)
  {
    FcCharSet* pChars = nullptr;
    if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &pChars) == FcResultMatch && pChars &&
        FcCharSetHasChar(pChars, static_cast<FcChar32>(ch)))
      return familyOf(sorted->fonts[i]);
  }
  return KaString();
}
