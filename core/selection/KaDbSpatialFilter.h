#ifndef KA_DB_SPATIAL_FILTER_H
#define KA_DB_SPATIAL_FILTER_H

#include "KaArray.h"
#include "KaDbFilter.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"
#include "KaGePoint2d.h"
#include "KaGeVector2d.h"

class KaDbSpatialFilterImpl;

// The clip boundary of one block reference (XCLIP): a closed polygon, or a rectangle given by two
// corners, in a plane, optionally limited by front and back clipping planes; inverted, it keeps what
// lies outside. Kept under "SPATIAL" in the reference's "ACAD_FILTER" dictionary.
class KA_EXPORT KaDbSpatialFilter : public KaDbFilter
{
public:
  KA_DECLARE_MEMBERS(KaDbSpatialFilter);

  // The distance that stands for no clipping plane.
  static constexpr double kNoClip = 1e300;

  KaDbSpatialFilter();

  KaRxClass* indexClass() const override;

  // The clip transform from the plane of the normal at the elevation.
  void setDefinition(const KaArray<KaGePoint2d>& points, const KaGeVector3d& normal, double elevation,
                     double frontClip, double backClip, bool enabled);
  // A clip is switched on exactly when its distance is not kNoClip.
  void setDefinition(const KaArray<KaGePoint2d>& points, const KaGeMatrix3d& clipTransform, double frontClip,
                     double backClip, bool enabled);
  void getDefinition(KaArray<KaGePoint2d>& points, KaGeVector3d& normal, double& elevation, double& frontClip,
                     double& backClip, bool& enabled) const;
  // The outline of a polyline (today's world, as the owning reference now stands) becomes the boundary; the
  // plane, clipping distances, enabled and inverted flags stay. 63 for an entity that is no polyline, 5 for
  // one with fewer than three distinct points; the filter is then unchanged.
  KaResult generateClipBoundaryFromPline(const KaDbObjectId& polylineId);
  // The boundary that drawing clips to: the keyhole polygon of an inverted clip, else the stored points.
  KaArray<KaGePoint2d> clipPolygon() const;
  // Whether the clip frame is drawn, from XCLIPFRAME: 2 on screen only, 1 always, 0 never.
  bool drawsBoundary(bool forPlot) const;

  void boundary(KaArray<KaGePoint2d>& points) const;
  KaGeVector3d normal() const;
  KaGePoint3d origin() const;
  bool frontClipEnabled() const;
  double frontClipDist() const;
  bool backClipDistEnabled() const;
  double backClipDist() const;
  bool isEnabled() const;
  bool isFilterInverted() const;
  void setFilterInverted(bool inverted);

  void getClipSpaceToWCSMatrix(KaGeMatrix3d& m) const;
  void getOriginalInverseBlockXform(KaGeMatrix3d& m) const;

  // Clip-space extents of the boundary, Z from the clip planes (±1e300 without); KaError 255 with fewer
  // than two points.
  KaGeExtents3d clipExtents() const;
  // The clipped region in today's world, ±1e10 in depth without clip planes.
  void queryBounds(KaGeExtents3d& extents) const;
  // Whether extents in block coordinates may meet the clipped region (the planes take no part); with a
  // perspective camera, whether they meet the view pyramid from the camera through the boundary.
  bool clipVolumeIntersectsExtents(const KaGeExtents3d& extents) const;
  // A camera that looks at the clip: from the perspective camera, else from one unit in front of the
  // boundary's centre; the field is the boundary's size.
  void getVolume(KaGePoint3d& eye, KaGePoint3d& target, KaGeVector3d& up, KaGeVector2d& fieldSize) const;
  // Transient: neither filed nor undone. The filter is open for read.
  void setPerspectiveCamera(const KaGePoint3d& eye);
  bool hasPerspectiveCamera() const;

  // The filter of an object's "ACAD_FILTER" dictionary, under any key; null when none.
  static KaSmartPtr<KaDbSpatialFilter> getFilter(const KaDbObject* pObject, KaDb::OpenMode mode);

  KaResult subClose() override;
  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbSpatialFilterPtr = KaSmartPtr<KaDbSpatialFilter>;

KA_EXPORT KaDbSpatialFilterPtr kadbGetSpatialFilterFromXdictionary(const KaDbObjectId& xdictionary, KaDb::OpenMode mode);
KA_EXPORT void kaDbGetSpatialFilterMatrices(const KaDbSpatialFilter* pFilter, KaGeMatrix3d& inverseBlock,
                                            KaGeMatrix3d& clip);
KA_EXPORT void kaDbSetSpatialFilterMatrices(KaDbSpatialFilter* pFilter, const KaGeMatrix3d& inverseBlock,
                                            const KaGeMatrix3d& clip);
// The keyhole polygon of an inverted clip: the rectangle of the extents joined to the boundary by a slit;
// appended to out. Whether the result is a usable clip boundary.
KA_EXPORT bool kadbComputeInvertedClip(const KaArray<KaGePoint2d>& points, const KaGePoint2d& min,
                                       const KaGePoint2d& max, KaArray<KaGePoint2d>& out);

#endif
