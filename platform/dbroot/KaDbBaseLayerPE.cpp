/*
 * Answers the name with auxiliary data through the plain form that derived extensions supply.
 */
#include "KaDbBaseLayerPE.h"

KaString KaDbBaseLayerPE::name(const KaRxObject* pLayer, const void* /*pAuxData*/) const
{
  return name(pLayer);
}
