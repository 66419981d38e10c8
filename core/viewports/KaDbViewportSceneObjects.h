#ifndef KA_DB_VIEWPORT_SCENE_OBJECTS_H
#define KA_DB_VIEWPORT_SCENE_OBJECTS_H

#include "KaDbObject.h"

// The scene objects of a view: its sun, of the run-time class "AcDbSun" (the entity module's).

// The object when it is a sun, else null.
KA_EXPORT KaDbObject* kadbSunCastByClassName(KaDbObject* pObject);
// A new sun; result 3 ("AcDbSun class was not found") while no module gives the class.
KA_EXPORT KaDbObjectPtr kadbSunSafeCreateByClassName();
// Gives a VPORT record or a viewport entity without a sun one: a floating viewport a copy of the model
// space's "*Active" record's sun, the others a new one. Nothing outside a database, while undoing, while
// loading or while a save converts. Called when a layout is first shown; the closes and synchronisations
// of views do not make suns, which would add objects to a drawing every audit or conversion touches.
KA_EXPORT void kadbInitializeViewportSceneEnablerObjects(KaDbObject* pObject);

#endif
