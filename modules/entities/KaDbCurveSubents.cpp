/*
 * Turns the curve vertex a subentity path names into a point entity of its own carrying the
 * curve's properties.
 */
#include "KaDbCurveSubents.h"

#include "KaDbPoint.h"

KaSmartPtr<KaDbEntity> kaCurveVertexPoint(const KaDbEntity* pEntity, const KaDbCurveParts& parts,
                                          const KaDbFullSubentPath& path)
{
  if (!kaCurveHasPart(parts, path, KaDb::kVertexSubentType))
    return KaSmartPtr<KaDbEntity>();
  KaDbPointPtr pPoint = KaDbPoint::createObject();
  pPoint->setPropertiesFrom(pEntity, false);
  // Path indices count from 1, vertexAt from 0.
  pPoint->setPosition(parts.vertexAt(int(path.subentId().index()) - 1));
  return KaSmartPtr<KaDbEntity>(pPoint.get());
}
