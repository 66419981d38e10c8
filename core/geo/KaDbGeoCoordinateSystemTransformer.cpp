/*
 * Sends point conversions, and the making of transformers, to the extension found through desc().
 * Source and target systems are given as text on each call, so nothing is remembered here between
 * calls.
 */
#include "KaDbGeoCoordinateSystemTransformer.h"
#include "KaDbGeoCoordinateSystemTransformerPE.h"
#include "KaDbGeoForward.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbGeoCoordinateSystemTransformer, KaRxObject, KA_RX_NO_CONSTRUCTOR);

// Needs no transformer object: the two texts travel with the point.
KaResult KaDbGeoCoordinateSystemTransformer::transformPoint(const KaString& source, const KaString& target,
                                                            const KaGePoint3d& in, KaGePoint3d& out)
{
  return kadbGeoForward<KaDbGeoCoordinateSystemTransformerPE>(
      desc(), [&](KaDbGeoCoordinateSystemTransformerPE* pPE) { return pPE->transformPoint(source, target, in, out); });
}

// Passes the whole array in one forwarded call; the output array is not sized or cleared here.
KaResult KaDbGeoCoordinateSystemTransformer::transformPoints(const KaString& source, const KaString& target,
                                                             const KaArray<KaGePoint3d>& in, KaArray<KaGePoint3d>& out)
{
  return kadbGeoForward<KaDbGeoCoordinateSystemTransformerPE>(
      desc(), [&](KaDbGeoCoordinateSystemTransformerPE* pPE) { return pPE->transformPoints(source, target, in, out); });
}

// Gives the caller an object for one source and target pair.
KaResult KaDbGeoCoordinateSystemTransformer::create(const KaString& source, const KaString& target,
                                                    KaSmartPtr<KaDbGeoCoordinateSystemTransformer>& pTransformer)
{
  return kadbGeoForward<KaDbGeoCoordinateSystemTransformerPE>(
      desc(), [&](KaDbGeoCoordinateSystemTransformerPE* pPE) { return pPE->create(source, target, pTransformer); });
}
