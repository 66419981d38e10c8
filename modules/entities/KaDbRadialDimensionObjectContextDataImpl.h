/*
 * Gives the shared context data record the point count, names and point of a radial dimension.
 */
#ifndef KA_DB_RADIAL_DIMENSION_OBJECT_CONTEXT_DATA_IMPL_H
#define KA_DB_RADIAL_DIMENSION_OBJECT_CONTEXT_DATA_IMPL_H

#include "KaDbDimensionObjectContextDataImpl.h"

// The radial dimension's points at one annotation scale.
class KaDbRadialDimensionObjectContextDataImpl : public KaDbDimensionObjectContextDataImpl
{
public:
  // The 1 matches the single chord point that pointsOf returns.
  KaDbRadialDimensionObjectContextDataImpl() : KaDbDimensionObjectContextDataImpl(1) {}

  const wchar_t* dxfName() const override { return L"ACDB_RADIMOBJECTCONTEXTDATA_CLASS"; }
  const wchar_t* kindMarker() const override { return L"AcDbRadialDimensionObjectContextData"; }
  std::vector<KaGePoint3d*> pointsOf(KaDbDimension* pDimension) const override;
};

#endif
