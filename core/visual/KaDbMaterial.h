#ifndef KA_DB_MATERIAL_H
#define KA_DB_MATERIAL_H

#include "KaDbObject.h"
#include "KaGiMaterialColor.h"
#include "KaGiMaterialMap.h"
#include "KaMaterialFBXAssetXData.h"

// How a surface looks when rendered: three colours, six channel maps and the scalar rendering properties.
// An entry of the drawing's "ACAD_MATERIAL" dictionary; no setter checks its value.
class KA_EXPORT KaDbMaterial : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbMaterial);

  // The channels in filing order.
  enum Channel
  {
    kDiffuse = 0,
    kSpecular,
    kReflection,
    kOpacity,
    kBump,
    kRefraction,
    kChannelCount
  };

  KaDbMaterial();

  // Stores the name and renames the material's entry in the dictionary that owns it: 38 (invalid key)
  // when the dictionary refuses the name, which then keeps its key.
  virtual KaResult setName(const KaString& name);
  // The key of the material in the dictionary that owns it; the stored name when the owner is none.
  virtual KaString name() const;
  virtual void setDescription(const KaString& description);
  virtual KaString description() const;

  virtual void setAmbient(const KaGiMaterialColor& color);
  virtual void ambient(KaGiMaterialColor& color) const;
  virtual void setDiffuse(const KaGiMaterialColor& color, const KaGiMaterialMap& map);
  virtual void diffuse(KaGiMaterialColor& color, KaGiMaterialMap& map) const;
  virtual void setSpecular(const KaGiMaterialColor& color, const KaGiMaterialMap& map, double gloss);
  virtual void specular(KaGiMaterialColor& color, KaGiMaterialMap& map, double& gloss) const;
  virtual void setReflection(const KaGiMaterialMap& map);
  virtual void reflection(KaGiMaterialMap& map) const;
  virtual void setOpacity(double opacity, const KaGiMaterialMap& map);
  virtual void opacity(double& opacity, KaGiMaterialMap& map) const;
  virtual void setBump(const KaGiMaterialMap& map);
  virtual void bump(KaGiMaterialMap& map) const;
  virtual void setRefraction(double index, const KaGiMaterialMap& map);
  virtual void refraction(double& index, KaGiMaterialMap& map) const;

  virtual double translucence() const;
  virtual void setTranslucence(double value);
  virtual double selfIllumination() const;
  virtual void setSelfIllumination(double value);
  virtual double reflectivity() const;
  virtual void setReflectivity(double value);
  virtual int mode() const;
  virtual void setMode(int value);
  virtual KaUInt32 channelFlags() const;
  virtual void setChannelFlags(KaUInt32 value);
  virtual int illuminationModel() const;
  virtual void setIlluminationModel(int value);
  // The advanced properties: each setter also marks the material as having them.
  virtual double colorBleedScale() const;
  virtual void setColorBleedScale(double value);
  virtual double indirectBumpScale() const;
  virtual void setIndirectBumpScale(double value);
  virtual double reflectanceScale() const;
  virtual void setReflectanceScale(double value);
  virtual double transmittanceScale() const;
  virtual void setTransmittanceScale(double value);
  virtual bool twoSided() const;
  virtual void setTwoSided(bool value);
  virtual int luminanceMode() const;
  virtual void setLuminanceMode(int value);
  virtual double luminance() const;
  virtual void setLuminance(double value);
  virtual double shininess() const;
  virtual void setShininess(double value);
  // The normal map is not kept: the setter checks the open mode only.
  virtual void normalMap(KaGiMaterialMap& map, int& method, double& strength) const;
  virtual void setNormalMap(const KaGiMaterialMap& map, int method, double strength);
  virtual bool isAnonymous() const;
  virtual void setAnonymous(bool value);
  virtual int globalIllumination() const;
  virtual void setGlobalIllumination(int value);
  virtual int finalGather() const;
  virtual void setFinalGather(int value);
  bool hasAdvancedProperties() const;
  // The FBX asset record of the material's extension dictionary. 401 without an extension dictionary,
  // 303 when it is no dictionary, 21 without an "FBXASSET" entry, 39 when that is no xrecord, 58 for an
  // item of another kind, 484 without its 71 value; the pointer is then left as it was.
  KaResult getFbx(KaMaterialFBXAssetXDataPtr& pData) const;

  // The current material of its drawing (CMATERIAL) cannot be erased: 116.
  KaResult subErase(bool erasing) override;
  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbMaterialPtr = KaSmartPtr<KaDbMaterial>;

#endif
