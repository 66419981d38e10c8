#ifndef KA_DB_PROXY_ENTITY_DATA_H
#define KA_DB_PROXY_ENTITY_DATA_H

#include "KaDbObject.h"
#include "KaGeMatrix3d.h"

class KaDbEntity;

// What a proxy left with an entity of a custom class in its extension dictionary ("ACAD_PROXY_DATA"):
// the transform the entity missed while only its proxy was there. The class is no class of this
// library: a module that registers the run-time class "AcDbProxyEntityData" derives its objects from this
// one.
class KA_EXPORT KaDbProxyEntityData : public KaDbObject
{
public:
  virtual KaGeMatrix3d transformation() const = 0;

protected:
  KaDbProxyEntityData() = default;
  explicit KaDbProxyEntityData(KaDbObjectImpl* pImpl) : KaDbObject(pImpl) {}
};

// After a load: an entity (no proxy) whose extension dictionary holds such data is moved by its transform
// and the data erased; the extension dictionary is then let go (erased when left empty). Data of another
// class, or a drawing without the class registered, moves nothing.
KA_EXPORT void KaDbProxyEntityData_applyTo(KaDbEntity* pEntity);

#endif
