#ifndef KA_DB_SCALE_IMPL_H
#define KA_DB_SCALE_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"
#include "KaString.h"

class KaDbScale;

// The state of a scale; filed as KaDbClassDescription<KaDbScale> says (KaDbScale.cpp).
class KA_EXPORT KaDbScaleImpl : public KaDbObjectImpl
{
public:
  static KaDbScaleImpl* getImpl(const KaDbScale* pScale);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  // Older versions: erased up to R12, a proxy (or erased without SAVEROUNDTRIP) in R13 and R14 DXF.
  bool decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;

  KaString m_name;
  double m_paperUnits = 1.0;
  double m_drawingUnits = 1.0;
  bool m_unitScale = false;
  bool m_temporary = false;
  KaDbDxfReadState m_dxfRead;
};

#endif
