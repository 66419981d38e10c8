/*
 * Tells the shared dimension context data what is particular to the ordinate kind: its class name,
 * its marker and its points.
 */
#ifndef KA_DB_ORDINATE_DIMENSION_OBJECT_CONTEXT_DATA_IMPL_H
#define KA_DB_ORDINATE_DIMENSION_OBJECT_CONTEXT_DATA_IMPL_H

#include "KaDbDimensionObjectContextDataImpl.h"

// The ordinate dimension's points at one annotation scale.
class KaDbOrdinateDimensionObjectContextDataImpl : public KaDbDimensionObjectContextDataImpl
{
public:
  // The 2 matches the two points that pointsOf returns; keep them in step.
  KaDbOrdinateDimensionObjectContextDataImpl() : KaDbDimensionObjectContextDataImpl(2) {}

  const wchar_t* dxfName() const override { return L"ACDB_ORDDIMOBJECTCONTEXTDATA_CLASS"; }
  const wchar_t* kindMarker() const override { return L"AcDbOrdinateDimensionObjectContextData"; }
  std::vector<KaGePoint3d*> pointsOf(KaDbDimension* pDimension) const override;
};

#endif
