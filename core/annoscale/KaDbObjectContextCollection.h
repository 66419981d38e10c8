/*
 * Sets out the interface of a context collection, with the storage left to derived classes.
 * Contexts are looked up and removed by name, but added, locked and made current by object.
 */
#ifndef KA_DB_OBJECT_CONTEXT_COLLECTION_H
#define KA_DB_OBJECT_CONTEXT_COLLECTION_H

#include "KaDbObjectContextCollectionIterator.h"

class KaDbObject;

// The contexts of one kind a database knows, by name, with a current one.
class KA_EXPORT KaDbObjectContextCollection : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbObjectContextCollection);

  virtual KaString name() const = 0;
  // Asked with an object, while setCurrentContext takes none.
  virtual KaDbObjectContextPtr currentContext(const KaDbObject* pObject) const = 0;
  virtual KaResult setCurrentContext(const KaDbObjectContext* pContext) = 0;
  virtual KaResult addContext(const KaDbObjectContext* pContext) = 0;
  virtual KaResult removeContext(const KaString& name) = 0;
  virtual KaResult lockContext(const KaDbObjectContext* pContext) = 0;
  virtual KaResult unlockContext() = 0;
  virtual bool locked() const = 0;
  virtual KaDbObjectContextPtr getContext(const KaString& name) const = 0;
  virtual bool hasContext(const KaString& name) const = 0;
  virtual KaSmartPtr<KaDbObjectContextCollectionIterator> newIterator() const = 0;
};

#endif
