#ifndef KA_GE_EXTENTS3D_H
#define KA_GE_EXTENTS3D_H

#include "KaGePoint3d.h"

class KaGeMatrix3d;

// An axis-aligned box; empty (invalid) until a point is added.
class KA_EXPORT KaGeExtents3d
{
public:
  KaGeExtents3d() = default;
  KaGeExtents3d(const KaGePoint3d& min, const KaGePoint3d& max);

  const KaGePoint3d& minPoint() const { return m_min; }
  const KaGePoint3d& maxPoint() const { return m_max; }
  bool isValid() const { return m_min.x <= m_max.x && m_min.y <= m_max.y && m_min.z <= m_max.z; }

  KaGeExtents3d& addPoint(const KaGePoint3d& point);
  KaGeExtents3d& addExt(const KaGeExtents3d& extents);
  // The box around the eight corners, transformed.
  KaGeExtents3d& transformBy(const KaGeMatrix3d& m);
  bool contains(const KaGePoint3d& point, double tol = 1e-10) const;

private:
  KaGePoint3d m_min{1e20, 1e20, 1e20};
  KaGePoint3d m_max{-1e20, -1e20, -1e20};
};

#endif
