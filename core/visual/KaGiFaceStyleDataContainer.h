#ifndef KA_GI_FACE_STYLE_DATA_CONTAINER_H
#define KA_GI_FACE_STYLE_DATA_CONTAINER_H

#include "KaCmColorBaseAdapt.h"
#include "KaGiFaceStyleImpl.h"

class KaGiVisualStyle;

// The face part of a free-standing visual style: it keeps no values, every accessor reads or writes the
// owner's property (with operation 1), and the mono colour is a live view of property 6.
class KA_EXPORT KaGiFaceStyleDataContainer : public KaGiFaceStyleImpl
{
public:
  void setBase(KaGiVisualStyle* pOwner);

  void setLightingModel(int model) override { setInt(0, model); }
  int lightingModel() const override { return getInt(0); }
  void setLightingQuality(int quality) override { setInt(1, quality); }
  int lightingQuality() const override { return getInt(1); }
  void setFaceColorMode(int mode) override { setInt(2, mode); }
  int faceColorMode() const override { return getInt(2); }
  void setFaceModifiers(KaUInt32 modifiers) override { setInt(3, static_cast<KaInt32>(modifiers)); }
  void setFaceModifierFlag(KaUInt32 bits, bool on) override;
  KaUInt32 faceModifiers() const override { return static_cast<KaUInt32>(getInt(3)); }
  bool isFaceModifierFlagSet(KaUInt32 bits) const override;
  void setOpacityLevel(double level, bool enable) override;
  double opacityLevel() const override;
  void setSpecularAmount(double amount, bool enable) override;
  double specularAmount() const override;
  void setMonoColor(const KaCmColorBase& color, bool enable) override;
  const KaCmColorBase& monoColor() const override { return m_mono; }
  KaCmColorBase& monoColor() override { return m_mono; }

private:
  void setInt(int id, KaInt32 value);
  KaInt32 getInt(int id) const;

  KaGiVisualStyle* m_pOwner = nullptr;
  KaCmColorBaseAdapt m_mono;
};

#endif
