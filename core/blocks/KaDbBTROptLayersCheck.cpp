/*
 * Tells whether an entity counts by the layer it is on: a layer's skip bits are worked out at its
 * first entity and kept in a map, while the last layer's result is held apart so that runs of
 * entities on one layer need no lookup.
 */
#include "KaDbBTROptLayersCheck.h"
#include "KaDbEntity.h"
#include "KaDbLayerTableRecord.h"

bool KaDbBTROptLayersCheck::check(const KaDbEntity* pEntity)
{
  if (!pEntity)
    return false;
  if (!needCheck())
    return true;
  const KaDbObjectId layer = pEntity->layerId();
  if (!m_hasLast || layer != m_lastLayer)
  {
    auto at = m_results.find(layer);
    if (at == m_results.end())
    {
      // A layer that does not open leaves 0 here, so its entities count.
      unsigned bits = 0;
      KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::cast(layer.openObject(KaDb::kForRead).get());
      if (!pLayer.isNull())
      {
        if ((m_options & kSkipFrozen) && pLayer->isFrozen())
          bits |= kSkipFrozen;
        if ((m_options & kSkipOff) && pLayer->isOff())
          bits |= kSkipOff;
      }
      at = m_results.emplace(layer, bits).first;
    }
    m_lastLayer = layer;
    m_lastResult = at->second;
    m_hasLast = true;
  }
  return m_lastResult == 0;
}

bool KaDbBTROptLayersCheck::check(const KaDbObject* pObject)
{
  if (!needCheck())
    return pObject != nullptr;
  KaDbEntityPtr pEntity = KaDbEntity::cast(pObject);
  return !pEntity.isNull() && check(pEntity.get());
}
