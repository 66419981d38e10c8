#ifndef KA_OBJ_LOAD_RESOLVER_H
#define KA_OBJ_LOAD_RESOLVER_H

#include "KaDbObjectId.h"
#include "KaRxObject.h"

class KaDbFilingContext;
class KaDbObject;
class KaDbStub;

// Stands in a stub for an object still in the open drawing file: the first time anything asks the stub
// for the object, the database's filer controller reads it by the load key the file module gave.
//
// What the controller's loadObject must do: read the object and bind it to its id. An object it gives
// back unbound is bound here to this resolver's stub; either way the stub then holds the object and is
// no longer marked as on disk.
class KA_EXPORT KaObjLoadResolver : public KaRxObject
{
public:
  KaObjLoadResolver(const KaDbObjectId& id, KaUInt32 loadKey) : m_id(id), m_loadKey(loadKey) {}

  // Asked for the database-object class (or one derived from it): the object, loaded through the
  // controller, closed, with the reference the controller gave; null when the database holds no
  // controller, or when the object is of another class than asked. Any other class is answered as by
  // every run-time object, and nothing is loaded. A load that fails puts this resolver back into the
  // stub, so that nothing is lost and the object can be asked for again.
  KaRxObject* queryX(const KaRxClass* pClass) const override;

  const KaDbObjectId& objectId() const { return m_id; }
  KaUInt32 loadKey() const { return m_loadKey; }

  // The filer controller the object's database holds while its file is open, or null.
  static KaDbFilingContext* controllerOf(const KaDbObjectId& id);

protected:
  // What a loaded object gets back from the resolver once it is closed; nothing here.
  virtual void restoreLoaded(KaDbObject* pObject) const;

  static bool isObjectClass(const KaRxClass* pClass);
  // Closes the loaded object, binds it when the controller left the stub empty, clears the on-disk
  // mark. With atomic, every change of the stub's flag word is an atomic masked update.
  void settleLoaded(KaDbObject* pObject, bool atomic) const;
  // After a failed load: the stub gets this resolver back unless something else took its place.
  void putBack(KaDbStub* pStub) const;

private:
  KaDbObjectId m_id;
  KaUInt32 m_loadKey;
};

#endif
