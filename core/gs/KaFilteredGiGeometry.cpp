/*
 * Draws only database objects found in the set; without a set no drawable passes, and skipping
 * returns true.
 */
#include "KaFilteredGiGeometry.h"

#include "KaDbObject.h"
#include "KaSelectionSet.h"

bool KaFilteredGiGeometry::draw(const KaGiDrawable* pDrawable)
{
  const KaDbObject* pObject = dynamic_cast<const KaDbObject*>(pDrawable);
  if (!pObject || !m_pSet || !m_pSet->isMember(pObject->objectId()))
    return true;
  return m_geometry.draw(pDrawable);
}
