#ifndef KA_SI_VOLUME_H
#define KA_SI_VOLUME_H

#include "KaSiShape.h"

namespace KaSi
{
// A view pyramid from an eye: four side planes through the eye, optionally a near and a far plane. The
// inside is where every valid plane gives a value not below its tolerance.
class KA_EXPORT Volume : public KaSiShape
{
public:
  // A plane through a point with a unit normal, kept so that normal . q + d = 0 on it.
  class KA_EXPORT PlaneImpl
  {
  public:
    void set(const KaGePoint3d& point, const KaGeVector3d& normal);
    void transformBy(const KaGeMatrix3d& m);
    void getCoefficients(double& a, double& b, double& c, double& d) const;

  private:
    KaGePoint3d m_point;
    KaGeVector3d m_normal;
    double m_d = 0.0;
  };

  // The field values are angles, or a ratio to the other value where the flag says so.
  Volume(const KaGePoint3d& origin, const KaGeVector3d& direction, const KaGeVector3d& up, const KaGeVector3d& xAxis,
         double fieldX, double fieldY, bool xIsRatio, bool yIsRatio, bool nearPlane, double nearDistance,
         bool farPlane, double farDistance);

  bool contains(const KaGeExtents3d& extents, bool planar, const KaGeTol& tol) const override;
  bool intersects(const KaGeExtents3d& extents, bool planar, const KaGeTol& tol) const override;
  KaSiShape* clone() const override { return new Volume(*this); }
  void transform(const KaGeMatrix3d& m) override;

  static double fovToPlane(double angle, double distance);
  static double fovFromPlane(double size, double distance);
  static bool planeFromTri(const KaGePoint3d& a, const KaGePoint3d& b, const KaGePoint3d& c, PlaneImpl& plane);
  static bool aabbInsidePlane(const KaGePoint3d& p1, const KaGePoint3d& p2, const PlaneImpl& plane, const KaGeTol& tol);

private:
  unsigned m_count = 4;
  PlaneImpl m_planes[6];
  bool m_valid[6] = {};
};
} // namespace KaSi

#endif
