#ifndef KA_DB_DIMENSION_FILING_H
#define KA_DB_DIMENSION_FILING_H

// The filing the dimension kinds share: their descriptions file the kind's part after the base's, and
// the R12 form (no markers) reads and writes the base's groups and the kind's together. Included only
// by the sources of the kinds, after their description.

#include "KaDbDimension.h"
#include "KaDbDimensionImpl.h"
#include "KaDbDimensionKindImpl.h"
#include "KaDbEntityFilingSteps.h"

KaResult kaDimensionDxfInR12(KaDbDimension* pObject, KaDbDxfFiler* pFiler);
void kaDimensionDxfOutR12(const KaDbDimension* pObject, KaDbDxfFiler* pFiler);

// A point of the kind, raw in DWG file streams as the files keep two-dimensional points.
inline void kaDimensionWrPoint2d(KaDbDwgFiler* pFiler, const KaGePoint3d& p)
{
  kaEntityWrRawDouble(pFiler, p.x);
  kaEntityWrRawDouble(pFiler, p.y);
}

inline KaGePoint3d kaDimensionRdPoint2d(KaDbDwgFiler* pFiler, double z)
{
  const double x = kaEntityRdRawDouble(pFiler);
  const double y = kaEntityRdRawDouble(pFiler);
  return KaGePoint3d(x, y, z);
}

#define KA_DIMENSION_DEFINE_FILING(Class)                               \
  KA_ENTITY_DEFINE_DESCRIBED_FILING(Class)                              \
  KaResult Class::dxfInFields_R12(KaDbDxfFiler* pFiler)                 \
  {                                                                     \
    assertWriteEnabled();                                               \
    return kaDimensionDxfInR12(this, pFiler);                           \
  }                                                                     \
  void Class::dxfOutFields_R12(KaDbDxfFiler* pFiler) const              \
  {                                                                     \
    assertReadEnabled();                                                \
    kaDimensionDxfOutR12(this, pFiler);                                 \
    kaEntityDxfOutStepsR12(this, pFiler);                               \
  }

template <class Object, class Self, int Kind>
int KaDbDimensionKindImpl<Object, Self, Kind>::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<Object>(static_cast<Self*>(this), pFiler, groupCode, pData);
}

template <class Object, class Self, int Kind>
bool KaDbDimensionKindImpl<Object, Self, Kind>::dxfReadKindR12(KaDbDxfFiler* pFiler, int groupCode)
{
  Self* pSelf = static_cast<Self*>(this);
  return pSelf->dxfReadOwn(pFiler, groupCode) || kaEntityReadDescribedField<Object>(pSelf, pFiler, groupCode);
}

#endif
