#ifndef KA_DB_DIMENSION_KIND_IMPL_H
#define KA_DB_DIMENSION_KIND_IMPL_H

#include "KaDbDimensionImpl.h"

// What the record of every dimension kind has alike: Object is the kind's class, Self its record and
// Kind the number group 70 gives it. The filing members are made by KaDbDimensionFiling.h.
template <class Object, class Self, int Kind>
class KaDbDimensionKindImpl : public KaDbDimensionImpl
{
public:
  static Self* getImpl(const Object* pObject) { return static_cast<Self*>(KaDbObjectImpl::getImpl(pObject)); }

  int kind() const override { return Kind; }
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadKindR12(KaDbDxfFiler* pFiler, int groupCode) override;

};

#endif
