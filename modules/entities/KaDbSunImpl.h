/*
 * Holds a sun's record as plain fields whose initial values are those of a new sun, with hooks for
 * its audit and for reading its DXF groups.
 */
#ifndef KA_DB_SUN_IMPL_H
#define KA_DB_SUN_IMPL_H

#include "KaCmColor.h"
#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"

class KaDbSun;

// The record of a sun, filed as KaDbClassDescription<KaDbSun> says (KaDbSun.cpp).
class KaDbSunImpl : public KaDbObjectImpl
{
public:
  static KaDbSunImpl* getImpl(const KaDbSun* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  KaInt32 m_version = 1;
  bool m_on = false;
  KaCmColor m_color;
  double m_intensity = 1.0;
  bool m_shadows = true;
  KaInt32 m_julianDay = 2455826;
  // 54000000 ms divided by 3600000 ms per hour gives 15, so a new sun stands at 15:00.
  KaInt32 m_time = 54000000;
  bool m_daylightSaving = false;
  KaInt32 m_shadowType = 0;
  KaInt16 m_shadowMapSize = 256;
  KaUInt8 m_shadowSoftness = 1;
};

#endif
