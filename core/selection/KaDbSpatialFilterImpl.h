#ifndef KA_DB_SPATIAL_FILTER_IMPL_H
#define KA_DB_SPATIAL_FILTER_IMPL_H

#include "KaArray.h"
#include "KaDbFilterImpl.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"
#include "KaGePoint2d.h"

class KaDbFiler;
class KaDbSpatialFilter;

class KA_EXPORT KaDbSpatialFilterImpl : public KaDbFilterImpl
{
public:
  static KaDbSpatialFilterImpl* getImpl(const KaDbSpatialFilter* pFilter);

  // The clip transform, or the identity when it is singular; the same for the inverse block transform.
  KaGeMatrix3d safeClipMatrix() const;
  KaGeMatrix3d safeInvBlockMatrix() const;
  // The current transform of the block reference the filter belongs to; the identity without one.
  KaGeMatrix3d owningBlockTransform() const;
  const KaGeExtents3d& clipExtents() const;
  // The boundary a filer is given.
  const KaArray<KaGePoint2d>& boundaryFor(const KaDbFiler* pFiler) const;
  // The keyhole polygon, computed and kept on first use; the points when it cannot be built.
  const KaArray<KaGePoint2d>& invertedClip() const;

  // Saving keeps an inverted clip as its keyhole polygon plus a round-trip record of the defined
  // boundary; loading turns the record back into an inverted clip. The object itself keeps its
  // boundary: the keyhole goes only to the file (boundaryFor).
  bool decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  void composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;

  KaGeVector3d m_normal;
  KaGePoint3d m_origin;
  KaArray<KaGePoint2d> m_points;
  KaGeMatrix3d m_clipTransform;
  KaGeMatrix3d m_inverseBlockTransform;
  double m_frontClip = 1e300;
  double m_backClip = 1e300;
  bool m_frontClipOn = false;
  bool m_backClipOn = false;
  mutable KaGeExtents3d m_clipExtents;
  mutable bool m_clipExtentsValid = false;
  mutable bool m_hasCamera = false;
  mutable KaGePoint3d m_cameraPoint;
  bool m_inverted = false;
  mutable KaArray<KaGePoint2d> m_invertedPoints;
  bool m_enabled = true;
  // The keyhole the last save recorded for the file; empty when the file gets the boundary itself.
  KaArray<KaGePoint2d> m_fileBoundary;
};

#endif
