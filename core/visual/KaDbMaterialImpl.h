#ifndef KA_DB_MATERIAL_IMPL_H
#define KA_DB_MATERIAL_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbMaterial.h"
#include "KaDbObjectImpl.h"

// The state of a material. Each channel has the map the material shows and the map its files carry: a
// save moves what a file's layout cannot hold (textures, V tilings, advanced values, for older versions
// the newer values) into records of the extension dictionary, and a load takes it back.
class KA_EXPORT KaDbMaterialImpl : public KaDbObjectImpl
{
public:
  static KaDbMaterialImpl* getImpl(const KaDbMaterial* pMaterial);

  KaDbMaterialImpl();

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  // Before R2000 a proxy (or left out); what 2004 and older files or any file cannot hold is named.
  bool decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  using KaDbObjectImpl::composeForLoad;
  void composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;

  // The material shows the maps its file gave, as completed from its records.
  void showReadMaps();
  // A map the material is given: shown and filed alike until a save prepares the files' maps.
  void setMap(int channel, const KaGiMaterialMap& map)
  {
    m_maps[channel] = map;
    m_fileMaps[channel] = map;
  }

  KaString m_name;
  KaString m_description;
  KaGiMaterialColor m_ambient;
  KaGiMaterialColor m_diffuse;
  KaGiMaterialColor m_specular;
  KaGiMaterialMap m_maps[KaDbMaterial::kChannelCount];
  // What files carry: the shown maps, less what a save moved into records.
  KaGiMaterialMap m_fileMaps[KaDbMaterial::kChannelCount];
  double m_gloss = 0.5;
  double m_opacity = 1.0;
  double m_refractionIndex = 1.0;
  double m_translucence = 0.0;
  double m_selfIllumination = 0.0;
  double m_reflectivity = 0.0;
  KaInt32 m_mode = 0;
  KaUInt32 m_channelFlags = 127;
  KaInt32 m_illuminationModel = 0;
  double m_colorBleedScale = 100.0;
  double m_indirectBumpScale = 100.0;
  double m_reflectanceScale = 100.0;
  double m_transmittanceScale = 100.0;
  bool m_twoSided = true;
  KaInt32 m_luminanceMode = 0;
  double m_luminance = 0.0;
  KaGiMaterialMap m_normalMap;
  KaInt32 m_normalMapMethod = 0;
  double m_normalMapStrength = 1.0;
  bool m_anonymous = false;
  KaInt32 m_globalIllumination = 3;
  KaInt32 m_finalGather = 3;
  bool m_advanced = false;
  KaDbDxfReadState m_dxfRead;
};

#endif
