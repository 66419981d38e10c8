/*
 * Keeps a layer group as a filter whose implementation object holds a list of layer ids; the
 * public class only forwards to it, and reading and writing use the same item code for the ids.
 */
#include "KaLyLayerGroup.h"

#include "KaDbDxfFiler.h"
#include "KaDbLayerTableRecord.h"
#include "KaLyGroupFilterImpl.h"
#include "KaLySystemInternals.h"
#include "KaRxObjectImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaLyLayerGroup, KaLyLayerFilter,
                           return KaRxObjectPtr(KaRxObjectImpl<KaLyLayerGroup>::createObject().get()););

bool KaLyGroupFilterImpl::filter(const KaDbLayerTableRecord* pLayer) const
{
  // A listed layer is still refused when the parent filter does not pass it.
  return parentPasses(pLayer) && m_layerIds.contains(pLayer->objectId());
}

KaResult KaLyGroupFilterImpl::readFrom(KaLyLayerFilter* pThis, KaDbDxfFiler* pFiler)
{
  readItems(pThis, pFiler, [&](int code) {
    if (code == 330)
      m_layerIds.append(pFiler->rdObjectId());
  });
  return eOk;
}

void KaLyGroupFilterImpl::writeTo(KaDbDxfFiler* pFiler) const
{
  pFiler->wrInt32(90, 1);
  pFiler->wrString(300, name());
  // Ids keep their order and repeats, as readFrom appends each one it meets.
  for (const KaDbObjectId& id : m_layerIds)
    pFiler->wrObjectId(330, id);
}

KaLyLayerGroup::KaLyLayerGroup() : KaLyLayerFilter(static_cast<KaLySystemInternals*>(nullptr))
{
  KaLySystemInternals::setImpl(this, new KaLyGroupFilterImpl);
}

namespace
{
KaLyGroupFilterImpl* groupImpl(const KaLyLayerGroup* pGroup)
{
  // The unchecked cast holds because the constructor installs a KaLyGroupFilterImpl.
  return static_cast<KaLyGroupFilterImpl*>(KaLySystemInternals::getImpl(pGroup));
}
} // namespace

void KaLyLayerGroup::addLayerId(const KaDbObjectId& id) { groupImpl(this)->addLayerId(id); }
void KaLyLayerGroup::removeLayerId(const KaDbObjectId& id) { groupImpl(this)->removeLayerId(id); }
const KaArray<KaDbObjectId>& KaLyLayerGroup::layerIds() const { return groupImpl(this)->layerIds(); }
