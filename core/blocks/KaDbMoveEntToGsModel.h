#ifndef KA_DB_MOVE_ENT_TO_GS_MODEL_H
#define KA_DB_MOVE_ENT_TO_GS_MODEL_H

#include "KaRootExport.h"

class KaDbEntity;
class KaDbObject;
class KaGsModel;

// Moves the graphics of an entity that changed blocks: the model that drew it under the block it left (that
// block's graphics cache's, else the entity's own) is told it left; pModel (or, when null, that same model)
// is told it was added under the block it joined.
KA_EXPORT void kadbMoveEntToGsModel(KaDbEntity* pEntity, const KaDbObject* pPrevious, const KaDbObject* pNext,
                                    KaGsModel* pModel);

#endif
