#ifndef KA_DB_LIGHT_H
#define KA_DB_LIGHT_H

#include "KaCmColor.h"
#include "KaDbEntity.h"
#include "KaDbEntityFilingDecl.h"
#include "KaGePoint3d.h"

// A light of the drawing's scene: distant, point or spot, with its name, colour, intensity, position and
// target, attenuation, the cone of a spot (angles in radians) and its shadows. Before 2007 it is a
// proxy.
class KaDbLight : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDbLight);

  enum LightType
  {
    kDistant = 1,
    kPoint = 2,
    kSpot = 3,
  };

  KaDbLight();

  KaString name() const;
  void setName(const KaString& name);
  KaInt16 lightType() const;
  // Refused (invalid input) beyond the three kinds.
  KaResult setLightType(KaInt16 type);
  bool isOn() const;
  void setOn(bool on);
  KaCmColor lightColor() const;
  void setLightColor(const KaCmColor& color);
  double intensity() const;
  // Negative or not finite: refused.
  KaResult setIntensity(double intensity);
  KaGePoint3d position() const;
  void setPosition(const KaGePoint3d& point);
  KaGePoint3d targetLocation() const;
  void setTargetLocation(const KaGePoint3d& point);
  double hotspotAngle() const;
  double falloffAngle() const;
  // Refused unless 0 <= hotspot <= falloff <= pi.
  KaResult setConeAngles(double hotspot, double falloff);
  bool castShadows() const;
  void setCastShadows(bool on);

  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;

  KA_ENTITY_DECLARE_FILING;

protected:
  // Nothing for the world: its glyph belongs to views.
  bool subWorldDraw(KaGiWorldDraw* pWd) const override;
  // Its glyph while the drawing shows light glyphs (LIGHTGLYPHDISPLAY); when plotting, only when the
  // light says its glyph plots. A distant light has none.
  void subViewportDraw(KaGiViewportDraw* pVd) const override;
};

using KaDbLightPtr = KaSmartPtr<KaDbLight>;

#endif
