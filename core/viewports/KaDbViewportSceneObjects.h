#ifndef KA_DB_VIEWPORT_SCENE_OBJECTS_H
#define KA_DB_VIEWPORT_SCENE_OBJECTS_H

#include "KaDbObject.h"

// The scene objects of a view: its sun, of the run-time class "AcDbSun" (the entity module's).

// The object when it is a sun, else null.
KA_EXPORT KaDbObject* kadbSunCastByClassName(KaDbObject* pObject);
// A new sun. Without the class the module "SceneEnabler" is loaded and the class looked for again; still
// missing, an extended error "AcDbSun class was not found".
KA_EXPORT KaDbObjectPtr kadbSunSafeCreateByClassName();
// Gives a VPORT record or a viewport entity without a sun one: a floating viewport a copy of the model
// space's "*Active" record's sun, the others a new one. Nothing outside a database, while undoing, while
// loading or while a save converts. Called when a layout is first shown and by the synchronisations and
// closes of views; those find no error in a missing sun class (the module that gives it is optional) and
// make no sun then. Each sun made is named through the host's warnings: a drawing never gains an object
// unnamed.
KA_EXPORT void kadbInitializeViewportSceneEnablerObjects(KaDbObject* pObject);
// The same from a synchronisation or close: nothing while no module gives the sun class, nor while the
// drawing's scene objects are held, nor for a VPORT record closed for the first time (being made).
KA_EXPORT void kadbSyncViewportSceneEnablerObjects(KaDbObject* pObject);
// A file module holds them while it finishes a load: closing the views it composes is no showing of them,
// and a plain conversion must not gain suns. Counted per drawing, on the calling thread.
KA_EXPORT void kadbHoldViewportSceneObjects(KaDbDatabase* pDb, bool hold);

#endif
