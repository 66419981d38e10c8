#ifndef KA_DB_HOST_APP_SERVICES_H
#define KA_DB_HOST_APP_SERVICES_H

#include "KaCmColor.h"
#include "KaDbBaseHostAppServices.h"
#include "KaDbHeaderTypes.h"
#include "KaDbHostAppVariables.inc"
#include "KaDbObjectId.h"
#include "KaMutex.h"
#include "KaPwdCache.h"
#include "KaRxMembers.h"

#include <type_traits>

class KaDbAuditInfo;
class KaDbDatabase;
class KaDbObject;
class KaDbKey;
class KaHatchPatternManager;
class KaStreamBuf;

// TEMPORARY stand-in for KaDb::ProxyImage until the drawing enumerations declare it:
// 0 proxies not shown, 1 shown, 2 shown as a bounding box.
enum KaDbProxyImageStandIn : int
{
};

// How a host variable is passed: classes by reference, everything else by value.
template <class T>
using KaHostVarIn = std::conditional_t<std::is_class_v<T>, const T&, T>;

// The host services every database of the core works through. The program derives its own and
// supplies the hatch pattern manager and the drawing-header filer; everything else has a default.
class KA_EXPORT KaDbHostAppServices : public KaDbBaseHostAppServices
{
public:
  KA_DECLARE_MEMBERS(KaDbHostAppServices);

  KaDbHostAppServices();
  ~KaDbHostAppServices() override;

  using KaDbBaseHostAppServices::warning;

  // Databases.
  virtual KaRxClass* databaseClass() const;
  virtual KaSmartPtr<KaDbDatabase> createDatabase(bool createDefault = true,
                                                  KaDb::MeasurementValue measurement = KaDb::kEnglish);
  virtual KaSmartPtr<KaDbDatabase> readFile(KaStreamBuf* pStream, bool allowCPConversion = false,
                                            bool partialLoad = false, const KaString& password = KaString());
  virtual KaSmartPtr<KaDbDatabase> recoverFile(KaStreamBuf* pStream, KaDbAuditInfo* pAuditInfo = nullptr,
                                               const KaString& password = KaString());
  virtual KaSmartPtr<KaDbDatabase> readFile(const KaString& path, bool allowCPConversion, bool partialLoad,
                                            int shareMode, const KaString& password);

  // Coded warnings: the text of the result, and on a second line the name of the object when an id
  // is given (the opened object's, or the id's when the object cannot be opened for read).
  virtual void warning(KaResult result, const KaDbObjectId& id = KaDbObjectId::kNull);
  virtual void warning(const char* group, KaResult result, const KaDbObjectId& id = KaDbObjectId::kNull);
  virtual void warning(const KaError& error);
  virtual void warning(const char* group, const KaError& error);

  virtual bool doFullCRCCheck();
  // Created on first request and kept; not built yet (3).
  virtual KaRxObjectPtr plotSettingsValidator();

  // Host variables: see the table for order, types and defaults.
#define KA_HOST_VAR_DECLARE_Virtual(Name, Type) \
  virtual Type get##Name() const;               \
  virtual void set##Name(KaHostVarIn<Type> value);
#define KA_HOST_VAR_DECLARE_MtMode(Name, Type) virtual void set##Name(KaHostVarIn<Type> value);
#define KA_HOST_VAR_DECLARE_Plain(Name, Type)    \
  Type get##Name() const { return m_##Name; }    \
  void set##Name(KaHostVarIn<Type> value) { m_##Name = value; }
#define KA_HOST_VAR_DECLARE(Name, Type, Default, Kind, ...) KA_HOST_VAR_DECLARE_##Kind(Name, Type)
  KA_HOST_APP_VARIABLES(KA_HOST_VAR_DECLARE)
#undef KA_HOST_VAR_DECLARE
#undef KA_HOST_VAR_DECLARE_Plain
#undef KA_HOST_VAR_DECLARE_MtMode
#undef KA_HOST_VAR_DECLARE_Virtual

  // The hatch pattern manager of the host.
  virtual KaHatchPatternManager* patternManager() = 0;
  // No password is known to the base.
  virtual bool getPassword(const KaString& fileName, bool isXref, KaString& password);
  // Created on first request and kept as long as these services.
  virtual KaPwdCachePtr getPasswordCache();
  // No paging.
  virtual KaRxObjectPtr newPageController();
  // Created through its registered class on first request; 255 when the class is not registered.
  virtual KaRxObjectPtr layoutManager();
  virtual bool educationalPlotStamp();
  virtual KaRxObject* getDgnHostAppServices();
  // Square thumbnail edge for THUMBSIZE 0 to 8; anything else counts as 8.
  virtual void getThumbSize(int& width, int& height);
  virtual KaRxObjectPtr getHistoryFile(KaDbDatabase* pDb);
  // A generated unique name for a record's id; 20 for no record.
  virtual KaString fixName(const KaDbObject* pRecord);
  // The drawing-header filer of the host.
  virtual KaDbKey* key() = 0;

  // Overrides of the base.
  KaString findFile(const KaString& fileName, KaRxObject* pDb = nullptr, int hint = 0) override;
  KaString getAlternateFontName() const override;
  KaString getPreferableFont(const KaString& fontName, int fontType) override;
  KaString getSubstituteFont(const KaString& fontName, int fontType) override;
  KaString getSubstituteFontByChar(const KaGiTextStyle& font, wchar_t ch, KaRxObject* pDb) override;
  int getSystemFontFolders(std::vector<KaString>& folders) override;
  void collectFilePathsInDirectory(std::vector<KaString>& paths, const KaString& folder,
                                   const KaString& mask) override;
  KaString program() override;
  KaString product() override;
  KaString companyName() override;
  int prodcode() override;
  KaString releaseMajorMinorString() override;
  KaString versionString() override;
  int releaseMajorVersion() override;
  int releaseMinorVersion() override;
  KaRxObjectPtr gsBitmapDevice(KaRxObject* pViewObj, KaRxObject* pDb, KaUInt32 flags) override;
  int getMtMode() const override;
  KaResult brepBuilder(KaBrepBuilder& builder, int kind) override;

  // The colour defaults of the table.
  static KaCmColor colorOfIndex(KaUInt16 index);

private:
#define KA_HOST_VAR_FIELD(Name, Type, Default, Kind, ...) Type m_##Name;
  KA_HOST_APP_VARIABLES(KA_HOST_VAR_FIELD)
#undef KA_HOST_VAR_FIELD

  KaMutex m_layoutManagerMutex;
  KaMutex m_validatorMutex;
  KaMutex m_pwdCacheMutex;
  KaRxObjectPtr m_pLayoutManager;
  KaRxObjectPtr m_pValidator;
  KaPwdCachePtr m_pPwdCache;
};

#endif
