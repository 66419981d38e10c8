#ifndef KA_DB_BLOCK_REFERENCE_H
#define KA_DB_BLOCK_REFERENCE_H

#include "KaDbEntity.h"
#include "KaDbFixedClassMembers.h"
#include "KaDbObjectIterator.h"
#include "KaGePoint3d.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"
#include "KaGeScale3d.h"
#include "KaGeVector3d.h"

class KaDbBlockReferenceImpl;
class KaDbBlockTableRecord;
class KaGeMatrix3d;

// An insert of a block: its block, position, scale factors, rotation and normal. It owns its attributes,
// closed by a SEQEND.
class KA_EXPORT KaDbBlockReference : public KaDbEntity
{
public:
  KA_DB_DECLARE_FIXED_MEMBERS(KaDbBlockReference);

  KaDbBlockReference();

  // The block; a block named by a file is found by its name once the drawing has it.
  KaDbObjectId blockTableRecord() const;
  void setBlockTableRecord(const KaDbObjectId& id);
  KaGePoint3d position() const;
  void setPosition(const KaGePoint3d& position);
  KaGeScale3d scaleFactors() const;
  // 5 for a zero factor.
  void setScaleFactors(const KaGeScale3d& scale);
  double rotation() const;
  void setRotation(double rotation);
  KaGeVector3d normal() const;
  // 5 for a zero vector.
  void setNormal(const KaGeVector3d& normal);

  // Placement: the block's base point to the insert's position, scaled, rotated, in the plane of the normal.
  KaGeMatrix3d blockTransform() const;
  // 5 for a matrix whose axes are not at right angles; 137 for non-uniform scaling of a uniformly scaled block.
  KaResult setBlockTransform(const KaGeMatrix3d& xform);
  bool isPlanar() const override { return true; }
  // The plane through the insertion point with the normal; 4 when the block does not open.
  KaResult getPlane(KaGePlane& plane, KaDb::Planarity& planarity) const override;
  // 137 for a matrix that scales non-uniformly; the attributes follow.
  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  // A copy in no database, placed by the matrix, without the attributes (5 for axes not at right angles,
  // 137 for non-uniform scaling); this reference does not change.
  KaResult getTransformedCopy(const KaGeMatrix3d& xform, KaDbEntityPtr& pCopy) const;
  // The block's entities under the placement, and the attributes.
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;
  // The extents of the entities each taken through the placement and the matrix.
  KaResult geomExtentsBestFit(KaGeExtents3d& extents, const KaGeMatrix3d& xform) const;

  // The attributes; the SEQEND closes them.
  KaDbObjectId appendAttribute(KaDbEntity* pAttribute);
  KaDbObjectIteratorPtr attributeIterator() const;
  KaDbObjectId seqEndId() const;

  // Property changes leave the attributes alone; the sequence end follows the layer, linetype, colour
  // object, material, visual style and plot style.
  using KaDbEntity::setLayer;
  using KaDbEntity::setLinetype;
  using KaDbEntity::setMaterial;
  using KaDbEntity::setPlotStyleName;
  KaResult setColor(const KaCmColor& color, bool withSubentities = true) override;
  KaResult setColorIndex(KaUInt16 index, bool withSubentities = true) override;
  KaResult setColorId(const KaDbObjectId& colorId, bool withSubentities = true) override;
  KaResult setTransparency(const KaCmTransparency& transparency, bool withSubentities = true) override;
  KaResult setLayer(const KaDbObjectId& layerId, bool withSubentities = true, bool acceptHiddenLayer = false) override;
  KaResult setLinetype(const KaDbObjectId& linetypeId, bool withSubentities = true) override;
  KaResult setLinetypeScale(double scale, bool withSubentities = true) override;
  KaResult setMaterial(const KaDbObjectId& materialId, bool withSubentities = true) override;
  KaResult setVisualStyle(const KaDbObjectId& visualStyleId, VisualStyleType type = kFullVisualStyle,
                          bool withSubentities = true) override;
  void setMaterialMapper(const KaGiMapper* pMapper, bool withSubentities = true) override;
  KaResult setLineWeight(KaDb::LineWeight lineWeight, bool withSubentities = true) override;
  KaResult setPlotStyleName(KaDb::PlotStyleNameType type, const KaDbObjectId& id = KaDbObjectId::kNull,
                            bool withSubentities = true) override;
  KaResult setVisibility(KaDb::Visibility visibility, bool withSubentities = true) override;
  // ---- Explode (KaDbBlockReferenceExplode.cpp) ----
  // The block's entities, cloned into the target block and placed by this reference; their ids go after
  // what pIds held (20 thrown for a null target; 153 for a block that may not be exploded).
  KaResult explodeToBlock(KaDbBlockTableRecord* pTarget, KaDbObjectIdArray* pIds = nullptr) override;
  // Into the block that owns the reference (138 outside a database, 4 for scale factors that differ).
  KaResult explodeToOwnerSpace();

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
  KaResult dxfInFields_R12(KaDbDxfFiler* pFiler) override;
  void dxfOutFields_R12(KaDbDxfFiler* pFiler) const override;
  // Handed over to an object that is no block reference, the reference leaves its block's list of inserts.
  void subHandOverTo(KaDbObject* pNewObject) override;

protected:
  explicit KaDbBlockReference(KaDbBlockReferenceImpl* pImpl);
  // Through the entity module (3 when it cannot be loaded); 153 for a block that may not be exploded.
  KaResult subExplode(KaDbEntityPtrArray& pieces) const override;
  // The block's entities under the block transform (attribute definitions left to the attributes), then
  // the attributes, which are world objects of their own. An insert of an annotative block is placed by the
  // scale that applies now, and, when a drawer asks for each view, by the view's scale.
  bool subWorldDraw(KaGiWorldDraw* pWd) const override;
  void subViewportDraw(KaGiViewportDraw* pVd) const override;
  // A compound object; from an external reference; with attributes.
  unsigned subSetAttributes(KaGiDrawableTraits* pTraits) const override;
  // The block transform.
  KaResult subGetCompoundObjectTransform(KaGeMatrix3d& xform) const override;
  // The parts of the entity first on the stack (5 without one or for a block reference there, 21 for a
  // null id).
  KaResult subGetSubentPathsAtGsMarker(KaInt32 type, std::intptr_t marker, const KaGePoint3d& pickPoint,
                                       const KaGeMatrix3d& viewXform, KaArray<KaDbFullSubentPath>& paths,
                                       const KaDbObjectIdArray* pEntAndInsertStack) const override;
  // For an entity last on the path, its markers; for this reference, the marker a type 0 part names
  // (25 for another type or another reference).
  KaResult subGetGsMarkersAtSubentPath(const KaDbFullSubentPath& path, KaDbGsMarkerArray& markers) const override;
  // For a path [this reference, references within the block..., entity], each an entity of the block
  // before: a copy of the entity (or of its part the path names) placed through every block transform on
  // the way; null for any other path.
  KaSmartPtr<KaDbEntity> subSubentPtr(const KaDbFullSubentPath& path) const override;
};

using KaDbBlockReferencePtr = KaSmartPtr<KaDbBlockReference>;

class KaDbObjectImpl;
// The extended data an older save left to put an annotative object together again, or null.
KA_EXPORT KaResBufPtr kadbGetDecompositionXdata(const KaDbObjectImpl* pImpl);
// The annotation scale a layer of an older save stands for (its "ASDK_XREC_ANNO_SCALE_INFO" record), or
// null; a layer whose scale is gone is brought back from erased. The second id goes to pSecondId.
KA_EXPORT KaDbObjectId kadbGetScaleFromLayer(const KaDbObjectId& layerId, KaDbObjectId* pSecondId = nullptr);
// Every object of the drawing's recompose set that knows annotation contexts is put together again (an
// object that fails to is left as it is).
KA_EXPORT void kadbComposeAnnotativeObjects(KaDbDatabase* pDb);
// One object's part of that (open for write): its per-scale layer undone through the context protocol.
KA_EXPORT void kadbComposeAnnotatively(KaDbObject* pObject);
class KaDbAnnotationScale;
// The same scale as an annotation scale of the collection (not temporary), or null.
KA_EXPORT KaSmartPtr<KaDbAnnotationScale> kadbGetAnnotationScaleFromLayer(const KaDbObjectId& layerId,
                                                                          KaDbObjectId* pSecondId = nullptr);

#endif
