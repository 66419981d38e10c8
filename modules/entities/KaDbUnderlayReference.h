#ifndef KA_DB_UNDERLAY_REFERENCE_H
#define KA_DB_UNDERLAY_REFERENCE_H

#include "KaDbEntity.h"
#include "KaGePoint2d.h"
#include "KaGePoint3d.h"
#include "KaGeScale3d.h"
#include "KaGeVector3d.h"

#include <vector>

// An underlay placed in the drawing: its definition, where it is inserted (world), its scale and rotation
// about its normal, how it shows (flags, contrast, fade) and the boundary it is clipped to, in its own
// coordinates. The kinds (PDF, DWF, DGN) are the classes derived from it. The file it shows is never
// opened, so its extents are those of its clip boundary.
class KaDbUnderlayReference : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDbUnderlayReference);

  enum Flags : int
  {
    kClipped = 1,
    kOn = 2,
    kMonochrome = 4,
    kAdjustForBackground = 8,
    kClipInverted = 16
  };

  KaDbUnderlayReference();

  KaDbObjectId definitionId() const;
  void setDefinitionId(const KaDbObjectId& id);
  KaGePoint3d position() const;
  KaResult setPosition(const KaGePoint3d& position);
  KaGeScale3d scaleFactors() const;
  // Refused (invalid input) with a zero or unfinite factor.
  KaResult setScaleFactors(const KaGeScale3d& scale);
  // Radians about the normal.
  double rotation() const;
  KaResult setRotation(double rotation);
  KaGeVector3d normal() const;
  KaResult setNormal(const KaGeVector3d& normal);
  int flags() const;
  void setFlags(int flags);
  // 0..100.
  int contrast() const;
  KaResult setContrast(int value);
  int fade() const;
  KaResult setFade(int value);
  std::vector<KaGePoint2d> clipBoundary() const;
  // None, or three points or more, finite.
  KaResult setClipBoundary(const std::vector<KaGePoint2d>& points);

  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  // The clip boundary's; eInvalidExtents without one (the file is never opened).
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;

protected:
  // The frame of its clip boundary; nothing without one (the file is never opened).
  bool subWorldDraw(KaGiWorldDraw* pWd) const override;
};

using KaDbUnderlayReferencePtr = KaSmartPtr<KaDbUnderlayReference>;

#endif
