#ifndef KA_DB_COLOR_IMPL_H
#define KA_DB_COLOR_IMPL_H

#include "KaCmColor.h"
#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"

class KaDbColor;

// The state of a named colour object: the colour. Files of the 2000 format and older carry it in
// the extended data of "ACAD", put there on save and taken out on load.
class KA_EXPORT KaDbColorImpl : public KaDbObjectImpl
{
public:
  static KaDbColorImpl* getImpl(const KaDbColor* pColor);

  bool decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  using KaDbObjectImpl::composeForLoad;
  void composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  // The colour's groups follow its subclass marker.
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;

  // Filed as KaDbClassDescription<KaDbColor> says (KaDbColor.cpp).
  KaCmColor m_color;
  KaDbDxfReadState m_dxfRead;
};

#endif
