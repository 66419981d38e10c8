/*
 * Stores a light's values with defaults that agree with those in the class description, and
 * declares the audit and DXF reading that KaDbLight.cpp gives it.
 */
#ifndef KA_DB_LIGHT_IMPL_H
#define KA_DB_LIGHT_IMPL_H

#include "KaCmColor.h"
#include "KaDbDxfReadState.h"
#include "KaDbEntityImpl.h"
#include "KaGePoint3d.h"

class KaDbLight;

// The record of a light, filed as KaDbClassDescription<KaDbLight> says (KaDbLight.cpp).
class KaDbLightImpl : public KaDbEntityImpl
{
public:
  static KaDbLightImpl* getImpl(const KaDbLight* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  KaInt32 m_version = 1;
  KaString m_name;
  KaInt16 m_type = 2;
  bool m_on = true;
  KaCmColor m_color;
  bool m_plotGlyph = false;
  double m_intensity = 1.0;
  KaGePoint3d m_position;
  // One unit below the default position, so a new light has a direction.
  KaGePoint3d m_target{0.0, 0.0, -1.0};
  KaInt16 m_attenuationType = 0;
  bool m_useLimits = false;
  double m_limitStart = 1.0;
  double m_limitEnd = 10.0;
  // Both cone angles are full angles in radians, about 45 and 50 degrees, and satisfy the hotspot
  // <= falloff rule of setConeAngles.
  double m_hotspot = 0.7853981633974483;
  double m_falloff = 0.8726646259971648;
  bool m_castShadows = true;
  KaInt16 m_shadowType = 0;
  KaInt32 m_shadowMapSize = 256;
  KaUInt8 m_shadowSoftness = 1;
  bool m_versionRead = false; // while reading: a further 90 is the colour of older files
};

#endif
