/*
 * Gives the shared context data record what is particular to the jogged radial dimension: its
 * point count, names and points.
 */
#ifndef KA_DB_RADIAL_DIMENSION_LARGE_OBJECT_CONTEXT_DATA_IMPL_H
#define KA_DB_RADIAL_DIMENSION_LARGE_OBJECT_CONTEXT_DATA_IMPL_H

#include "KaDbDimensionObjectContextDataImpl.h"

// The jogged radial dimension's points at one annotation scale.
class KaDbRadialDimensionLargeObjectContextDataImpl : public KaDbDimensionObjectContextDataImpl
{
public:
  // The 3 matches the chord point, override centre and jog point that pointsOf returns.
  KaDbRadialDimensionLargeObjectContextDataImpl() : KaDbDimensionObjectContextDataImpl(3) {}

  const wchar_t* dxfName() const override { return L"ACDB_RADIMLGOBJECTCONTEXTDATA_CLASS"; }
  const wchar_t* kindMarker() const override { return L"AcDbRadialDimensionLargeObjectContextData"; }
  std::vector<KaGePoint3d*> pointsOf(KaDbDimension* pDimension) const override;
};

#endif
