#ifndef KA_DB_STUB_EXT_H
#define KA_DB_STUB_EXT_H

#include "KaDbStub.h"

class KaDbObject;

// The stub the default factory makes: binds objects to their ids and takes them off again.
class KA_EXPORT KaDbStubExt : public KaDbStub
{
public:
  using KaDbStub::KaDbStub;

  // The stub takes the object, clears the erased marks and becomes the object's id.
  void bindObject(KaDbObject* pObject);
  // The same for an object whose reference the caller hands over: the stub counts none of its own.
  void adoptObject(KaDbObject* pObject);
  // Takes the object off the stub when someone else still holds it.
  void detachObject();
  // Marks the stub gone for good and detaches the object.
  void erasePermanently();

  KaDbObjectId ownerId() const { return KaDbObjectId(m_pOwner); }
  void setOwnerId(const KaDbObjectId& id) { m_pOwner = static_cast<KaDbStub*>(id); }

private:
  bool canDetach() const;
};

#endif
