/*
 * Supplies the shared dimension context record with what is particular to the diametric kind:
 * names and point addresses.
 */
#ifndef KA_DB_DIAMETRIC_DIMENSION_OBJECT_CONTEXT_DATA_IMPL_H
#define KA_DB_DIAMETRIC_DIMENSION_OBJECT_CONTEXT_DATA_IMPL_H

#include "KaDbDimensionObjectContextDataImpl.h"

// The diametric dimension's points at one annotation scale.
class KaDbDiametricDimensionObjectContextDataImpl : public KaDbDimensionObjectContextDataImpl
{
public:
  // The 2 must agree with the number of addresses pointsOf returns, chord point and definition
  // point.
  KaDbDiametricDimensionObjectContextDataImpl() : KaDbDimensionObjectContextDataImpl(2) {}

  const wchar_t* dxfName() const override { return L"ACDB_DMDIMOBJECTCONTEXTDATA_CLASS"; }
  const wchar_t* kindMarker() const override { return L"AcDbDiametricDimensionObjectContextData"; }
  std::vector<KaGePoint3d*> pointsOf(KaDbDimension* pDimension) const override;
};

#endif
