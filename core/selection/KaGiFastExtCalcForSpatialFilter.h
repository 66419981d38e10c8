#ifndef KA_GI_FAST_EXT_CALC_FOR_SPATIAL_FILTER_H
#define KA_GI_FAST_EXT_CALC_FOR_SPATIAL_FILTER_H

#include "KaGiFastExtCalc.h"

class KaDbObject;

// The box of what a block reference draws together with its clip boundary, the clip ignored: the room
// an inverted clip's rectangle must enclose. An xline or a ray makes it all but endless.
class KA_EXPORT KaGiFastExtCalcForSpatialFilter : public KaGiFastExtCalc
{
public:
  using KaGiFastExtCalc::KaGiFastExtCalc;

  bool xline(const KaGePoint3d& firstPoint, const KaGePoint3d& secondPoint) override;
  bool ray(const KaGePoint3d& basePoint, const KaGePoint3d& throughPoint) override;
  bool pushModelTransform(const KaGeMatrix3d& xform) override;
  bool draw(const KaGiDrawable* pDrawable) override;

  // The box with a margin of a twentieth of its size on each side (1e10 after an xline or a ray); the
  // origin alone when nothing was drawn.
  KaGeExtents3d getExtents() const;

  // Draws the object (open for read or more) and gives its box as above; whether anything was drawn.
  static bool getObjectExtents(const KaDbObject* pObject, KaGeExtents3d& extents);

private:
  void addBoundaryOf(const KaGiDrawable* pDrawable);

  bool m_infiniteSeen = false;
  bool m_nestedDraw = false;
  KaGeMatrix3d m_firstTransform;
  bool m_firstTransformSet = false;
};

#endif
