/*
 * Holds what the read and write steps of a geometry dependency fill and file, reached from the
 * public object through getImpl.
 */
#ifndef KA_DB_ASSOC_GEOM_DEPENDENCY_IMPL_H
#define KA_DB_ASSOC_GEOM_DEPENDENCY_IMPL_H

#include "KaDbAssocDependencyImpl.h"

class KaDbAssocGeomDependency;

// The record of a geometry dependency, filed as KaDbClassDescription<KaDbAssocGeomDependency> says.
class KaDbAssocGeomDependencyImpl : public KaDbAssocDependencyImpl
{
public:
  static KaDbAssocGeomDependencyImpl* getImpl(const KaDbAssocGeomDependency* pObject);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;

  KaInt32 m_geomVersion = 0;
  bool m_enabled = true;
  KaString m_subentClass = L"AcDbAssocSimplePersSubentId";
  // Filed in index order; subentIdField answers 0 for an index outside 0 to 2.
  KaInt32 m_subent[3] = {0, 0, 0};
  bool m_dependentOnCompound = false;
};

#endif
