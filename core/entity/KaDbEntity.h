#ifndef KA_DB_ENTITY_H
#define KA_DB_ENTITY_H

#include "KaCmColor.h"
#include "KaCmTransparency.h"
#include "KaDbHeaderTypes.h"
#include "KaDbEntityImpl.h"
#include "KaDbFullSubentPath.h"
#include "KaDbGripData.h"
#include "KaDbObject.h"

#include <cstdint>
#include <functional>

class KaDbBlockTableRecord;
class KaDbEntity;
class KaDbEntityImpl;
class KaGePlane;
class KaGeExtents3d;
class KaGeMatrix3d;
class KaGePoint3d;
class KaGeVector3d;
class KaGiDrawableTraits;
class KaGiWorldDraw;
class KaGiViewportDraw;

class KaGePlane;

namespace KaDb
{
enum Visibility : int
{
  kVisible = 0,
  kInvisible = 1
};
enum Planarity : int
{
  kNonPlanar = 0,
  kPlanar = 1,
  kLinear = 2
};
// The kinds of parts an entity can name in a subentity path.
enum SubentType : KaInt32
{
  kNullSubentType = 0,
  kFaceSubentType = 1,
  kEdgeSubentType = 2,
  kVertexSubentType = 3,
  kMlineSubentCache = 4,
  kClassSubentType = 5,
  kAxisSubentType = 6
};
// What a grip edit tells the entity whose grips it showed.
enum GripStat : int
{
  kGripsDone = 0,
  kGripsToBeDeleted = 1,
  kDimDataToBeDeleted = 2
};
// What a drag tells the entity being dragged.
enum DragStat : int
{
  kDragStart = 0,
  kDragEnd = 1,
  kDragAbort = 2
};
// The kinds of object snap an entity can be asked for.
enum OsnapMode : int
{
  kOsModeEnd = 1,
  kOsModeMid = 2,
  kOsModeCen = 3,
  kOsModeNode = 4,
  kOsModeQuad = 5,
  kOsModeIntersec = 6,
  kOsModeIns = 7,
  kOsModePerp = 8,
  kOsModeTan = 9,
  kOsModeNear = 10,
  kOsModeApint = 11,
  kOsModePar = 12,
  kOsModeStart = 13,
  kOsModeCentroid = 14
};
// Which of two entities an intersection may extend beyond its ends.
enum Intersect : int
{
  kOnBothOperands = 0,
  kExtendThis = 1,
  kExtendArg = 2,
  kExtendBoth = 3
};
enum CollisionType : int
{
  kCollisionTypeNone = 0,
  kCollisionTypeSolid = 1
};
} // namespace KaDb

// The graphics markers an entity draws its parts under.
using KaDbGsMarkerArray = KaArray<std::intptr_t>;

// New entities an explode gives, in no database yet.
using KaDbEntityPtrArray = KaArray<KaSmartPtr<KaDbEntity>>;

// The base of every drawable object a block owns: its layer, linetype and linetype scale, colour,
// transparency, lineweight, plot style, material, visual styles and visibility, and the filing of that
// common part. An entity class describes its own fields on top of the entity's (see KaDbEntity.cpp):
// its description names Base = KaDbEntity and ImplBase = KaDbEntityImpl, so that its filing runs the
// common part first and its DXF reading hands the common groups back to the entity record.
//
// Setters take withSubentities last: when true, the entities the entity owns (the attributes of a
// block reference, the vertices of a polyline) get the same value.
class KA_EXPORT KaDbEntity : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbEntity);

  enum VisualStyleType
  {
    kFullVisualStyle = 0,
    kFaceVisualStyle = 1,
    kEdgeVisualStyle = 2
  };

  KaDbEntity();
  ~KaDbEntity() override;

  // ---- Colour ----
  // With its names when the entity refers to a colour object.
  KaCmColor color() const;
  virtual KaCmEntityColor entityColor() const;
  KaUInt16 colorIndex() const;
  KaDbObjectId colorId() const;
  // A named colour of an entity in a drawing takes the drawing's colour object of that name.
  virtual KaResult setColor(const KaCmColor& color, bool withSubentities = true);
  virtual KaResult setColorIndex(KaUInt16 index, bool withSubentities = true);
  // The colour object is opened and checked first; nothing is stored when that fails (thrown).
  virtual KaResult setColorId(const KaDbObjectId& colorId, bool withSubentities = true);

  // ---- Transparency ----
  KaCmTransparency transparency() const;
  virtual KaResult setTransparency(const KaCmTransparency& transparency, bool withSubentities = true);

  // ---- Layer ----
  KaString layer() const;
  KaDbObjectId layerId() const;
  // 122 without a database, 26 for a name the layer table lacks, 451 for a hidden layer unless accepted.
  virtual KaResult setLayer(const KaString& layerName, bool withSubentities = true, bool acceptHiddenLayer = false);
  virtual KaResult setLayer(const KaDbObjectId& layerId, bool withSubentities = true, bool acceptHiddenLayer = false);

  // ---- Linetype ----
  KaString linetype() const;
  KaDbObjectId linetypeId() const;
  // Throws 122 without a database, 37 for a name the linetype table lacks.
  virtual KaResult setLinetype(const KaString& linetypeName, bool withSubentities = true);
  virtual KaResult setLinetype(const KaDbObjectId& linetypeId, bool withSubentities = true);
  double linetypeScale() const;
  virtual KaResult setLinetypeScale(double scale, bool withSubentities = true);

  // ---- Material and visual styles ----
  KaString material() const;
  KaDbObjectId materialId() const;
  virtual KaResult setMaterial(const KaString& materialName, bool withSubentities = true);
  virtual KaResult setMaterial(const KaDbObjectId& materialId, bool withSubentities = true);
  // Throws the invalid-index error for a type above 2.
  KaDbObjectId visualStyleId(VisualStyleType type = kFullVisualStyle) const;
  // 28 for a type above 2.
  virtual KaResult setVisualStyle(const KaDbObjectId& visualStyleId, VisualStyleType type = kFullVisualStyle,
                                  bool withSubentities = true);

  // The material mapper kept in the extended data; null for none. The pointer stays valid while the
  // entity is not changed; materialMapperRef gives a counted holder that outlives a change.
  const KaGiMapper* materialMapper() const;
  KaDbEntityImpl::MapperRef materialMapperRef() const;
  virtual void setMaterialMapper(const KaGiMapper* pMapper, bool withSubentities = true);

  // ---- Lineweight and plot style ----
  KaDb::LineWeight lineWeight() const;
  virtual KaResult setLineWeight(KaDb::LineWeight lineWeight, bool withSubentities = true);
  KaString plotStyleName() const;
  KaDb::PlotStyleNameType getPlotStyleNameId(KaDbObjectId& id) const;
  // 288 in colour-dependent plot style mode; throws 122 without a database.
  virtual KaResult setPlotStyleName(const KaString& name, bool withSubentities = true);
  virtual KaResult setPlotStyleName(KaDb::PlotStyleNameType type, const KaDbObjectId& id = KaDbObjectId::kNull,
                                    bool withSubentities = true);

  // ---- Visibility and shadows ----
  KaDb::Visibility visibility() const;
  virtual KaResult setVisibility(KaDb::Visibility visibility, bool withSubentities = true);
  KaDb::Visibility tempVisibility() const;
  void setTempVisibility(KaDb::Visibility visibility);
  virtual bool castShadows() const;
  virtual void setCastShadows(bool on);
  virtual bool receiveShadows() const;
  virtual void setReceiveShadows(bool on);

  // ---- Defaults and copies of the common part ----
  // The properties, not the visual styles, graphics or links, of another entity.
  void setPropertiesFrom(const KaDbEntity* pSource, bool withSubentities = true);
  // The drawing's current values for what was not set explicitly; 122 without any database, 40 for a
  // database other than the entity's.
  void setDatabaseDefaults(KaDbDatabase* pDb = nullptr, bool withSubentities = false);
  virtual void subSetDatabaseDefaults(KaDbDatabase* pDb, bool withSubentities);

  // The block table record that owns the entity, directly or through other owners; no object is opened.
  KaDbObjectId blockId() const;

  virtual bool isPlanar() const { return false; }
  // 4 (not applicable) for an entity without a plane of its own; nothing is set then.
  virtual KaResult getPlane(KaGePlane& plane, KaDb::Planarity& planarity) const;

  // ---- Graphics system ----
  // Through the highlight overrules to subHighlight: the entity's path in its owner highlighted (or not)
  // by the model of its graphics-cache node; nothing without one. With a subentity path, the parts the
  // path names, once per graphics marker they are drawn under.
  void highlight(bool on = true, bool highlightAll = false) const;
  void highlight(bool on, const KaDbFullSubentPath& path, bool highlightAll = false) const;
  void unhighlight(const KaDbFullSubentPath& path = KaDbFullSubentPath(), bool highlightAll = false) const;
  virtual void subHighlight(bool on, const KaDbFullSubentPath& path, bool highlightAll) const;

  // ---- Subentities (each through the subentity overrules to its sub operation) ----
  // The entity's parts of a kind drawn under a graphics marker, seen at the pick point through the view;
  // the stack holds the entity's id after the block references it was drawn through (innermost first).
  // 4 (not applicable) for an entity without parts of that kind; nothing is appended then.
  KaResult getSubentPathsAtGsMarker(KaInt32 type, std::intptr_t marker, const KaGePoint3d& pickPoint,
                                    const KaGeMatrix3d& viewXform, KaArray<KaDbFullSubentPath>& paths,
                                    const KaDbObjectIdArray* pEntAndInsertStack = nullptr) const;
  // The graphics markers the part a path names is drawn under, appended; 4 for an entity without parts.
  KaResult getGsMarkersAtSubentPath(const KaDbFullSubentPath& path, KaDbGsMarkerArray& markers) const;
  // A new entity in no database for the part a path names; null when the entity has no such part.
  KaSmartPtr<KaDbEntity> subentPtr(const KaDbFullSubentPath& path) const;
  KaResult deleteSubentPaths(const KaArray<KaDbFullSubentPath>& paths);
  KaResult addSubentPaths(const KaArray<KaDbFullSubentPath>& paths);
  KaResult transformSubentPathsBy(const KaArray<KaDbFullSubentPath>& paths, const KaGeMatrix3d& xform);
  KaResult getSubentClassId(const KaDbFullSubentPath& path, KaString* pClassId) const;
  KaResult getSubentPathGeomExtents(const KaDbFullSubentPath& path, KaGeExtents3d& extents) const;
  // The transform a compound entity draws its contents through; the base answers 4 with the identity.
  KaResult getCompoundObjectTransform(KaGeMatrix3d& xform) const;
  // The grips of the part a path names, appended (through the grip-points extension of the class for a
  // class without parts of its own: 3 without one).
  KaResult getGripPointsAtSubentPath(const KaDbFullSubentPath& path, KaDbGripDataPtrArray& grips,
                                     double curViewUnitSize, int gripSize, const KaGeVector3d& curViewDir,
                                     int bitFlags) const;
  // Moves the grips whose application data is given, of the parts the paths name, by the offset.
  KaResult moveGripPointsAtSubentPaths(const KaArray<KaDbFullSubentPath>& paths, const KaDbVoidPtrArray& appData,
                                       const KaGeVector3d& offset, int bitFlags);
  void subentGripStatus(KaDb::GripStat status, const KaDbFullSubentPath& path);

  // ---- Grips and stretch points (each through the grip overrules to its sub operation) ----
  // Without a grip-points extension on the class the base answers 3 and appends nothing.
  KaResult getGripPoints(KaArray<KaGePoint3d>& points) const;
  KaResult getGripPoints(KaDbGripDataPtrArray& grips, double curViewUnitSize, int gripSize,
                         const KaGeVector3d& curViewDir, int bitFlags) const;
  // Without an extension: 5 for no indices, else the whole entity moved by the offset.
  KaResult moveGripPointsAt(const KaArray<int>& indices, const KaGeVector3d& offset);
  KaResult moveGripPointsAt(const KaDbVoidPtrArray& gripAppData, const KaGeVector3d& offset, int bitFlags);
  KaResult getStretchPoints(KaArray<KaGePoint3d>& points) const;
  // Without an extension: 5 for no indices, else 3.
  KaResult moveStretchPointsAt(const KaArray<int>& indices, const KaGeVector3d& offset);
  void gripStatus(KaDb::GripStat status);
  virtual void dragStatus(KaDb::DragStat status);

  // ---- Listing ----
  // Through the properties overrules to subList; the base lists nothing of its own.
  void list() const;
  virtual void subList() const;

  // ---- Object snaps, transforms and geometry (KaDbEntityOsnap.cpp, KaDbEntityTransform.cpp,
  // KaDbEntityGeometry.cpp; each through the overrules of its kind to its sub operation) ----
  // The snap points of a kind near the pick point, appended; without a grip-points extension on the
  // class the base answers 3 and appends nothing. The form with the insertion matrix is for an entity
  // drawn through block references.
  KaResult getOsnapPoints(KaDb::OsnapMode mode, std::intptr_t gsSelectionMark, const KaGePoint3d& pickPoint,
                          const KaGePoint3d& lastPoint, const KaGeMatrix3d& viewXform,
                          KaArray<KaGePoint3d>& snapPoints) const;
  KaResult getOsnapPoints(KaDb::OsnapMode mode, std::intptr_t gsSelectionMark, const KaGePoint3d& pickPoint,
                          const KaGePoint3d& lastPoint, const KaGeMatrix3d& viewXform,
                          KaArray<KaGePoint3d>& snapPoints, const KaGeMatrix3d& insertionMat) const;
  bool isContentSnappable() const;
  // The base takes no matrix: 137 for one that does not scale uniformly at right angles, else 4. Classes
  // that cannot take a matrix say so and stay as they were.
  KaResult transformBy(const KaGeMatrix3d& xform);
  bool cloneMeForDragging();
  bool hideMeForDragging() const;
  // The world box of the entity's geometry; the base takes the box of what it draws (212 for nothing).
  KaResult getGeomExtents(KaGeExtents3d& extents) const;
  // The points where the entity meets another, appended; through the intersection extension of the
  // class (3 without one).
  KaResult intersectWith(const KaDbEntity* pOther, KaDb::Intersect intType, KaArray<KaGePoint3d>& points,
                         std::intptr_t thisGsMarker = 0, std::intptr_t otherGsMarker = 0) const;
  KaResult intersectWith(const KaDbEntity* pOther, KaDb::Intersect intType, const KaGePlane& projPlane,
                         KaArray<KaGePoint3d>& points, std::intptr_t thisGsMarker = 0,
                         std::intptr_t otherGsMarker = 0) const;
  // The same for the boxes of the two entities; no overrule takes these.
  KaResult boundingBoxIntersectWith(const KaDbEntity* pOther, KaDb::Intersect intType,
                                    KaArray<KaGePoint3d>& points, std::intptr_t thisGsMarker = 0,
                                    std::intptr_t otherGsMarker = 0) const;
  KaResult boundingBoxIntersectWith(const KaDbEntity* pOther, KaDb::Intersect intType, const KaGePlane& projPlane,
                                    KaArray<KaGePoint3d>& points, std::intptr_t thisGsMarker = 0,
                                    std::intptr_t otherGsMarker = 0) const;
  // The base's coordinate system is the world's.
  virtual void getEcs(KaGeMatrix3d& ecs) const;
  virtual KaDb::CollisionType collisionType() const;

  // ---- Drawing ----
  // Hand the common properties to the traits, then the class's own geometry (see the sub operations).
  unsigned setAttributes(KaGiDrawableTraits* pTraits) const override;
  bool worldDraw(KaGiWorldDraw* pWd) const override;
  void viewportDraw(KaGiViewportDraw* pVd) const override;
  // Tells the graphics cache, when there is one, and sets the graphics-modified flag.
  void recordGraphicsModified(bool modified = true);
  // ---- Copies and explode (KaDbEntityClone.cpp; the first two in KaDbEntityTransform.cpp, through the
  // transform overrules) ----
  // A transformed copy in no database, moved by its own transformBy; a non-zero result leaves pCopy null.
  KaResult getTransformedCopy(const KaGeMatrix3d& xform, KaSmartPtr<KaDbEntity>& pCopy) const;
  // The simpler entities the entity is made of, new and in no database (4 for a class that has none).
  KaResult explode(KaDbEntityPtrArray& pieces) const;
  // The pieces of explode, each with this entity's extended data, appended to the block; their ids go
  // after what pIds held. Nothing is appended when explode fails.
  virtual KaResult explodeToBlock(KaDbBlockTableRecord* pBlock, KaDbObjectIdArray* pIds = nullptr);
  // Geometry only, through the entity module (3 when it cannot be loaded).
  virtual KaResult explodeGeometry(KaDbEntityPtrArray& pieces) const;
  virtual KaResult explodeGeometryToBlock(KaDbBlockTableRecord* pBlock, KaDbObjectIdArray* pIds = nullptr);
  // A copy's subentities are new copies of the source's, never the source's own.
  void copyFrom(const KaRxObject* pSource) override;
  // Into the entity list of an owner that keeps one; else the object base's (dictionaries only).
  void appendToOwner(KaDbIdPair& pair, KaDbObject* pOwner, KaDbIdMapping& mapping) override;
  // The clone starts with this entity's graphics-modified state.
  KaSmartPtr<KaDbObject> subDeepClone(KaDbIdMapping& mapping, KaDbObject* pOwner, bool isPrimary) const override;
  KaSmartPtr<KaDbObject> subWblockClone(KaDbIdMapping& mapping, KaDbObject* pOwner, bool isPrimary) const override;
  void subHandOverTo(KaDbObject* pNewObject) override;
  void subSwapIdWith(const KaDbObjectId& otherId, bool swapXData, bool swapExtDict) override;
  // The link record of the old entity chain moves to the replacement (63 for a replacement that is no
  // entity, before anything moves).

  // The DXF type warnings name the entity by: its class's DXF name (class name without one); an
  // entity carried for a class not built answers the type it was read as.
  virtual KaString dxfTypeName() const;
  // "<DXFTYPE> handle <HEX>", the head of a warning about the entity.
  KaString warningName() const;

  // ---- Object overrides ----
  KaResult subOpen(KaDb::OpenMode mode) override;
  KaResult subErase(bool erasing) override;
  KaGiDrawable* drawable() override { return this; }
  void applyPartialUndo(KaDbDwgFiler* pFiler, KaRxClass* pClass) override;

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
  KaResult dxfInFields_R12(KaDbDxfFiler* pFiler) override;
  void dxfOutFields_R12(KaDbDxfFiler* pFiler) const override;

protected:
  friend class KaDbVisibilityOverrule;
  friend class KaDbOsnapOverrule;
  friend class KaDbTransformOverrule;
  friend class KaDbGeometryOverrule;
  virtual KaResult subGetOsnapPoints(KaDb::OsnapMode mode, std::intptr_t gsSelectionMark,
                                     const KaGePoint3d& pickPoint, const KaGePoint3d& lastPoint,
                                     const KaGeMatrix3d& viewXform, KaArray<KaGePoint3d>& snapPoints) const;
  virtual KaResult subGetOsnapPoints(KaDb::OsnapMode mode, std::intptr_t gsSelectionMark,
                                     const KaGePoint3d& pickPoint, const KaGePoint3d& lastPoint,
                                     const KaGeMatrix3d& viewXform, KaArray<KaGePoint3d>& snapPoints,
                                     const KaGeMatrix3d& insertionMat) const;
  virtual bool subIsContentSnappable() const;
  virtual KaResult subTransformBy(const KaGeMatrix3d& xform);
  virtual bool subCloneMeForDragging();
  virtual bool subHideMeForDragging() const;
  virtual KaResult subGetGeomExtents(KaGeExtents3d& extents) const;
  virtual KaResult subIntersectWith(const KaDbEntity* pOther, KaDb::Intersect intType, KaArray<KaGePoint3d>& points,
                                    std::intptr_t thisGsMarker, std::intptr_t otherGsMarker) const;
  virtual KaResult subIntersectWith(const KaDbEntity* pOther, KaDb::Intersect intType, const KaGePlane& projPlane,
                                    KaArray<KaGePoint3d>& points, std::intptr_t thisGsMarker,
                                    std::intptr_t otherGsMarker) const;
  virtual KaResult subGetTransformedCopy(const KaGeMatrix3d& xform, KaSmartPtr<KaDbEntity>& pCopy) const;
  virtual KaResult subExplode(KaDbEntityPtrArray& pieces) const;
  // Layer, colour, linetype and the rest handed to sub-entity traits; answers the drawable flags.
  virtual unsigned subSetAttributes(KaGiDrawableTraits* pTraits) const;
  // The base draws only what an attached stored-graphics extension draws.
  virtual bool subWorldDraw(KaGiWorldDraw* pWd) const;
  virtual void subViewportDraw(KaGiViewportDraw* pVd) const;
  friend class KaDbSubentityOverrule;
  friend class KaDbHighlightOverrule;
  virtual KaResult subGetSubentPathsAtGsMarker(KaInt32 type, std::intptr_t marker, const KaGePoint3d& pickPoint,
                                               const KaGeMatrix3d& viewXform, KaArray<KaDbFullSubentPath>& paths,
                                               const KaDbObjectIdArray* pEntAndInsertStack) const;
  virtual KaResult subGetGsMarkersAtSubentPath(const KaDbFullSubentPath& path, KaDbGsMarkerArray& markers) const;
  virtual KaSmartPtr<KaDbEntity> subSubentPtr(const KaDbFullSubentPath& path) const;
  virtual KaResult subDeleteSubentPaths(const KaArray<KaDbFullSubentPath>& paths);
  virtual KaResult subAddSubentPaths(const KaArray<KaDbFullSubentPath>& paths);
  virtual KaResult subTransformSubentPathsBy(const KaArray<KaDbFullSubentPath>& paths, const KaGeMatrix3d& xform);
  virtual KaResult subGetSubentClassId(const KaDbFullSubentPath& path, KaString* pClassId) const;
  virtual KaResult subGetSubentPathGeomExtents(const KaDbFullSubentPath& path, KaGeExtents3d& extents) const;
  virtual KaResult subGetCompoundObjectTransform(KaGeMatrix3d& xform) const;
  virtual KaResult subGetGripPointsAtSubentPath(const KaDbFullSubentPath& path, KaDbGripDataPtrArray& grips,
                                                double curViewUnitSize, int gripSize, const KaGeVector3d& curViewDir,
                                                int bitFlags) const;
  virtual KaResult subMoveGripPointsAtSubentPaths(const KaArray<KaDbFullSubentPath>& paths,
                                                  const KaDbVoidPtrArray& appData, const KaGeVector3d& offset,
                                                  int bitFlags);
  virtual void subSubentGripStatus(KaDb::GripStat status, const KaDbFullSubentPath& path);
  friend class KaDbGripOverrule;
  virtual KaResult subGetGripPoints(KaArray<KaGePoint3d>& points) const;
  virtual KaResult subGetGripPoints(KaDbGripDataPtrArray& grips, double curViewUnitSize, int gripSize,
                                    const KaGeVector3d& curViewDir, int bitFlags) const;
  virtual KaResult subMoveGripPointsAt(const KaArray<int>& indices, const KaGeVector3d& offset);
  virtual KaResult subMoveGripPointsAt(const KaDbVoidPtrArray& gripAppData, const KaGeVector3d& offset, int bitFlags);
  virtual KaResult subGetStretchPoints(KaArray<KaGePoint3d>& points) const;
  virtual KaResult subMoveStretchPointsAt(const KaArray<int>& indices, const KaGeVector3d& offset);
  virtual void subGripStatus(KaDb::GripStat status);
  explicit KaDbEntity(KaDbObjectImpl* pImpl);
  // Visibility as the entity keeps it; overrules reach these through visibility and setVisibility.
  virtual KaDb::Visibility subVisibility() const;
  virtual KaResult subSetVisibility(KaDb::Visibility visibility, bool withSubentities);
  // The same setter on every entity the entity owns.
  void forEachSubentity(const std::function<void(KaDbEntity*)>& f);
};

using KaDbEntityPtr = KaSmartPtr<KaDbEntity>;

// The box of everything the object draws, through the fast extents calculator; false when it draws nothing.
KA_EXPORT bool getObjectExtents(const KaDbObject* pObject, KaGeExtents3d& extents);
// Tells the model of the entity's graphics-cache node that the entity changed; 101 for an id that opens
// as no entity.
KA_EXPORT KaResult kadbEntUpd(const KaDbObjectId& id);

#endif
