/*
 * Hands the static calls of the compound system class to the extension found through desc(), with
 * each lambda naming the method to run.
 */
#include "KaDbGeoCompoundCoordinateSystem.h"
#include "KaDbGeoCompoundCoordinateSystemPE.h"
#include "KaDbGeoForward.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbGeoCompoundCoordinateSystem, KaRxObject, KA_RX_NO_CONSTRUCTOR);

KaResult KaDbGeoCompoundCoordinateSystem::create(const KaString& text,
                                                 KaSmartPtr<KaDbGeoCompoundCoordinateSystem>& pSystem)
{
  return kadbGeoForward<KaDbGeoCompoundCoordinateSystemPE>(
      desc(), [&](KaDbGeoCompoundCoordinateSystemPE* pPE) { return pPE->create(text, pSystem); });
}

// There is no out argument, so the returned result is the whole answer.
KaResult KaDbGeoCompoundCoordinateSystem::verify(const KaString& horizontal, const KaString& vertical)
{
  return kadbGeoForward<KaDbGeoCompoundCoordinateSystemPE>(
      desc(), [&](KaDbGeoCompoundCoordinateSystemPE* pPE) { return pPE->verify(horizontal, vertical); });
}
