/*
 * Names the record of this context data for filing and leaves the choice of its point to pointsOf.
 */
#ifndef KA_DB_ALIGNED_DIMENSION_OBJECT_CONTEXT_DATA_IMPL_H
#define KA_DB_ALIGNED_DIMENSION_OBJECT_CONTEXT_DATA_IMPL_H

#include "KaDbDimensionObjectContextDataImpl.h"

// The aligned and rotated dimension's points at one annotation scale.
class KaDbAlignedDimensionObjectContextDataImpl : public KaDbDimensionObjectContextDataImpl
{
public:
  // The 1 agrees with the single address pointsOf returns for either kind; keep the two in step.
  KaDbAlignedDimensionObjectContextDataImpl() : KaDbDimensionObjectContextDataImpl(1) {}

  const wchar_t* dxfName() const override { return L"ACDB_ALDIMOBJECTCONTEXTDATA_CLASS"; }
  const wchar_t* kindMarker() const override { return L"AcDbAlignedDimensionObjectContextData"; }
  std::vector<KaGePoint3d*> pointsOf(KaDbDimension* pDimension) const override;
};

#endif
