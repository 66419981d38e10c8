#ifndef KA_LAYOUT_VP_ITER_H
#define KA_LAYOUT_VP_ITER_H

#include "KaDbLayout.h"
#include "KaDbObjectIterator.h"

#include <vector>

// The walk over one of a layout's viewport lists. It keeps the layout, and so the list, alive and walks
// the list itself, not a copy: a list rebuilt under the walk is walked as it now stands.
class KA_EXPORT LayoutVpIter : public KaDbObjectIterator
{
public:
  static KaDbObjectIteratorPtr newIterator(const KaDbLayout* pLayout, const std::vector<KaDbObjectId>* pList,
                                           bool atBeginning, bool skipErased);
  LayoutVpIter(const KaDbLayout* pLayout, const std::vector<KaDbObjectId>* pList);

  void start(bool atBeginning = true, bool skipErased = true) override;
  void start(const KaDbObjectId& id, bool forward, bool skipErased);
  bool done() const override;
  // KaError eInvalidIndex at the end.
  KaDbObjectId objectId() const override;
  // Null when the id does not open; KaError 63 for an object that is no entity.
  KaDbObjectPtr entity(KaDb::OpenMode mode = KaDb::kForRead, bool openErasedEntity = false) override;
  void step(bool forward = true, bool skipErased = true) override;
  // The first place of the id; the position stays when the list lacks it.
  bool seek(const KaDbObjectId& id) override;
  bool seek(const KaDbObject* pEntity) override;

private:
  KaDbLayoutPtr m_pLayout;
  const std::vector<KaDbObjectId>* m_pList;
  KaUInt32 m_at = 0;
};

#endif
