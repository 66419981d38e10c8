#ifndef KA_DB_OBJECT_CONTEXT_P_E_H
#define KA_DB_OBJECT_CONTEXT_P_E_H

#include "KaDbObjectContextData.h"
#include "KaDbObjectContextInterface.h"

class KaDbObjectContextDataManager;

// The context bookkeeping of annotative object kinds on the object's context data manager; each kind
// supplies only how its data for a new context is made (createContextData). Objects without a manager
// answer the queries with nothing and refuse changes with 3.
class KA_EXPORT KaDbObjectContextPE : public KaDbObjectContextInterface
{
public:
  KA_DECLARE_MEMBERS(KaDbObjectContextPE);

  bool supportsCollection(const KaRxObject* pObject, const KaString& collectionName) const override;
  bool hasContext(const KaRxObject* pObject, const KaRxObject* pContext) const override;
  // Throw the result of addContextData / removeContextData when it is not 0.
  void addContext(KaRxObject* pObject, const KaRxObject* pContext) const override;
  void removeContext(KaRxObject* pObject, const KaRxObject* pContext) const override;

  // The first added context becomes the default; a context the object has already changes nothing.
  virtual KaResult addContextData(KaDbObject* pObject, const KaDbObjectContext* pContext) const;
  // 26 for a context the object lacks; removing the default hands the object the new default's values.
  virtual KaResult removeContextData(KaDbObject* pObject, const KaDbObjectContext* pContext) const;
  // 0 without a sub-manager or when the object lacks the context (nothing changed).
  virtual KaResult setDefaultContext(KaDbObject* pObject, const KaDbObjectContext* pContext) const;
  // The one marked default, else the first one.
  virtual KaDbObjectContextDataPtr getDefaultContextData(const KaDbObject* pObject, const KaString& collectionName) const;
  virtual KaDbObjectContextDataPtr getContextData(const KaDbObject* pObject, const KaDbObjectContext* pContext) const;
  // The object's data for a new context, starting from the values of the context it has (pFrom).
  virtual KaDbObjectContextDataPtr createContextData(const KaDbObject* pObject, const KaDbObjectContext* pContext,
                                                     const KaDbObjectContext* pFrom) const = 0;
  // The object takes its values for the current scale, then every data of the collection goes.
  virtual void removeAllContexts(KaDbObject* pObject, const KaString& collectionName) const;
  // Brings an older save's form back: the per-scale layer undone, the object annotative again with the
  // values of its default data.
  virtual void compose(KaDbObject* pObject) const;
  virtual bool isValidContextData(const KaDbObject* pObject, const KaDbObjectContextData* pData) const;

  // The extension of the object's class when it is a full one; else null.
  static KaDbObjectContextPE* of(const KaRxObject* pObject);
  // The object's manager (entities keep one; null for the others and for entities without one).
  static KaDbObjectContextDataManager* managerOf(const KaRxObject* pObject);
};

#endif
