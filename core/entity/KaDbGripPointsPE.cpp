/*
 * Finds the extension attached to an entity's class and answers for the operations an application
 * left out. A caller gets the extension from of() and then calls the operation it needs on it. The
 * defaults refuse, except the snap query with an insertion matrix, which goes back to the entity.
 */
#include "KaDbGripPointsPE.h"

#include "KaViVezaClassTable.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbGripPointsPE, KaRxObject, KA_RX_NO_CONSTRUCTOR);

KaResult KaDbGripPointsPE::getGripPoints(const KaDbEntity*, KaArray<KaGePoint3d>&)
{
  // The result code is what tells "not offered" from "no grips", since the array keeps whatever it
  // held before.
  return eNotImplementedYet;
}

KaResult KaDbGripPointsPE::moveGripPointsAt(KaDbEntity*, const KaArray<int>&, const KaGeVector3d&)
{
  return eNotImplementedYet;
}

KaResult KaDbGripPointsPE::getGripPoints(const KaDbEntity*, KaDbGripDataPtrArray&, double, int, const KaGeVector3d&,
                                         int)
{
  return eNotImplementedYet;
}

KaResult KaDbGripPointsPE::moveGripPointsAt(KaDbEntity*, const KaDbVoidPtrArray&, const KaGeVector3d&, int)
{
  // The form with indices is not tried instead, so an application that hands out grip data has to
  // override this too.
  return eNotImplementedYet;
}

KaResult KaDbGripPointsPE::getStretchPoints(const KaDbEntity*, KaArray<KaGePoint3d>&)
{
  return eNotImplementedYet;
}

KaResult KaDbGripPointsPE::moveStretchPointsAt(KaDbEntity*, const KaArray<int>&, const KaGeVector3d&)
{
  return eNotImplementedYet;
}

KaResult KaDbGripPointsPE::getOsnapPoints(const KaDbEntity*, KaDb::OsnapMode, std::intptr_t, const KaGePoint3d&,
                                          const KaGePoint3d&, const KaGeMatrix3d&, KaArray<KaGePoint3d>&)
{
  return eNotImplementedYet;
}

KaResult KaDbGripPointsPE::getOsnapPoints(const KaDbEntity* pEntity, KaDb::OsnapMode mode,
                                          std::intptr_t gsSelectionMark, const KaGePoint3d& pickPoint,
                                          const KaGePoint3d& lastPoint, const KaGeMatrix3d& viewXform,
                                          KaArray<KaGePoint3d>& snapPoints, const KaGeMatrix3d&)
{
  // The insertion matrix is dropped here. The entity's query may lead back to the form above, so
  // an override of that form which calls this one could go round without end.
  return pEntity->getOsnapPoints(mode, gsSelectionMark, pickPoint, lastPoint, viewXform, snapPoints);
}

KaResult KaDbGripPointsPE::getGripPointsAtSubentPath(const KaDbEntity*, const KaDbFullSubentPath&,
                                                     KaDbGripDataPtrArray&, double, int, const KaGeVector3d&, int)
{
  // There is no falling back to the grips of the whole entity.
  return eNotImplementedYet;
}

KaResult KaDbGripPointsPE::moveGripPointsAtSubentPaths(KaDbEntity*, const KaArray<KaDbFullSubentPath>&,
                                                       const KaDbVoidPtrArray&, const KaGeVector3d&, int)
{
  return eNotImplementedYet;
}

KaDbGripPointsPE* KaDbGripPointsPE::of(const KaDbEntity* pEntity)
{
  // The result is borrowed, so a caller must not use it after the extension is detached from the
  // class.
  if (!pEntity || !desc() || !pEntity->isA())
    return nullptr;
  // The class keeps its extension alive while attached.
  return dynamic_cast<KaDbGripPointsPE*>(pEntity->isA()->getX(desc()).get());
}
