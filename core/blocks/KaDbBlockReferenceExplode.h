#ifndef KA_DB_BLOCK_REFERENCE_EXPLODE_H
#define KA_DB_BLOCK_REFERENCE_EXPLODE_H

#include "KaDbEntity.h"
#include "KaGeMatrix3d.h"
#include "KaGeVector3d.h"

class KaDbBlockReference;
class KaDbBlockTableRecord;
class KaDbIdMapping;

// The matrix that places a block's entities for a reference: the block's origin to the position,
// scaled, turned about the normal and set in the plane of the normal.
KA_EXPORT KaGeMatrix3d kadbExplodeTransform(const KaDbBlockReference* pReference);

// Moves the entities (database-resident, their owner dropped) into the target block, transformed by the
// matrix: in place, as transformed copies, as their exploded pieces, or, when none of these can take the
// matrix, untransformed into a new "*E" block inserted once with the matrix. Ids of what was appended
// go after what pOutIds held; a mapping has its values moved on to the copies. True when at least one
// entity went straight into the target.
KA_EXPORT bool kadbTransformThenAppendEntities(const KaDbObjectIdArray& ids, KaDbBlockTableRecord* pTarget,
                                               const KaGeMatrix3d& xform, KaDbObjectIdArray* pOutIds,
                                               KaDbIdMapping* pMapping, const KaGeVector3d* pNormal);

// The entity itself, transformed in place when the matrix keeps shapes (or the entity is an insert), else a
// transformed copy; null with the failing result otherwise.
KA_EXPORT KaResult kadbTransformViaCopy(KaDbEntity* pEntity, const KaGeMatrix3d& xform, KaDbEntityPtr& pOut);
// The entity's exploded pieces, each transformed; false (and no pieces) when any cannot be.
KA_EXPORT bool kadbTransformViaExplode(const KaDbEntity* pEntity, const KaGeMatrix3d& xform, KaDbEntityPtrArray& pieces);

#endif
