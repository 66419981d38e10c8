#ifndef KA_DB_OBJECT_REACTOR_H
#define KA_DB_OBJECT_REACTOR_H

#include "KaDbObjectId.h"
#include "KaRxMembers.h"

class KaDbObject;

// A transient listener of one object's life; every notification does nothing by default.
class KA_EXPORT KaDbObjectReactor : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbObjectReactor);

  virtual void cancelled(const KaDbObject* pObject) {}
  virtual void copied(const KaDbObject* pObject, const KaDbObject* pNewObject) {}
  virtual void erased(const KaDbObject* pObject, bool erasing) {}
  virtual void goodbye(const KaDbObject* pObject) {}
  virtual void openedForModify(const KaDbObject* pObject) {}
  virtual void modified(const KaDbObject* pObject) {}
  virtual void modifiedGraphics(const KaDbObject* pObject) {}
  virtual void subObjModified(const KaDbObject* pObject, const KaDbObject* pSubObject) {}
  virtual void modifyUndone(const KaDbObject* pObject) {}
  virtual void modifiedXData(const KaDbObject* pObject) {}
  virtual void unappended(const KaDbObject* pObject) {}
  virtual void reappended(const KaDbObject* pObject) {}
  virtual void objectClosed(const KaDbObjectId& objectId) {}

  // The first transient reactor of the object whose class is exactly the given one.
  static KaDbObjectReactor* findReactor(const KaDbObject* pObject, const KaRxClass* pClass);
};

#endif
