/*
 * Gives a host application its default services: databases made, read or recovered, warnings
 * turned into text, stored host variables, file and font lookup, and helper objects made on first
 * use. Reading and recovering both go through createDatabase(), which ties the new database to
 * this host before any file content reaches it. File lookup only tests whether a path exists,
 * going from the name as given to folders chosen by the hint. The validator, the layout manager
 * and the password cache each have their own mutex and are shared by later calls.
 */
#include "KaDbHostAppServices.h"
#include "KaDbActiveGsViewAccess.h"
#include "KaDbDatabase.h"
#include "KaDbAuditInfo.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbEntitiesModule.h"
#include "KaDbFontServices.h"
#include "KaFontMapper.h"
#include "KaGiTextStyle.h"
#include "KaDbLibraryInfo.h"
#include "KaDbObjectNames.h"
#include "KaError_CantOpenFile.h"
#include "KaMutexAutoLock.h"
#include "KaPwdCacheImpl.h"
#include "KaRxEventImpl.h"
#include "KaRxInit.h"
#include "KaStreamBuf.h"

#include <cwctype>
#include <dlfcn.h>
#include <memory>
#include <string>
#include <vector>

KA_RX_DEFINE_TABLE_MEMBERS(KaDbHostAppServices, KaDbBaseHostAppServices, KA_RX_NO_CONSTRUCTOR);

namespace
{
constexpr int kFontKindShape = 1;
constexpr int kFontKindTrueType = 3;
constexpr int kFontKindBig = 4;
constexpr int kBitmapFromActiveView = 8;

} // namespace

// Each row of the variable table becomes one member initialiser. The comma leads, so the rows
// simply continue the list after the base class constructor and the last one needs no special
// treatment.
#define KA_HOST_VAR_INIT(Name, Type, Default, Kind, ...) , m_##Name(Default)
KaDbHostAppServices::KaDbHostAppServices() : KaDbBaseHostAppServices() KA_HOST_APP_VARIABLES(KA_HOST_VAR_INIT)
{
}
#undef KA_HOST_VAR_INIT

KaDbHostAppServices::~KaDbHostAppServices() = default;

KaCmColor KaDbHostAppServices::colorOfIndex(KaUInt16 index)
{
  KaCmColor color;
  color.setColorIndex(index);
  return color;
}

// Databases

KaRxClass* KaDbHostAppServices::databaseClass() const
{
  return KaDbDatabase::desc();
}

// Makes the object through the class that databaseClass() names, so the database is of whatever
// class that method answers. A missing class and a class that creates nothing are told apart by
// their errors.
KaSmartPtr<KaDbDatabase> KaDbHostAppServices::createDatabase(bool createDefault, KaDb::MeasurementValue measurement)
{
  KaRxClass* pClass = databaseClass();
  if (!pClass)
    throw KaError(eNotInitializedYet, KaString(L"KaDbDatabase"));
  KaRxObjectPtr pObject = pClass->create();
  if (pObject.isNull())
    throw KaError(eNotThatKindOfClass, pClass->name());
  KaSmartPtr<KaDbDatabase> pDb(pObject);
  pObject.release();

  // Host, educational mark and code page are set before initialize(), so they are already in place
  // while the default contents are built. Without system services the code page is stored as 0.
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(pDb.get());
  pImpl->m_pHostApp = this;
  pImpl->m_educational = educationalPlotStamp() ? 1 : 0;
  KaRxSystemServices* pSystem = karxSystemServices();
  pImpl->setDWGCODEPAGE(static_cast<KaCodePageId>(pSystem ? pSystem->systemCodePage() : 0));
  // A failure of the contents releases the database on the way out.
  if (createDefault)
    pDb->initialize(measurement);

  // Announced last, so a failed initialize() is never announced. For readFile() and recoverFile()
  // this comes before the file is read: listeners then see a database without contents.
  if (KaSmartPtr<KaRxEventImpl> pEvents = kaEventSource(); !pEvents.isNull())
    pEvents->fire_databaseConstructed(pDb.get());
  return pDb;
}

KaSmartPtr<KaDbDatabase> KaDbHostAppServices::readFile(KaStreamBuf* pStream, bool allowCPConversion,
                                                       bool partialLoad, const KaString& password)
{
  // A failed read drops the smart pointer on the way out, which destroys the new database.
  KaSmartPtr<KaDbDatabase> pDb = createDatabase(false, static_cast<KaDb::MeasurementValue>(0));
  // The null third argument means no audit context: this is the plain read, in contrast to
  // recoverFile().
  pDb->readFile(pStream, partialLoad, nullptr, password, allowCPConversion);
  return pDb;
}

KaSmartPtr<KaDbDatabase> KaDbHostAppServices::recoverFile(KaStreamBuf* pStream, KaDbAuditInfo* pAuditInfo,
                                                          const KaString& password)
{
  KaSmartPtr<KaDbDatabase> pDb = createDatabase(false, static_cast<KaDb::MeasurementValue>(0));
  // Holds the context only when the caller gave none. It is destroyed on return, so a caller who
  // wants to look at the findings afterwards has to pass a context of its own.
  std::unique_ptr<KaDbAuditInfo> pOwnAuditInfo;
  if (!pAuditInfo)
  {
    pOwnAuditInfo.reset(KaDbEntitiesModule::load()->newAuditInfo());
    if (!pOwnAuditInfo)
      throw KaError(eNullObjectPointer, KaString(L"audit info of ") + KaDbEntitiesModule::kModuleName);
    pAuditInfo = pOwnAuditInfo.get();
  }
  // Applies to a caller's context too: its fix setting is switched on whatever it was, and it
  // stays on after the call.
  pAuditInfo->setFixErrors(true);
  pDb->readFile(pStream, false, pAuditInfo, password, false);
  return pDb;
}

KaSmartPtr<KaDbDatabase> KaDbHostAppServices::readFile(const KaString& path, bool allowCPConversion,
                                                       bool partialLoad, int shareMode, const KaString& password)
{
  // The stream reference of this call ends here; a partial load keeps its own.
  KaRxSystemServices* pSystem = karxSystemServices();
  KaSmartPtr<KaStreamBuf> pStream;
  if (pSystem)
    pStream = pSystem->createFile(path, Zev::kFileRead, static_cast<KaUInt32>(shareMode), Zev::kOpenExisting);
  if (pStream.isNull())
    throw KaError_CantOpenFile(path); // services without file streams
  return readFile(pStream.get(), allowCPConversion, partialLoad, password);
}

// Warnings

void KaDbHostAppServices::warning(KaResult result, const KaDbObjectId& id)
{
  warning(nullptr, result, id);
}

void KaDbHostAppServices::warning(const char* group, KaResult result, const KaDbObjectId& id)
{
  KaString text = getErrorDescription(static_cast<unsigned>(result));
  // The object's name goes on a second line. An object that cannot be opened is still named, from
  // its id alone, so the warning is not lost with it.
  if (!id.isNull())
  {
    text += L"\n";
    KaSmartPtr<KaDbObject> pObject = id.openObject(KaDb::kForRead);
    text += pObject.isNull() ? kaDbGetObjectIdName(id) : kaDbGetObjectName(pObject.get());
  }
  warning(group, text); // virtual: the host shows it
}

void KaDbHostAppServices::warning(const KaError& error)
{
  warning(nullptr, error.description());
}

void KaDbHostAppServices::warning(const char* group, const KaError& error)
{
  warning(group, error.description());
}

bool KaDbHostAppServices::doFullCRCCheck()
{
  return true;
}

KaRxObjectPtr KaDbHostAppServices::plotSettingsValidator()
{
  KaMutexAutoLock lock(m_validatorMutex);
  if (m_pValidator.isNull())
  {
    // Made by name: the layouts sit above the host services.
    KaRxClass* pClass = KaViVezaClassTable::desc(L"KaDbPlotSettingsValidatorImpl");
    if (!pClass)
      throw KaError(eNotInitializedYet, KaString(L"KaDbPlotSettingsValidatorImpl"));
    KaRxObjectPtr pValidator = pClass->create();
    if (pValidator.isNull())
      throw KaError(eNotThatKindOfClass, pClass->name());
    // Stored only after both checks have passed. A call that throws leaves the member null, so a
    // later call tries again, for example once the class has been registered.
    m_pValidator = pValidator;
  }
  return m_pValidator;
}

// Host variables

#define KA_HOST_VAR_DEFINE_Virtual(Name, Type)                                 \
  Type KaDbHostAppServices::get##Name() const { return m_##Name; }             \
  void KaDbHostAppServices::set##Name(KaHostVarIn<Type> value) { m_##Name = value; }
// Only the setter is generated for this kind; the getter is written out by hand below the table.
#define KA_HOST_VAR_DEFINE_MtMode(Name, Type) \
  void KaDbHostAppServices::set##Name(KaHostVarIn<Type> value) { m_##Name = value; }
// Expands to nothing, but has to exist because the table's rows of this kind still select it.
#define KA_HOST_VAR_DEFINE_Plain(Name, Type)
// The Kind column is pasted onto the macro name, so it decides which of the three definitions
// above a row expands to. A new kind in the table needs a matching macro here.
#define KA_HOST_VAR_DEFINE(Name, Type, Default, Kind, ...) KA_HOST_VAR_DEFINE_##Kind(Name, Type)
KA_HOST_APP_VARIABLES(KA_HOST_VAR_DEFINE)
#undef KA_HOST_VAR_DEFINE
#undef KA_HOST_VAR_DEFINE_Plain
#undef KA_HOST_VAR_DEFINE_MtMode
#undef KA_HOST_VAR_DEFINE_Virtual

int KaDbHostAppServices::getMtMode() const
{
  return m_MtMode;
}

// Lazily created services: each mutex is taken before the test, so concurrent first calls make one.

bool KaDbHostAppServices::getPassword(const KaString&, bool, KaString&)
{
  return false;
}

KaPwdCachePtr KaDbHostAppServices::getPasswordCache()
{
  KaMutexAutoLock lock(m_pwdCacheMutex);
  if (m_pPwdCache.isNull())
    m_pPwdCache = KaPwdCacheImpl::createObject();
  return m_pPwdCache;
}

KaRxObjectPtr KaDbHostAppServices::newPageController()
{
  return KaRxObjectPtr();
}

KaRxObjectPtr KaDbHostAppServices::layoutManager()
{
  KaMutexAutoLock lock(m_layoutManagerMutex);
  if (m_pLayoutManager.isNull())
  {
    KaRxClass* pClass = KaViVezaClassTable::desc(L"KaDbLayoutManager");
    if (!pClass)
      throw KaError(eNotInitializedYet, KaString(L"KaDbLayoutManager"));
    KaRxObjectPtr pManager = pClass->create();
    if (pManager.isNull())
      throw KaError(eNotThatKindOfClass, pClass->name());
    // As with the validator, a failed creation stores nothing, and the next call starts over.
    m_pLayoutManager = pManager;
  }
  return m_pLayoutManager;
}

bool KaDbHostAppServices::educationalPlotStamp()
{
  return false;
}

KaRxObject* KaDbHostAppServices::getDgnHostAppServices()
{
  return nullptr;
}

void KaDbHostAppServices::getThumbSize(int& width, int& height)
{
  static constexpr int kEdges[] = {64, 128, 256, 512, 1024, 1440, 1600, 1920, 2560};
  // Widened with its sign and read as unsigned: negative settings land above 8.
  KaUInt32 size = static_cast<KaUInt32>(static_cast<KaInt32>(getTHUMBSIZE()));
  if (size > 8)
    size = 8;
  // The picture is square. A setting of 2 gives 256 by 256, 8 gives 2560 by 2560, and 12 is first
  // cut to 8; -1 reads as 4294967295 and ends at 2560 as well. The limit above has to follow the
  // last index of the table.
  width = height = kEdges[size];
}

KaRxObjectPtr KaDbHostAppServices::getHistoryFile(KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNullObjectPointer);
  // The suffix is added to the whole file name, extension included: "/d/plan.dwg" looks for
  // "/d/plan.dwg.history".
  const KaString name = pDb->getFilename() + L".history";
  KaRxSystemServices* pSystem = karxSystemServices();
  // The file must already exist and allow both reading and writing; otherwise the answer is null.
  // It is not created here.
  if (!pSystem || !pSystem->accessFile(name, static_cast<int>(Zev::kFileRead | Zev::kFileWrite)))
    return KaRxObjectPtr();
  KaSmartPtr<KaStreamBuf> pStream =
      pSystem->createFile(name, Zev::kFileRead | Zev::kFileWrite, 0x20, Zev::kOpenExisting);
  return KaRxObjectPtr(pStream.get());
}

KaString KaDbHostAppServices::fixName(const KaDbObject* pRecord)
{
  if (!pRecord)
    throw KaError(eNullObjectPointer);
  return kaDbGenerateName(pRecord->objectId(), this);
}

// Files and fonts

namespace
{
constexpr int kReadAccess = static_cast<int>(0x80000000u);

// Only tests for the file: a name read from a drawing is never opened, written or run here.
bool fileExists(const KaString& path)
{
  KaRxSystemServices* pSystem = karxSystemServices();
  return pSystem && !path.isEmpty() && pSystem->accessFile(path, kReadAccess);
}

std::wstring withSlashes(const KaString& text)
{
  std::wstring s = text.str();
  for (wchar_t& c : s)
    if (c == L'\\')
      c = L'/';
  return s;
}

// Drops "." segments and folds "name/.." pairs, as the run-time's path adjustment does.
std::wstring adjustPath(const std::wstring& path)
{
  // Whether the path starts at the root decides what happens to a ".." with nothing left to fold:
  // "/../x" becomes "/x", while "../x" keeps its "..". Empty segments go as well, so
  // "/a//b/./../c" comes out as "/a/c".
  const bool absolute = !path.empty() && path[0] == L'/';
  std::vector<std::wstring> parts;
  std::size_t start = 0;
  while (start <= path.size())
  {
    std::size_t end = path.find(L'/', start);
    if (end == std::wstring::npos)
      end = path.size();
    std::wstring part = path.substr(start, end - start);
    if (part == L"..")
    {
      // A kept ".." must not be folded by the next one, or "../../x" would collapse to "x".
      if (!parts.empty() && parts.back() != L"..")
        parts.pop_back();
      else if (!absolute)
        parts.push_back(part);
    }
    else if (!part.empty() && part != L".")
      parts.push_back(part);
    start = end + 1;
  }
  std::wstring out = absolute ? L"/" : L"";
  for (std::size_t i = 0; i < parts.size(); ++i)
    out += (i ? L"/" : L"") + parts[i];
  return out;
}

// The folder of the core library file, found from one of its own functions; ends with '/'.
std::wstring coreLibraryFolder()
{
  Dl_info info{};
  // dladdr finds the loaded file that holds the given address. A function from this source is used
  // so that the answer is this library and not the host program.
  if (!::dladdr(reinterpret_cast<void*>(&adjustPath), &info) || !info.dli_fname)
    return std::wstring();
  std::wstring path = KaString(info.dli_fname).str();
  const auto slash = path.rfind(L'/');
  // A name without a folder gives an empty string, which makes findFile() skip the library folder.
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring upperTail(const std::wstring& s, std::size_t n)
{
  // A string shorter than n is taken whole; without the test the subtraction would wrap around.
  std::wstring tail = s.size() >= n ? s.substr(s.size() - n) : s;
  for (wchar_t& c : tail)
    c = static_cast<wchar_t>(std::towupper(c));
  return tail;
}
} // namespace

// Tries the name as given, then without its folder, then the places the hint selects, and last the
// folder of the core library. The first existing path is returned, and an empty string means that
// nothing was found.
KaString KaDbHostAppServices::findFile(const KaString& fileName, KaRxObject* pDbObject, int hint)
{
  std::wstring name = withSlashes(fileName);
  // A dot four places from the end counts as an extension. With hint 2 "romans" becomes
  // "romans.shx", while "romans.shx" stays as it is. The length is tested first so that the index
  // cannot wrap around.
  if (name.size() < 4 || name[name.size() - 4] != L'.')
  {
    if (hint == 3)
      name += L".ttf";
    else if (hint == 2)
      name += L".shx";
  }
  // Drops a drive letter, so "C:/fonts/a.shx" is looked up as "/fonts/a.shx".
  if (name.size() >= 2 && name[1] == L':')
    name.erase(0, 2);
  if (fileExists(KaString(name)))
    return KaString(name);

  const std::wstring asPassed = name;
  std::wstring bare = name.substr(name.rfind(L'/') == std::wstring::npos ? 0 : name.rfind(L'/') + 1);
  if (fileExists(KaString(bare)))
    return KaString(bare);

  // A null object and an object of another class both end up as no drawing, and the steps that
  // need its folder are skipped.
  auto* pDb = dynamic_cast<KaDbDatabase*>(pDbObject);
  std::wstring drawingFolder;
  if (pDb)
  {
    drawingFolder = withSlashes(pDb->getFilename());
    const auto slash = drawingFolder.rfind(L'/');
    // The closing slash is kept, so names can be appended directly. A drawing name without a
    // folder leaves this empty.
    drawingFolder = slash == std::wstring::npos ? std::wstring() : drawingFolder.substr(0, slash + 1);
  }

  switch (hint)
  {
  case 0: case 4: case 5: case 9: case 10: case 11:
    if (!pDb)
      break;
    {
      // The relative folder in the name is tried before the bare name. For the drawing
      // "/p/dwg/a.dwg" and the name "../x/b.dwg" the candidates are "/p/x/b.dwg" and then
      // "/p/dwg/b.dwg". Hint 5 also tries each with ".dwg" added, right after the plain form.
      const std::wstring beside = adjustPath(drawingFolder + asPassed);
      const std::wstring besideBare = drawingFolder + bare;
      std::vector<std::wstring> candidates{beside};
      if (hint == 5)
        candidates.push_back(beside + L".dwg");
      candidates.push_back(besideBare);
      if (hint == 5)
        candidates.push_back(besideBare + L".dwg");
      for (const std::wstring& candidate : candidates)
        if (fileExists(KaString(candidate)))
          return KaString(candidate);
      // With a drawing the search ends here and the library folder is not tried; without one, the
      // break above leads on to it.
      return KaString();
    }
  case 1: case 2: case 3: case 6:
  {
    // The ending is compared in upper case, so "Arial.TTF" and "arial.ttf" are treated alike. A
    // TrueType or OpenType ending changes the hint to 3, which leaves out the drawing's folder
    // further down. Any other ending gets ".shx" added, so "romans" is searched as "romans.shx".
    const std::wstring tail = upperTail(bare, 4);
    if (tail != L".SHX" && tail != L".PAT" && tail != L".LIN")
    {
      if (tail == L".TTF" || tail == L".TTC" || tail == L".OTF")
        hint = 3;
      else
        bare += L".shx";
    }
    // ACAD holds folders separated by ':', searched from left to right. With "/f1:/f2/" and
    // "a.shx" the paths tried are "/f1/a.shx" and "/f2/a.shx".
    const std::wstring acad = getEnv(L"ACAD").str();
    std::size_t start = 0;
    while (!acad.empty() && start <= acad.size())
    {
      std::size_t end = acad.find(L':', start);
      if (end == std::wstring::npos)
        end = acad.size();
      std::wstring folder = acad.substr(start, end - start);
      // Moved on before the empty-entry test, because the continue there would otherwise loop on
      // the same entry forever.
      start = end + 1;
      // An empty entry (a stray ':') names no folder; it must not turn into the root folder.
      if (folder.empty())
        continue;
      if (folder.back() != L'/')
        folder += L'/';
      if (fileExists(KaString(folder + bare)))
        return KaString(folder + bare);
    }
    // The drawing's folder comes after the ACAD folders, so a file of the same name in one of
    // those wins.
    if (hint != 3 && pDb && fileExists(KaString(drawingFolder + bare)))
      return KaString(drawingFolder + bare);
    break;
  }
  default:
    break;
  }
  const std::wstring libraryFolder = coreLibraryFolder();
  if (!libraryFolder.empty() && fileExists(KaString(libraryFolder + bare)))
    return KaString(libraryFolder + bare);
  return KaString();
}

KaString KaDbHostAppServices::getAlternateFontName() const
{
  return getFONTALT();
}

KaString KaDbHostAppServices::getPreferableFont(const KaString& fontName, int fontType)
{
  // TrueType fonts skip the mapper; an empty answer means that no font is preferred over the one
  // asked for.
  if (fontType == kFontKindTrueType)
    return KaString();
  return KaFontMapper::getName(this, fontName, true);
}

KaString KaDbHostAppServices::getSubstituteFont(const KaString& fontName, int fontType)
{
  if (fontType == kFontKindTrueType || fontType == kFontKindBig)
    return KaString();
  // A shape font named "gdt" gets no substitute, with or without its extension. Other names of
  // this kind, such as "romans", receive the alternate font.
  if (fontType == kFontKindShape && (fontName.iCompare(L"gdt") == 0 || fontName.iCompare(L"gdt.shx") == 0))
    return KaString();
  return getAlternateFontName();
}

namespace
{
// The font module's services when one registered them; 63 for another object under the name.
KaSmartPtr<KaDbFontServices> fontServices()
{
  KaRxDictionary* pRegistry = karxSysRegistry();
  if (!pRegistry || !pRegistry->has(L"KaDbFontServices"))
    return KaSmartPtr<KaDbFontServices>();
  KaRxObjectPtr pObject = pRegistry->getAt(L"KaDbFontServices");
  // The cast is null for a null entry too, so a name registered with nothing behind it throws just
  // as an object of another class does.
  auto* pServices = dynamic_cast<KaDbFontServices*>(pObject.get());
  if (!pServices)
    throw KaError(eNotThatKindOfClass, KaString(L"KaDbFontServices"));
  return KaSmartPtr<KaDbFontServices>(pServices);
}
} // namespace

// Looks for a face for one character in a fixed order: Arial when it has the glyph, a face chosen
// by the character's code, the given face, and finally Arial's own substitute. An empty string
// means that none of these faces is loaded.
KaString KaDbHostAppServices::getSubstituteFontByChar(const KaGiTextStyle& font, wchar_t ch, KaRxObject*)
{
  // The faces are the font module's: without one no face is loaded and none is found.
  KaSmartPtr<KaDbFontServices> pServices = fontServices();
  // Tests for the services first, so a true answer also proves that pServices may be used. The
  // calls through it below all depend on that.
  const auto loads = [&](const KaString& face) { return !pServices.isNull() && pServices->hasTypeface(face); };
  const KaString given = font.ttfDescriptor().typeface();
  const KaString arial(L"Arial");
  bool arialLoaded = false;
  // When the given face is Arial itself this step is skipped and arialLoaded stays false; Arial
  // then gets its turn only as the given face.
  if (given.iCompare(arial.c_str()) != 0)
  {
    arialLoaded = loads(arial);
    if (arialLoaded && pServices->hasGlyph(arial, ch))
      return arial;
  }
  // The code point picks the face: U+AC01, a Hangul syllable, gives Gulim, U+4E2D, a Chinese
  // ideograph, gives SimSun, and U+0041, the letter A, gives Tahoma.
  const KaString candidate(ch >= 0xAC00 && ch <= 0xD7AF ? L"Gulim"
                           : (ch >= 0x3000 && ch <= 0x9FFF) || (ch >= 0xF900 && ch <= 0xFAFF) || (ch >= 0xFF00 && ch <= 0xFFEF)
                               ? L"SimSun"
                               : L"Tahoma");
  // A loaded candidate settles the matter: when it lacks the glyph, the substitute named for it is
  // returned as it comes, and the given face is not tried.
  if (loads(candidate))
    return pServices->hasGlyph(candidate, ch) ? candidate : pServices->substituteTypeface(candidate, ch);
  if (!given.isEmpty() && loads(given))
    return pServices->substituteTypeface(given, ch);
  if (arialLoaded)
    return pServices->substituteTypeface(arial, ch);
  return KaString();
}

int KaDbHostAppServices::getSystemFontFolders(std::vector<KaString>& folders)
{
  KaSmartPtr<KaDbFontServices> pServices = fontServices();
  // Without a font module the answer is 0 and the list is left as it was.
  return pServices.isNull() ? 0 : pServices->getSystemFontFolders(folders);
}

void KaDbHostAppServices::collectFilePathsInDirectory(std::vector<KaString>& paths, const KaString& folder,
                                                      const KaString& mask)
{
  if (KaSmartPtr<KaDbFontServices> pServices = fontServices(); !pServices.isNull())
    pServices->collectFilePathsInDirectory(paths, folder, mask);
}

// Product

KaString KaDbHostAppServices::program()
{
  return kadbGetLibraryInfo()->getLibName();
}

KaString KaDbHostAppServices::product()
{
  return kadbGetLibraryInfo()->getLibName();
}

KaString KaDbHostAppServices::companyName()
{
  return kadbGetLibraryInfo()->getCompanyName();
}

int KaDbHostAppServices::prodcode()
{
  return 3;
}

KaString KaDbHostAppServices::releaseMajorMinorString()
{
  return kadbGetLibraryInfo()->getLibVersion();
}

KaString KaDbHostAppServices::versionString()
{
  return kadbGetLibraryInfo()->getLibVersion();
}

int KaDbHostAppServices::releaseMajorVersion()
{
  return KaDbLibraryInfo::kMajorVersion;
}

int KaDbHostAppServices::releaseMinorVersion()
{
  return KaDbLibraryInfo::kMinorVersion;
}

// Graphics and modelling

KaRxObjectPtr KaDbHostAppServices::gsBitmapDevice(KaRxObject* pViewObj, KaRxObject* pDb, KaUInt32 flags)
{
  if (flags & kBitmapFromActiveView)
  {
    // Only a view already on a device has a picture to take; without one the base device draws anew.
    const KaDbActiveGsViewFunc activeView = kadbActiveGsViewAccess();
    KaDbDatabase* pDatabase = KaDbDatabase::cast(pDb).get();
    if (activeView && pDatabase && activeView(pDatabase))
      throw KaError(eNotImplementedYet, KaString(L"a thumbnail from the active view waits for device snapshots"));
  }
  return KaDbBaseHostAppServices::gsBitmapDevice(pViewObj, pDb, flags);
}

KaResult KaDbHostAppServices::brepBuilder(KaBrepBuilder&, int)
{
  KaRxDictionary* pServices = karxServiceDictionary();
  if (!pServices || !pServices->has(L"KaModelerGeometryCreator"))
    return eNoInterface;
  // Only a modeler geometry creator made from the service's class initialises a builder.
  const KaRxObjectPtr pService = pServices->getAt(L"KaModelerGeometryCreator");
  // A null service or class is carried on as null, so the single test further down answers
  // eNoInterface for each of these cases.
  KaRxClass* pServiceClass = pService.isNull() ? nullptr : pService->isA();
  const KaRxObjectPtr pCreator = pServiceClass ? pServiceClass->create() : KaRxObjectPtr();
  KaRxDictionary* pClasses = karxClassDictionary();
  KaRxClass* pCreatorClass =
      pClasses ? dynamic_cast<KaRxClass*>(pClasses->getAt(L"KaModelerGeometryCreator").get()) : nullptr;
  // The created object is checked against the registered class, because the service's name alone
  // does not prove what its class makes.
  if (pCreator.isNull() || !pCreatorClass || !pCreator->isKindOf(pCreatorClass))
    return eNoInterface;
  // The creator's builder initialisation is the modeler's interface, which this library does not carry.
  throw KaError(eNotImplementedYet,
                KaString(L"initialising a builder through KaModelerGeometryCreator: the modeler's interface is not part of this library"));
}
