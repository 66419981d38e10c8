/*
 * Converts points between two systems given by text, and makes transformer objects that remember
 * such a pair. The arithmetic is left to KaGeoDataTransformer::transform, so both ways give the
 * same results.
 */
#include "KaGeoDataTransformerPE.h"
#include "KaGeoCs.h"
#include "KaGeoDataTransformer.h"
#include "KaRxObjectImpl.h"

KaResult KaGeoDataTransformerPE::transformPoint(const KaString& source, const KaString& target, const KaGePoint3d& in,
                                                KaGePoint3d& out) const
{
  return KaGeoDataTransformer::transform(source, target, in, out);
}

KaResult KaGeoDataTransformerPE::transformPoints(const KaString& source, const KaString& target,
                                                 const KaArray<KaGePoint3d>& in, KaArray<KaGePoint3d>& out) const
{
  // All or nothing: the first point that fails ends the loop and out keeps its old contents. The
  // local array also allows in and out to be the same.
  KaArray<KaGePoint3d> result;
  for (const KaGePoint3d& p : in)
  {
    KaGePoint3d q;
    if (const KaResult res = KaGeoDataTransformer::transform(source, target, p, q); res != eOk)
      return res;
    result.append(q);
  }
  out = result;
  return eOk;
}

KaResult KaGeoDataTransformerPE::create(const KaString& source, const KaString& target,
                                        KaSmartPtr<KaDbGeoCoordinateSystemTransformer>& pTransformer) const
{
  // Looked up only to refuse an unknown system early; the transformer is given the texts, not the
  // systems found.
  if (!KaGeoCs::find(source) || !KaGeoCs::find(target))
    return eInvalidInput;
  pTransformer =
      KaRxObjectImpl<KaGeoDataTransformer, KaDbGeoCoordinateSystemTransformer>::createObject(source, target);
  return eOk;
}
