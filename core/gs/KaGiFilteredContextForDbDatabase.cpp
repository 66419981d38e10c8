/*
 * Swaps a drawing's space block record for a filtering wrapper when the context opens it, so that
 * drawing covers the selection and not the whole space. The base class opens the object first. Ids
 * other than the database's model or paper space come back as opened, as does a drawable opened
 * while the context has no database.
 */
#include "KaGiFilteredContextForDbDatabase.h"

#include "KaDbDatabase.h"
#include "KaGiFilteringDrawable.h"
#include "KaRxObjectImpl.h"

KaSmartPtr<KaGiFilteredContextForDbDatabase> KaGiFilteredContextForDbDatabase::createObject(KaSelectionSet* pSet,
                                                                                           bool modelSpaceUnfiltered)
{
  return KaRxObjectImpl<KaGiFilteredContextForDbDatabase>::createObject(pSet, modelSpaceUnfiltered);
}

KaRxObjectPtr KaGiFilteredContextForDbDatabase::openDrawable(KaDbStub* pId)
{
  KaRxObjectPtr pDrawable = KaGiContextForDbDatabase::openDrawable(pId);
  KaDbDatabase* pDb = getDatabase();
  if (pDrawable.isNull() || !pDb)
    return pDrawable;
  const KaDbObjectId id(pId);
  const bool model = id == pDb->getModelSpaceId();
  if (!model && id != pDb->getPaperSpaceId())
    return pDrawable;
  if (model && m_modelSpaceUnfiltered)
    return pDrawable;
  if (m_pFiltering.isNull())
    m_pFiltering = KaRxObjectPtr(KaRxObjectImpl<KaGiFilteringDrawable>::createObject(
                                     static_cast<KaDbObject*>(pDrawable.get()), m_pSet.get())
                                     .get());
  return m_pFiltering;
}
