#ifndef KA_DB_ASSOC_GEOM_DEPENDENCY_H
#define KA_DB_ASSOC_GEOM_DEPENDENCY_H

#include "KaDbAssocDependency.h"

// A dependency on a piece of an entity's geometry (an edge, a vertex): the persistent id of that piece,
// named by the class of the id and its fields. Only the ids whose form drawings have shown are read.
class KaDbAssocGeomDependency : public KaDbAssocDependency
{
public:
  KA_DECLARE_MEMBERS(KaDbAssocGeomDependency);

  KaDbAssocGeomDependency();

  bool isEnabled() const;
  // The class of the piece's persistent id, e.g. "AcDbAssocSimplePersSubentId".
  KaString subentIdClass() const;
  // The id's three fields as filed (for the known classes: a version, then the piece's index and type in
  // the order the class files them).
  KaInt32 subentIdField(int i) const;

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbAssocGeomDependencyPtr = KaSmartPtr<KaDbAssocGeomDependency>;

#endif
