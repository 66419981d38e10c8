/*
 * Keeps the ids of a source and a target system and converts points between them. A single point
 * goes to the static transform; a list goes to the extension's transformPoints, which calls that
 * same transform for each point. So transform must not call back into the extension.
 */
#include "KaGeoDataTransformer.h"
#include "KaGeoCs.h"
#include "KaGeoDataTransformerPE.h"
#include "KaStaticRxObject.h"

KaResult KaGeoDataTransformer::getSourceCoordinateSystemId(KaString& id) const
{
  id = m_source;
  return eOk;
}

KaResult KaGeoDataTransformer::getTargetCoordinateSystemId(KaString& id) const
{
  id = m_target;
  return eOk;
}

KaResult KaGeoDataTransformer::transform(const KaString& source, const KaString& target, const KaGePoint3d& in,
                                         KaGePoint3d& out)
{
  // With the result in locals, in and out may be the same point.
  double x = 0.0, y = 0.0;
  if (!KaGeoCs::transform(source, target, in.x, in.y, x, y))
    return eInvalidInput;
  out = KaGePoint3d(x, y, in.z);
  return eOk;
}

KaResult KaGeoDataTransformer::transformPoint(const KaGePoint3d& in, KaGePoint3d& out) const
{
  return transform(m_source, m_target, in, out);
}

KaResult KaGeoDataTransformer::transformPoints(const KaArray<KaGePoint3d>& in, KaArray<KaGePoint3d>& out) const
{
  // A local extension object serves here, so lists convert whether or not the module's own one is
  // attached.
  const KaStaticRxObject<KaGeoDataTransformerPE> pe;
  return pe.transformPoints(m_source, m_target, in, out);
}
