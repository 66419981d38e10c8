#ifndef KA_DB_DIMENSION_H
#define KA_DB_DIMENSION_H

#include "KaDbEntity.h"
#include "KaDbEntityFilingDecl.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

// What every kind of DIMENSION holds: its style, the anonymous block that draws it (kept as read, not
// drawn anew), the definition point (world), the text's middle point (in the plane of the normal, its z
// the elevation), the text and its layout, and the flags above the kind's low three bits.
class KaDbDimension : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDbDimension);

  // Group 70's low three bits.
  enum Kind
  {
    kRotated = 0,
    kAligned = 1,
    kAngular2Line = 2,
    kDiametric = 3,
    kRadial = 4,
    kAngular3Point = 5,
    kOrdinate = 6,
    // Group 70's low four bits of a large radial dimension (an arc-length one gives kAngular3Point).
    kRadialLarge = 9,
  };
  Kind kind() const;

  KaDbObjectId dimensionStyle() const;
  void setDimensionStyle(const KaDbObjectId& styleId);
  KaString dimensionStyleName() const;
  // The anonymous block; resolved by name for a block named before it was read.
  KaDbObjectId dimBlockId() const;
  void setDimBlockId(const KaDbObjectId& blockId);
  KaString dimBlockName() const;
  KaGePoint3d definitionPoint() const;
  void setDefinitionPoint(const KaGePoint3d& point);
  KaGePoint3d textPosition() const;
  void setTextPosition(const KaGePoint3d& point);
  KaGePoint3d clonePoint() const;
  void setClonePoint(const KaGePoint3d& point);
  KaString dimensionText() const;
  void setDimensionText(const KaString& text);
  // 1 to 9; invalid input beyond.
  KaInt16 textAttachment() const;
  KaResult setTextAttachment(KaInt16 attachment);
  KaInt16 textLineSpacingStyle() const;
  double textLineSpacingFactor() const;
  KaResult setTextLineSpacing(KaInt16 style, double factor);
  double textRotation() const;
  void setTextRotation(double radians);
  double horizontalRotation() const;
  void setHorizontalRotation(double radians);
  double elevation() const;
  void setElevation(double elevation);
  KaGeVector3d normal() const;
  KaResult setNormal(const KaGeVector3d& normal);
  double measurement() const;
  void setMeasurement(double value);
  // Group 70 above the kind: 32 the block belongs to this dimension only, 64 ordinate along X,
  // 128 the text stands where the user put it.
  KaInt16 flags() const;
  void setFlags(KaInt16 flags);
  bool isUsingDefaultTextPosition() const;
  bool flipArrow1() const;
  bool flipArrow2() const;

  bool isPlanar() const override { return true; }
  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;

  KA_ENTITY_DECLARE_FILING;

protected:
  explicit KaDbDimension(KaDbObjectImpl* pImpl);

protected:
  // The simpler entities it is made of.
  KaResult subExplode(KaDbEntityPtrArray& pieces) const override;
  // An entity of its block, named by the path [dimension, references within the block..., entity], as a
  // copy placed where the dimension shows it.
  KaSmartPtr<KaDbEntity> subSubentPtr(const KaDbFullSubentPath& path) const override;
  KaResult subGetSubentPathGeomExtents(const KaDbFullSubentPath& path, KaGeExtents3d& extents) const override;
  // The entities of its block (an annotative one's of the scale that applies now), as they stand there;
  // nothing (and drawing complete) without a block.
  bool subWorldDraw(KaGiWorldDraw* pWd) const override;
  // The parts of the block's entity first on the stack (5 without one or for a dimension there, 21 for a
  // null id).
  KaResult subGetSubentPathsAtGsMarker(KaInt32 type, std::intptr_t marker, const KaGePoint3d& pickPoint,
                                       const KaGeMatrix3d& viewXform, KaArray<KaDbFullSubentPath>& paths,
                                       const KaDbObjectIdArray* pEntAndInsertStack) const override;
  // The markers of the block's entity last on the path (5 for a path without one, or ending at a dimension).
  KaResult subGetGsMarkersAtSubentPath(const KaDbFullSubentPath& path, KaDbGsMarkerArray& markers) const override;
};

using KaDbDimensionPtr = KaSmartPtr<KaDbDimension>;

#endif
