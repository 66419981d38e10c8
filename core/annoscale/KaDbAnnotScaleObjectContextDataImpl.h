#ifndef KA_DB_ANNOT_SCALE_OBJECT_CONTEXT_DATA_IMPL_H
#define KA_DB_ANNOT_SCALE_OBJECT_CONTEXT_DATA_IMPL_H

#include "KaDbObjectContextDataImpl.h"

class KaDbAnnotScaleObjectContextData;

// Context data of one annotation scale: the scale object it belongs to.
class KA_EXPORT KaDbAnnotScaleObjectContextDataImpl : public KaDbObjectContextDataImpl
{
public:
  static KaDbAnnotScaleObjectContextDataImpl* getImpl(const KaDbAnnotScaleObjectContextData* pData);

  KaResult dwgInContextData(KaDbDwgFiler* pFiler) override;
  void dwgOutContextData(KaDbDwgFiler* pFiler) const override;
  // The scale's context looked up again: the one cached before the load may name another drawing's.
  void composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  // Kept from R2000 on; a proxy (or left out without SAVEROUNDTRIP) in R13 and R14 DXF, left out for R12.
  bool decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;

  // The context of the scale object by its name in the drawing's annotation-scale collection; null
  // when the scale does not open or the collection does not know the name.
  KaDbObjectContextPtr lookUpContext() const;

  KaDbObjectId m_scaleId;
};

#endif
