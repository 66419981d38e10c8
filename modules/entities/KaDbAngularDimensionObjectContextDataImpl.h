/*
 * Supplies the filing names of the angular context data and declares the lookup of its point.
 */
#ifndef KA_DB_ANGULAR_DIMENSION_OBJECT_CONTEXT_DATA_IMPL_H
#define KA_DB_ANGULAR_DIMENSION_OBJECT_CONTEXT_DATA_IMPL_H

#include "KaDbDimensionObjectContextDataImpl.h"

// The angular and arc-length dimension's points at one annotation scale.
class KaDbAngularDimensionObjectContextDataImpl : public KaDbDimensionObjectContextDataImpl
{
public:
  // One point, as in each of the three lists pointsOf can return; a kind with more points would
  // need both changed.
  KaDbAngularDimensionObjectContextDataImpl() : KaDbDimensionObjectContextDataImpl(1) {}

  const wchar_t* dxfName() const override { return L"ACDB_ANGDIMOBJECTCONTEXTDATA_CLASS"; }
  const wchar_t* kindMarker() const override { return L"AcDbAngularDimensionObjectContextData"; }
  std::vector<KaGePoint3d*> pointsOf(KaDbDimension* pDimension) const override;
};

#endif
