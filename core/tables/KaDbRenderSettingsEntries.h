#ifndef KA_DB_RENDER_SETTINGS_ENTRIES_H
#define KA_DB_RENDER_SETTINGS_ENTRIES_H

#include "KaDbDictionary.h"
#include "KaDbObjectId.h"

class KaDbDatabase;

// The rendering set-up of a drawing: four dictionaries and four objects under fixed keys of its
// named-objects dictionary. The id forms give the null id without a database or an entry; with create
// they add a missing entry (a new dictionary, or an object of the renderer module's class made by its
// name: "<class> class was not found" without that module, the drawing unchanged). The object forms
// open the entry, null when it is missing or not of the expected class.
KA_EXPORT KaDbObjectId kadbGetRenderSettingsDictionaryId(KaDbDatabase* pDb, bool create = false);
KA_EXPORT KaDbObjectId kadbGetRenderPlotSettingsDictionaryId(KaDbDatabase* pDb, bool create = false);
KA_EXPORT KaDbObjectId kadbGetRenderEntriesDictionaryId(KaDbDatabase* pDb, bool create = false);
KA_EXPORT KaDbObjectId kadbGetRenderRapidRTSettingsDictionaryId(KaDbDatabase* pDb, bool create = false);
KA_EXPORT KaDbObjectId kadbGetRenderGlobalObjectId(KaDbDatabase* pDb, bool create = false);
KA_EXPORT KaDbObjectId kadbGetRenderEnvironmentObjectId(KaDbDatabase* pDb, bool create = false);
KA_EXPORT KaDbObjectId kadbGetActiveRenderSettingsObjectId(KaDbDatabase* pDb, bool create = false);
KA_EXPORT KaDbObjectId kadbGetActiveRenderRapidRTSettingsObjectId(KaDbDatabase* pDb, bool create = false);

KA_EXPORT KaDbDictionaryPtr kadbGetRenderSettingsDictionary(KaDbDatabase* pDb, KaDb::OpenMode mode, bool create = false);
KA_EXPORT KaDbDictionaryPtr kadbGetRenderPlotSettingsDictionary(KaDbDatabase* pDb, KaDb::OpenMode mode,
                                                               bool create = false);
KA_EXPORT KaDbDictionaryPtr kadbGetRenderEntriesDictionary(KaDbDatabase* pDb, KaDb::OpenMode mode, bool create = false);
KA_EXPORT KaDbDictionaryPtr kadbGetRenderRapidRTSettingsDictionary(KaDbDatabase* pDb, KaDb::OpenMode mode,
                                                                  bool create = false);
KA_EXPORT KaDbObjectPtr kadbGetRenderGlobalObject(KaDbDatabase* pDb, KaDb::OpenMode mode, bool create = false);
KA_EXPORT KaDbObjectPtr kadbGetRenderEnvironmentObject(KaDbDatabase* pDb, KaDb::OpenMode mode, bool create = false);
KA_EXPORT KaDbObjectPtr kadbGetActiveRenderSettingsObject(KaDbDatabase* pDb, KaDb::OpenMode mode, bool create = false);
KA_EXPORT KaDbObjectPtr kadbGetActiveRenderRapidRTSettingsObject(KaDbDatabase* pDb, KaDb::OpenMode mode,
                                                                bool create = false);

#endif
