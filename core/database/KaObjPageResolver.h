#ifndef KA_OBJ_PAGE_RESOLVER_H
#define KA_OBJ_PAGE_RESOLVER_H

#include "KaRxObject.h"

class KaDbPager;

// Stands in a paged-out stub for its object: asked for the database-object class (or one derived from
// it) it reads the object back from its page and answers it.
class KA_EXPORT KaObjPageResolver : public KaRxObject
{
public:
  // The pager is not counted: it outlives every resolver that can still be asked for its object.
  KaObjPageResolver(KaDbPager* pPager, KaInt64 pageKey) : m_pPager(pPager), m_pageKey(pageKey) {}

  KaRxObject* queryX(const KaRxClass* pClass) const override;
  // Whether the page holds references of transient reactors.
  virtual bool hasReactors() const { return false; }

  KaDbPager* pager() const { return m_pPager; }
  // Called when the pager ends: the page is gone, and asking for the object fails cleanly.
  void abandon() { m_pPager = nullptr; }
  KaInt64 pageKey() const { return m_pageKey; }

private:
  KaDbPager* m_pPager;
  KaInt64 m_pageKey;
};

#endif
