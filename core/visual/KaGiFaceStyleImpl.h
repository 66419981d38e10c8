#ifndef KA_GI_FACE_STYLE_IMPL_H
#define KA_GI_FACE_STYLE_IMPL_H

#include "KaCmColor.h"
#include "KaGiFaceStyle.h"
#include "KaRxMembers.h"

// The face part of a visual style: plain values, no checks. The setters with an enabling flag switch on
// the face modifier (or the face colour mode) that makes their value count.
class KA_EXPORT KaGiFaceStyleImpl : public KaGiFaceStyle
{
public:
  KA_DECLARE_MEMBERS(KaGiFaceStyleImpl);

  enum FaceModifier : KaUInt32
  {
    kOpacity = 1,
    kSpecular = 2,
  };
  static constexpr int kMono = 3; // the face colour mode that uses the mono colour

  KaGiFaceStyleImpl();

  virtual void setLightingModel(int model) { m_lightingModel = model; }
  virtual int lightingModel() const { return m_lightingModel; }
  virtual void setLightingQuality(int quality) { m_lightingQuality = quality; }
  virtual int lightingQuality() const { return m_lightingQuality; }
  virtual void setFaceColorMode(int mode) { m_faceColorMode = mode; }
  virtual int faceColorMode() const { return m_faceColorMode; }
  virtual void setFaceModifiers(KaUInt32 modifiers) { m_faceModifiers = modifiers; }
  virtual void setFaceModifierFlag(KaUInt32 bits, bool on);
  virtual KaUInt32 faceModifiers() const { return m_faceModifiers; }
  virtual bool isFaceModifierFlagSet(KaUInt32 bits) const { return (m_faceModifiers & bits) != 0; }
  virtual void setOpacityLevel(double level, bool enable);
  virtual double opacityLevel() const { return m_opacityLevel; }
  virtual void setSpecularAmount(double amount, bool enable);
  virtual double specularAmount() const { return m_specularAmount; }
  virtual void setMonoColor(const KaCmColorBase& color, bool enable);
  virtual const KaCmColorBase& monoColor() const { return m_monoColor; }
  virtual KaCmColorBase& monoColor() { return m_monoColor; }

  // Every value of another face part.
  void set(const KaGiFaceStyleImpl& other);

private:
  KaUInt32 m_faceModifiers = 0;
  int m_lightingModel = 2;
  int m_lightingQuality = 2;
  int m_faceColorMode = 0;
  double m_opacityLevel = 0.6;
  double m_specularAmount = 30.0;
  KaCmColor m_monoColor;
};

#endif
