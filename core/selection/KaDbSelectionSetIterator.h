#ifndef KA_DB_SELECTION_SET_ITERATOR_H
#define KA_DB_SELECTION_SET_ITERATOR_H

#include "KaDbFullSubentPath.h"
#include "KaDbObjectId.h"
#include "KaDbSelectionMethod.h"
#include "KaRxMembers.h"
#include "KaSelectionSetIterator.h"

// A walk over a set's objects in the order they first entered. The set must not change meanwhile.
class KA_EXPORT KaDbSelectionSetIterator : public KaSelectionSetIterator
{
public:
  KA_DECLARE_MEMBERS(KaDbSelectionSetIterator);

  virtual KaDbSelectionMethodPtr method() const = 0;
  virtual bool done() const = 0;
  // False when done already or now.
  virtual bool next() = 0;
  virtual int subentCount() const = 0;
  virtual bool getSubentity(int index, KaDbFullSubentPath& path) const = 0;
  virtual KaDbObjectId objectId() const = 0;
};

using KaDbSelectionSetIteratorPtr = KaSmartPtr<KaDbSelectionSetIterator>;

#endif
