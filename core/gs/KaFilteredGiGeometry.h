#ifndef KA_FILTERED_GI_GEOMETRY_H
#define KA_FILTERED_GI_GEOMETRY_H

#include "KaGiGeometry.h"

class KaSelectionSet;

// A block's geometry that lets through only the drawables (its entities) that are members of the set;
// every primitive and transform goes on unchanged.
class KA_EXPORT KaFilteredGiGeometry : public KaGiGeometry
{
public:
  KaFilteredGiGeometry(KaGiGeometry& geometry, const KaSelectionSet* pSet) : m_geometry(geometry), m_pSet(pSet) {}

  bool polyline(int count, const KaGePoint3d* points, const KaGeVector3d* pNormal) override
  {
    return m_geometry.polyline(count, points, pNormal);
  }
  bool polygon(int count, const KaGePoint3d* points) override { return m_geometry.polygon(count, points); }
  bool circle(const KaGePoint3d& center, double radius, const KaGeVector3d& normal) override
  {
    return m_geometry.circle(center, radius, normal);
  }
  bool circularArc(const KaGePoint3d& center, double radius, const KaGeVector3d& normal,
                   const KaGeVector3d& startVector, double sweepAngle) override
  {
    return m_geometry.circularArc(center, radius, normal, startVector, sweepAngle);
  }
  bool xline(const KaGePoint3d& firstPoint, const KaGePoint3d& secondPoint) override
  {
    return m_geometry.xline(firstPoint, secondPoint);
  }
  bool ray(const KaGePoint3d& basePoint, const KaGePoint3d& throughPoint) override
  {
    return m_geometry.ray(basePoint, throughPoint);
  }
  bool pushModelTransform(const KaGeMatrix3d& xform) override { return m_geometry.pushModelTransform(xform); }
  bool popModelTransform() override { return m_geometry.popModelTransform(); }
  // Skips a drawable that is no member of the set.
  bool draw(const KaGiDrawable* pDrawable) override;

private:
  KaGiGeometry& m_geometry;
  const KaSelectionSet* m_pSet;
};

#endif
