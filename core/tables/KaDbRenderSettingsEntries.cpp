/*
 * Finds, opens and, on request, creates the rendering entries of a drawing. Each entry is a
 * constant with its key and class names, and the public functions do no more than pick one. All of
 * them go through idOf, which looks the key up and adds what is missing; dictionaryOf and objectOf
 * then open the id in the caller's mode and check its kind. Classes are found by name at run time,
 * so this code does not link against the renderer module.
 */
#include "KaDbRenderSettingsEntries.h"
#include "KaDbDatabase.h"
#include "KaRxClass.h"
#include "KaRxDictionary.h"
#include "KaRxDynamicLinker.h"
#include "KaRxInit.h"

namespace
{
// An entry and, for the single objects, the class a new one is made of and the class it is read as.
struct Entry
{
  const wchar_t* key;
  const wchar_t* makeClass; // null: a dictionary
  // Read by objectOf alone. The dictionary entries leave it null, because dictionaryOf casts to
  // KaDbDictionary instead.
  const wchar_t* castClass;
};

// With no class to make, idOf creates a plain KaDbDictionary for this entry and the three after
// it.
constexpr Entry kSettings{L"ACAD_RENDER_SETTINGS", nullptr, nullptr};
constexpr Entry kPlotSettings{L"ACAD_RENDER_PLOT_SETTINGS", nullptr, nullptr};
constexpr Entry kEntries{L"ACAD_RENDER_ENTRIES", nullptr, nullptr};
constexpr Entry kRapidRTSettings{L"ACAD_RENDER_RAPIDRT_SETTINGS", nullptr, nullptr};
constexpr Entry kGlobal{L"ACAD_RENDER_GLOBAL", L"AcDbRenderGlobal", L"AcDbRenderGlobal"};
constexpr Entry kEnvironment{L"ACAD_RENDER_ENVIRONMENT", L"AcDbRenderEnvironment", L"AcDbRenderEnvironment"};
// Made as one class but read as a broader one, so an entry holding another kind of
// AcDbRenderSettings still opens.
constexpr Entry kActive{L"ACAD_RENDER_ACTIVE_SETTINGS", L"AcDbMentalRayRenderSettings", L"AcDbRenderSettings"};
constexpr Entry kActiveRapidRT{L"ACAD_RENDER_ACTIVE_RAPIDRT_SETTINGS", L"AcDbRapidRTRenderSettings",
                               L"AcDbRenderSettings"};

// The renderer's classes come from its module, loaded when a class is first asked for.
const wchar_t* const kRendererModule = L"SceneEnabler";

// Null without a class dictionary, without an entry of that name, or when the entry is not a
// class. The result is a plain pointer taken from a smart pointer that ends here, so it relies on
// the dictionary keeping the class alive.
KaRxClass* classNamed(const wchar_t* name)
{
  KaRxDictionary* pClasses = karxClassDictionary();
  KaRxObjectPtr pClass = pClasses ? pClasses->getAt(KaString(name)) : KaRxObjectPtr();
  return dynamic_cast<KaRxClass*>(pClass.get());
}

KaDbObjectPtr newObjectOf(const wchar_t* className)
{
  KaRxClass* pClass = classNamed(className);
  // The module is loaded only when the first lookup fails, and the lookup is then repeated because
  // loading may have registered the class.
  if (!pClass && karxLoadApp(KaString(kRendererModule)))
    pClass = classNamed(className);
  KaDbObjectPtr pObject = pClass ? KaDbObject::cast(pClass->create().get()) : KaDbObjectPtr();
  // The same error covers a class that was not found and one whose new object is not a database
  // object.
  if (pObject.isNull())
    throw KaError(eExtendedError, KaString(className) + L" class was not found");
  return pObject;
}

KaDbObjectId idOf(KaDbDatabase* pDb, const Entry& entry, bool create)
{
  if (!pDb)
    return KaDbObjectId();
  // Drawing code only looks: a drawing without its named-objects dictionary has no entry.
  KaDbDictionaryPtr pRoot =
      KaDbDictionary::cast(pDb->getNamedObjectsDictionaryId().openObject(KaDb::kForRead).get());
  if (pRoot.isNull())
  {
    // Looking may come up empty, but creating has nowhere to put the entry, hence the error in
    // that case only.
    if (create)
      throw KaError(eNotThatKindOfClass, KaString(L"the named-objects dictionary"));
    return KaDbObjectId();
  }
  const KaString key(entry.key);
  const KaDbObjectId id = pRoot->getAt(key);
  // An id that is not null but not valid counts as a missing entry: it comes back as the null id
  // or, with create, a new object is set under the key.
  if (id.isValid() || !create)
    return id.isValid() ? id : KaDbObjectId();
  // Made before the dictionary changes, so that a missing class leaves the drawing as it was.
  KaDbObjectPtr pNew = entry.makeClass ? newObjectOf(entry.makeClass) : KaDbObjectPtr(KaDbDictionary::createObject().get());
  // The dictionary is opened for reading and upgraded only when something is added, so a plain
  // lookup needs no write access.
  pRoot->upgradeOpen();
  return pRoot->setAt(key, pNew.get());
}

KaDbDictionaryPtr dictionaryOf(KaDbDatabase* pDb, const Entry& entry, KaDb::OpenMode mode, bool create)
{
  const KaDbObjectId id = idOf(pDb, entry, create);
  // The cast gives null when the key holds something other than a dictionary.
  return id.isNull() ? KaDbDictionaryPtr() : KaDbDictionary::cast(id.openObject(mode).get());
}

KaDbObjectPtr objectOf(KaDbDatabase* pDb, const Entry& entry, KaDb::OpenMode mode, bool create)
{
  const KaDbObjectId id = idOf(pDb, entry, create);
  if (id.isNull())
    return KaDbObjectPtr();
  KaDbObjectPtr pObject = id.openObject(mode);
  // The class is looked up without loading the module. While it is not registered the object
  // cannot be checked, and the result is null although the entry exists.
  KaRxClass* pClass = classNamed(entry.castClass);
  return !pObject.isNull() && pClass && pObject->isKindOf(pClass) ? pObject : KaDbObjectPtr();
}
} // namespace

// Neither this nor the next three id functions needs the renderer module, as a missing entry is
// made as a plain dictionary.
KaDbObjectId kadbGetRenderSettingsDictionaryId(KaDbDatabase* pDb, bool create)
{
  return idOf(pDb, kSettings, create);
}

KaDbObjectId kadbGetRenderPlotSettingsDictionaryId(KaDbDatabase* pDb, bool create)
{
  return idOf(pDb, kPlotSettings, create);
}

KaDbObjectId kadbGetRenderEntriesDictionaryId(KaDbDatabase* pDb, bool create)
{
  return idOf(pDb, kEntries, create);
}

KaDbObjectId kadbGetRenderRapidRTSettingsDictionaryId(KaDbDatabase* pDb, bool create)
{
  return idOf(pDb, kRapidRTSettings, create);
}

// For this and the next three id functions create may load the renderer module, and it throws when
// the class is still unknown. The class of an entry already there is not checked; only the object
// forms do that.
KaDbObjectId kadbGetRenderGlobalObjectId(KaDbDatabase* pDb, bool create)
{
  return idOf(pDb, kGlobal, create);
}

KaDbObjectId kadbGetRenderEnvironmentObjectId(KaDbDatabase* pDb, bool create)
{
  return idOf(pDb, kEnvironment, create);
}

KaDbObjectId kadbGetActiveRenderSettingsObjectId(KaDbDatabase* pDb, bool create)
{
  return idOf(pDb, kActive, create);
}

KaDbObjectId kadbGetActiveRenderRapidRTSettingsObjectId(KaDbDatabase* pDb, bool create)
{
  return idOf(pDb, kActiveRapidRT, create);
}

// The mode applies to the entry itself; idOf opens the parent dictionary on its own terms.
KaDbDictionaryPtr kadbGetRenderSettingsDictionary(KaDbDatabase* pDb, KaDb::OpenMode mode, bool create)
{
  return dictionaryOf(pDb, kSettings, mode, create);
}

KaDbDictionaryPtr kadbGetRenderPlotSettingsDictionary(KaDbDatabase* pDb, KaDb::OpenMode mode, bool create)
{
  return dictionaryOf(pDb, kPlotSettings, mode, create);
}

KaDbDictionaryPtr kadbGetRenderEntriesDictionary(KaDbDatabase* pDb, KaDb::OpenMode mode, bool create)
{
  return dictionaryOf(pDb, kEntries, mode, create);
}

KaDbDictionaryPtr kadbGetRenderRapidRTSettingsDictionary(KaDbDatabase* pDb, KaDb::OpenMode mode, bool create)
{
  return dictionaryOf(pDb, kRapidRTSettings, mode, create);
}

// With create, an existing entry of the wrong class is not replaced: idOf finds a valid id, and
// objectOf then answers null.
KaDbObjectPtr kadbGetRenderGlobalObject(KaDbDatabase* pDb, KaDb::OpenMode mode, bool create)
{
  return objectOf(pDb, kGlobal, mode, create);
}

KaDbObjectPtr kadbGetRenderEnvironmentObject(KaDbDatabase* pDb, KaDb::OpenMode mode, bool create)
{
  return objectOf(pDb, kEnvironment, mode, create);
}

KaDbObjectPtr kadbGetActiveRenderSettingsObject(KaDbDatabase* pDb, KaDb::OpenMode mode, bool create)
{
  return objectOf(pDb, kActive, mode, create);
}

// Read as the same class as the active settings above; the key alone tells the two entries apart.
KaDbObjectPtr kadbGetActiveRenderRapidRTSettingsObject(KaDbDatabase* pDb, KaDb::OpenMode mode, bool create)
{
  return objectOf(pDb, kActiveRapidRT, mode, create);
}
