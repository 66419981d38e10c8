#ifndef KA_GI_FILTERED_CONTEXT_FOR_DB_DATABASE_H
#define KA_GI_FILTERED_CONTEXT_FOR_DB_DATABASE_H

#include "KaGiContextForDbDatabase.h"
#include "KaSelectionSet.h"

// The drawing context of an export of a selection: the space block records open as drawables that
// draw only the set's members.
class KA_EXPORT KaGiFilteredContextForDbDatabase : public KaGiContextForDbDatabase
{
public:
  static KaSmartPtr<KaGiFilteredContextForDbDatabase> createObject(KaSelectionSet* pSet, bool modelSpaceUnfiltered);

  KaGiFilteredContextForDbDatabase(KaSelectionSet* pSet, bool modelSpaceUnfiltered)
      : m_pSet(pSet), m_modelSpaceUnfiltered(modelSpaceUnfiltered)
  {
  }

  KaRxObjectPtr openDrawable(KaDbStub* pId) override;
  KaSelectionSet* getSelectionSet() const { return m_pSet.get(); }

private:
  KaSmartPtr<KaSelectionSet> m_pSet;
  bool m_modelSpaceUnfiltered;
  // One wrapper for both spaces, made on the first open of either.
  KaRxObjectPtr m_pFiltering;
};

#endif
