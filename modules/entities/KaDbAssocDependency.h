#ifndef KA_DB_ASSOC_DEPENDENCY_H
#define KA_DB_ASSOC_DEPENDENCY_H

#include "KaDbObject.h"

// A dependency of an association action on an object of the drawing: whether the action reads or writes
// it, its order among the dependencies on that object (a chain through the previous and next ones) and
// the body that tells what of the object counts. DWG 2013 and later and DXF 2013 and later hold it;
// older targets get a proxy.
class KaDbAssocDependency : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbAssocDependency);

  KaDbAssocDependency();

  KaInt32 status() const;
  bool isReadDependency() const;
  bool isWriteDependency() const;
  KaInt32 order() const;
  KaDbObjectId dependentOnObject() const;
  KaDbObjectId previousDependencyOnObject() const;
  KaDbObjectId nextDependencyOnObject() const;
  KaDbObjectId dependencyBody() const;

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;

protected:
  explicit KaDbAssocDependency(KaDbObjectImpl* pImpl);
};

using KaDbAssocDependencyPtr = KaSmartPtr<KaDbAssocDependency>;

#endif
