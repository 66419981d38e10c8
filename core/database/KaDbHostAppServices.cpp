#include "KaDbHostAppServices.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbLibraryInfo.h"
#include "KaDbObjectNames.h"
#include "KaMutexAutoLock.h"
#include "KaPwdCacheImpl.h"
#include "KaRxEventImpl.h"
#include "KaRxInit.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbHostAppServices, KaDbBaseHostAppServices, KA_RX_NO_CONSTRUCTOR);

namespace
{
constexpr int kFontKindShape = 1;
constexpr int kFontKindTrueType = 3;
constexpr int kFontKindBig = 4;
constexpr int kBitmapFromActiveView = 8;

KaSmartPtr<KaRxEventImpl> eventSource()
{
  KaSmartPtr<KaRxEvent> pEvent = karxEvent();
  if (pEvent.isNull())
    return KaSmartPtr<KaRxEventImpl>();
  return KaRxEventImpl::cast(pEvent.get());
}
} // namespace

#define KA_HOST_VAR_INIT(Name, Type, Default, Kind) , m_##Name(Default)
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

KaSmartPtr<KaDbDatabase> KaDbHostAppServices::createDatabase(bool createDefault, KaDb::MeasurementValue measurement)
{
  if (createDefault)
    throw KaError(eNotImplementedYet, KaString(L"contents of a new drawing"));

  KaRxClass* pClass = databaseClass();
  if (!pClass)
    throw KaError(eNotInitializedYet, KaString(L"KaDbDatabase"));
  KaRxObjectPtr pObject = pClass->create();
  if (pObject.isNull())
    throw KaError(eNotThatKindOfClass, pClass->name());
  KaSmartPtr<KaDbDatabase> pDb(pObject);
  pObject.release();

  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(pDb.get());
  pImpl->m_pHostApp = this;
  pImpl->m_educational = educationalPlotStamp() ? 1 : 0;
  KaRxSystemServices* pSystem = karxSystemServices();
  pImpl->setDWGCODEPAGE(static_cast<KaCodePageId>(pSystem ? pSystem->systemCodePage() : 0));

  if (KaSmartPtr<KaRxEventImpl> pEvents = eventSource(); !pEvents.isNull())
    pEvents->fire_databaseConstructed(pDb.get());
  return pDb;
}

KaSmartPtr<KaDbDatabase> KaDbHostAppServices::readFile(KaStreamBuf*, bool, bool, const KaString&)
{
  throw KaError(eNotImplementedYet, KaString(L"reading a drawing"));
}

KaSmartPtr<KaDbDatabase> KaDbHostAppServices::recoverFile(KaStreamBuf*, KaDbAuditInfo*, const KaString&)
{
  throw KaError(eNotImplementedYet, KaString(L"recovering a drawing"));
}

KaSmartPtr<KaDbDatabase> KaDbHostAppServices::readFile(const KaString&, bool, bool, int, const KaString&)
{
  throw KaError(eNotImplementedYet, KaString(L"reading a drawing"));
}

// Warnings

void KaDbHostAppServices::warning(KaResult result, const KaDbObjectId& id)
{
  warning(nullptr, result, id);
}

void KaDbHostAppServices::warning(const char* group, KaResult result, const KaDbObjectId& id)
{
  KaString text = getErrorDescription(static_cast<unsigned>(result));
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
    throw KaError(eNotImplementedYet, KaString(L"KaDbPlotSettingsValidatorImpl"));
  return m_pValidator;
}

// Host variables

#define KA_HOST_VAR_DEFINE_Virtual(Name, Type)                                 \
  Type KaDbHostAppServices::get##Name() const { return m_##Name; }             \
  void KaDbHostAppServices::set##Name(KaHostVarIn<Type> value) { m_##Name = value; }
#define KA_HOST_VAR_DEFINE_MtMode(Name, Type) \
  void KaDbHostAppServices::set##Name(KaHostVarIn<Type> value) { m_##Name = value; }
#define KA_HOST_VAR_DEFINE_Plain(Name, Type)
#define KA_HOST_VAR_DEFINE(Name, Type, Default, Kind) KA_HOST_VAR_DEFINE_##Kind(Name, Type)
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
  width = height = kEdges[size];
}

KaRxObjectPtr KaDbHostAppServices::getHistoryFile(KaDbDatabase*)
{
  throw KaError(eNotImplementedYet, KaString(L"history file"));
}

KaString KaDbHostAppServices::fixName(const KaDbObject* pRecord)
{
  if (!pRecord)
    throw KaError(eNullObjectPointer);
  return kaDbGenerateName(pRecord->objectId(), this);
}

// Files and fonts

KaString KaDbHostAppServices::findFile(const KaString&, KaRxObject*, int)
{
  throw KaError(eNotImplementedYet, KaString(L"file search"));
}

KaString KaDbHostAppServices::getAlternateFontName() const
{
  return getFONTALT();
}

KaString KaDbHostAppServices::getPreferableFont(const KaString&, int fontType)
{
  if (fontType == kFontKindTrueType)
    return KaString();
  throw KaError(eNotImplementedYet, KaString(L"font mapper"));
}

KaString KaDbHostAppServices::getSubstituteFont(const KaString& fontName, int fontType)
{
  if (fontType == kFontKindTrueType || fontType == kFontKindBig)
    return KaString();
  if (fontType == kFontKindShape && (fontName.iCompare(L"gdt") == 0 || fontName.iCompare(L"gdt.shx") == 0))
    return KaString();
  return getAlternateFontName();
}

KaString KaDbHostAppServices::getSubstituteFontByChar(const KaGiTextStyle&, wchar_t, KaRxObject*)
{
  throw KaError(eNotImplementedYet, KaString(L"text styles"));
}

int KaDbHostAppServices::getSystemFontFolders(std::vector<KaString>& folders)
{
  KaRxDictionary* pRegistry = karxSysRegistry();
  if (!pRegistry || !pRegistry->has(L"KaDbFontServices"))
    return 0;
  throw KaError(eNotImplementedYet, KaString(L"KaDbFontServices"));
}

void KaDbHostAppServices::collectFilePathsInDirectory(std::vector<KaString>& paths, const KaString& folder,
                                                      const KaString& mask)
{
  KaRxDictionary* pRegistry = karxSysRegistry();
  if (!pRegistry || !pRegistry->has(L"KaDbFontServices"))
    return;
  throw KaError(eNotImplementedYet, KaString(L"KaDbFontServices"));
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
    throw KaError(eNotImplementedYet, KaString(L"snapshot of the active view"));
  return KaDbBaseHostAppServices::gsBitmapDevice(pViewObj, pDb, flags);
}

KaResult KaDbHostAppServices::brepBuilder(KaBrepBuilder&, int)
{
  KaRxDictionary* pServices = karxServiceDictionary();
  if (!pServices || !pServices->has(L"KaModelerGeometryCreator"))
    return eNoInterface;
  throw KaError(eNotImplementedYet, KaString(L"KaModelerGeometryCreator"));
}
