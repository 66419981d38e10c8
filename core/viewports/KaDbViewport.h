#ifndef KA_DB_VIEWPORT_H
#define KA_DB_VIEWPORT_H

#include "KaCmColor.h"
#include "KaDbEntity.h"
#include "KaDbFixedClassMembers.h"
#include "KaGePoint2d.h"
#include "KaGePoint3d.h"
#include "KaGeVector2d.h"
#include "KaGeVector3d.h"
#include "KaGeMatrix3d.h"

class KaDbAnnotationScale;
class KaGiToneOperatorParameters;
class KaDbViewportImpl;
class KaDbXrefObjectId;
class KaGsView;

// A paper-space viewport: a rectangle in a layout's block through which a view of model space is shown
// and plotted. Besides the rectangle it keeps a whole view (target, direction, height, lens, clipping,
// twist, render mode, visual style), its own UCS, snap and grid, the layers frozen in it, an optional
// clipping entity and a word of status flags (filed whole, bits without meaning kept).
class KA_EXPORT KaDbViewport : public KaDbEntity
{
public:
  KA_DB_DECLARE_FIXED_MEMBERS(KaDbViewport);

  // Status flags as filed (DWG word, DXF group 90).
  enum StatusFlag : KaUInt32
  {
    kPerspective = 0x1,
    kFrontClip = 0x2,
    kBackClip = 0x4,
    kUcsFollow = 0x8,
    kFrontClipNotAtEye = 0x10,
    kUcsIconVisible = 0x20,
    kUcsIconAtOrigin = 0x40,
    kFastZoom = 0x80,
    kSnap = 0x100,
    kGrid = 0x200,
    kIsometricSnap = 0x400,
    kHideInPlot = 0x800,
    kLocked = 0x4000,
    kTransparent = 0x8000,
    kNonRectClip = 0x10000,
    kOff = 0x20000,
    kGridNotBoundToLimits = 0x40000,
    kAdaptiveGrid = 0x80000,
    kGridSubdivisionNotRestricted = 0x100000,
    kGridFollow = 0x200000,
    kDefaultStatus = 0x88060,
  };

  enum StandardScaleType
  {
    kScaleToFit = 0,
    kCustomScale = 1,
    k1_1 = 2,
    k1_2 = 3,
    k1_4 = 4,
    k1_5 = 5,
    k1_8 = 6,
    k1_10 = 7,
    k1_16 = 8,
    k1_20 = 9,
    k1_30 = 10,
    k1_40 = 11,
    k1_50 = 12,
    k1_100 = 13,
    k2_1 = 14,
    k4_1 = 15,
    k8_1 = 16,
    k10_1 = 17,
    k100_1 = 18,
    k1_128in_1ft = 19,
    k1_64in_1ft = 20,
    k1_32in_1ft = 21,
    k1_16in_1ft = 22,
    k3_32in_1ft = 23,
    k1_8in_1ft = 24,
    k3_16in_1ft = 25,
    k1_4in_1ft = 26,
    k3_8in_1ft = 27,
    k1_2in_1ft = 28,
    k3_4in_1ft = 29,
    k1in_1ft = 30,
    k3in_1ft = 31,
    k6in_1ft = 32,
    k1ft_1ft = 33,
    k1and1_2in_1ft = 34,
  };

  enum ShadePlotType
  {
    kAsDisplayed = 0,
    kWireframe = 1,
    kHidden = 2,
    kRendered = 3,
    kVisualStyle = 4,
    kRenderPreset = 5,
  };

  KaDbViewport();
  explicit KaDbViewport(KaDbViewportImpl* pImpl);

  // Paper rectangle; width, height below 1e-50 throw result 5.
  KaGePoint3d centerPoint() const;
  void setCenterPoint(const KaGePoint3d& center);
  double width() const;
  void setWidth(double width);
  double height() const;
  void setHeight(double height);

  // The view of model space.
  KaGePoint3d viewTarget() const;
  void setViewTarget(const KaGePoint3d& target);
  KaGeVector3d viewDirection() const;
  void setViewDirection(const KaGeVector3d& direction);
  double viewHeight() const;
  void setViewHeight(double height);
  KaGePoint2d viewCenter() const;
  void setViewCenter(const KaGePoint2d& center);
  double twistAngle() const;
  void setTwistAngle(double angle);
  double lensLength() const;
  void setLensLength(double length);
  double frontClipDistance() const;
  void setFrontClipDistance(double distance);
  double backClipDistance() const;
  void setBackClipDistance(double distance);
  // 0 to 6; other values are stored as 0.
  KaUInt8 renderMode() const;
  void setRenderMode(int mode);

  // Status flags, a bit each.
  KaUInt32 statusFlags() const;
  bool isPerspectiveOn() const;
  void setPerspectiveOn();
  void setPerspectiveOff();
  bool isFrontClipOn() const;
  void setFrontClipOn();
  void setFrontClipOff();
  bool isBackClipOn() const;
  void setBackClipOn();
  void setBackClipOff();
  bool isUcsFollowModeOn() const;
  void setUcsFollowModeOn();
  void setUcsFollowModeOff();
  bool isFrontClipAtEyeOn() const;
  void setFrontClipAtEyeOn();
  void setFrontClipAtEyeOff();
  bool isUcsIconVisible() const;
  void setUcsIconVisible();
  void setUcsIconInvisible();
  bool isUcsIconAtOrigin() const;
  void setUcsIconAtOrigin();
  void setUcsIconAtCorner();
  bool isFastZoomOn() const;
  void setFastZoomOn();
  void setFastZoomOff();
  bool isSnapOn() const;
  void setSnapOn();
  void setSnapOff();
  bool isGridOn() const;
  void setGridOn();
  void setGridOff();
  bool isSnapIsometric() const;
  void setSnapIsometric();
  void setSnapStandard();
  bool hiddenLinesRemoved() const;
  void removeHiddenLines();
  void showHiddenLines();
  bool isLocked() const;
  void setLocked();
  void setUnlocked();
  // Every viewport is transparent; the setters change nothing.
  bool isTransparent() const;
  void setTransparent();
  void setOpaque();
  bool isNonRectClipOn() const;
  void setNonRectClipOn();
  void setNonRectClipOff();
  bool isGridBoundToLimits() const;
  void setGridBoundToLimits(bool bound);
  bool isGridAdaptive() const;
  void setGridAdaptive(bool adaptive);
  bool isGridSubdivisionRestricted() const;
  void setGridSubdivisionRestricted(bool restricted);
  bool isGridFollow() const;
  void setGridFollow(bool follow);
  KaUInt16 gridMajor() const;
  void setGridMajor(KaUInt16 count);

  // On and off (status bit 17).
  bool isOn() const;
  void setOn();
  void setOff();

  // Snap and grid.
  double snapAngle() const;
  void setSnapAngle(double angle);
  KaGePoint2d snapBasePoint() const;
  void setSnapBasePoint(const KaGePoint2d& base);
  // A component below 1e-13 leaves the increment as it was.
  KaGeVector2d snapIncrement() const;
  void setSnapIncrement(const KaGeVector2d& increment);
  KaInt16 snapIsoPair() const;
  void setSnapIsoPair(KaInt16 pair);
  KaGeVector2d gridIncrement() const;
  void setGridIncrement(const KaGeVector2d& increment);
  KaUInt16 circleSides() const;
  void setCircleSides(KaUInt16 sides);

  // Layers frozen in this viewport, in the order they were frozen.
  bool isLayerFrozenInViewport(const KaDbObjectId& layerId) const;
  // Appends the frozen layers that are not erased to ids (which keeps what it held).
  void getFrozenLayerList(KaDbObjectIdArray& ids) const;
  void freezeLayersInViewport(const KaDbObjectIdArray& layerIds);
  void thawLayersInViewport(const KaDbObjectIdArray& layerIds);
  void thawAllLayersInViewport();

  // Plot style table of the viewport.
  KaString plotStyleSheet() const;
  KaString effectivePlotStyleSheet() const;
  void setPlotStyleSheet(const KaString& name);

  // The viewport's UCS. Axes that are not perpendicular throw result 148.
  void getUcs(KaGePoint3d& origin, KaGeVector3d& xAxis, KaGeVector3d& yAxis) const;
  KaDbObjectId ucsName() const;
  double elevation() const;
  void setElevation(double elevation);
  bool isUcsOrthographic(KaDb::OrthographicView& view, const KaDbDatabase* pDb = nullptr) const;
  bool isUcsSavedWithViewport() const;
  void setUcsPerViewport(bool saved);
  void setUcs(const KaGePoint3d& origin, const KaGeVector3d& xAxis, const KaGeVector3d& yAxis);
  void setUcs(KaDb::OrthographicView view, const KaDbDatabase* pDb = nullptr);
  void setUcs(const KaDbObjectId& ucsId);
  void setUcsToWorld();
  KaDb::OrthographicView ucsOrthographicType() const;
  KaDbObjectId ucsBaseId() const;

  // Non-rectangular clipping by an entity's outline (status bit 16 follows the id).
  KaDbObjectId nonRectClipEntityId() const;
  void setNonRectClipEntityId(const KaDbObjectId& clipEntityId);
  // The rectangle becomes the clip entity's bounds, the view re-aimed so that model space keeps its
  // scale and place on the sheet (not in perspective). Nothing while the drawing loads or converts.
  void applyClipBoundary(const KaDbEntity* pClip);
  // As the clip entity's reactor: its changes refit the viewport; erasing it erases the viewport too.
  void modified(const KaDbObject* pObject) override;
  void erased(const KaDbObject* pObject, bool erasing) override;

  // Paper height : view height.
  double customScale() const;
  void setCustomScale(double scale);
  StandardScaleType standardScale() const;
  void setStandardScale(StandardScaleType type);

  // Position in the layout's viewport list: 1 the overall viewport, -1 off or not listed.
  KaInt16 number() const;

  // Rendering and lighting of the view.
  KaDbObjectId visualStyle() const;
  void setVisualStyle(const KaDbObjectId& visualStyleId);
  KaDbObjectId background() const;
  void setBackground(const KaDbObjectId& backgroundId);
  bool isDefaultLightingOn() const;
  void setDefaultLightingOn(bool on);
  KaUInt8 defaultLightingType() const;
  void setDefaultLightingType(KaUInt8 type);
  double brightness() const;
  void setBrightness(double brightness);
  double contrast() const;
  void setContrast(double contrast);
  KaCmColor ambientLightColor() const;
  void setAmbientLightColor(const KaCmColor& color);
  KaDbObjectId sunId() const;
  // Adds pSun to the viewport's database, owned by the viewport; result 122 without a database.
  KaDbObjectId setSun(KaDbObject* pSun);
  // Exposure settings kept in the extension dictionary; the defaults when none are stored.
  void toneOperatorParameters(KaGiToneOperatorParameters& params) const;
  void setToneOperatorParameters(const KaGiToneOperatorParameters& params);

  // The viewport's own annotation scale ("ASDK_XREC_ANNOTATION_SCALE_INFO" of its extension
  // dictionary): the collection's context of its name; without one the drawing's unit scale (null
  // outside a drawing). Setting the scale it answers already writes nothing.
  KaSmartPtr<KaDbAnnotationScale> annotationScale() const;
  // 5 for a scale without identity or one the drawing's scale list does not name.
  KaResult setAnnotationScale(const KaDbAnnotationScale* pScale);

  // Links to a named view of the model (perhaps inside an external reference), to a named sheet view and
  // to a label block reference, kept in "ASDK_XREC_VIEWS" of the extension dictionary. Setters: 401 for
  // an id that is not a view record (a block reference), nothing written; the model view 406 for an
  // external object that is no view, 444 for a host object that is none. Getters: null when not linked;
  // 441 when the link is flagged but its id is gone. Removers do nothing where nothing is linked.
  void setModelView(const KaDbXrefObjectId& viewId);
  KaDbXrefObjectId getModelView() const;
  void removeModelView();
  // Takes view, UCS and view properties from the linked model view: 419 when none is linked, 445 when
  // the link cannot be read or no longer resolves, 404 when it resolves to no view record.
  KaResult syncModelView();
  void setSheetView(const KaDbObjectId& viewId);
  KaDbObjectId getSheetView() const;
  void removeSheetView();
  void setLabelBlock(const KaDbObjectId& blockReferenceId);
  KaDbObjectId getLabelBlock() const;
  void removeLabelBlock();

  // Shade plot: mode 2 (hidden) sets status bit 11, every other mode clears it.
  ShadePlotType shadePlot() const;
  KaDbObjectId shadePlotId() const;
  void setShadePlot(ShadePlotType mode);
  void setShadePlot(ShadePlotType mode, const KaDbObjectId& shadePlotId);
  bool plotWireframe() const;
  bool plotAsRaster() const;

  // The bound graphics view; not owned, not filed.
  KaGsView* gsView() const;
  void setGsView(KaGsView* pView);

  // Always result 3: drawing is the graphics system's.
  void updateDisplay() const;
  // Fits the view round what it shows (model space; the sheet for the overall viewport) with a margin
  // of 1.02; a viewport showing nothing keeps its view.
  void zoomExtents();

  KaResult subClose() override;
  KaResult subErase(bool erasing) override;
  // Viewport traits get the view's scene, lighting and exposure settings.
  unsigned subSetAttributes(KaGiDrawableTraits* pTraits) const override;
  // The frame of a floating viewport not clipped by an entity; the overall viewport draws nothing.
  bool subWorldDraw(KaGiWorldDraw* pWd) const override;
  // Model space as the viewport shows it, as new paper-space entities clipped to its outline (the entity
  // module's work, loaded by name); 153 for the overall viewport and one in no drawing, nothing appended.
  KaResult explodeGeometry(KaDbEntityPtrArray& pieces) const override;
  void subSetDatabaseDefaults(KaDbDatabase* pDb, bool withSubentities) override;
  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;
  KaResult subGetClassID(KaString* pClassId) const override;

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
  KaResult dxfInFields_R12(KaDbDxfFiler* pFiler) override;
  void dxfOutFields_R12(KaDbDxfFiler* pFiler) const override;

  // As above; entities of the classes given come out whole, not clipped.
  virtual KaResult explodeGeometry(KaDbEntityPtrArray& pieces, const KaArray<const KaRxClass*>& unclipped) const;
  // Model-space world coordinates to this viewport's paper-space world coordinates (the entity module's).
  KaGeMatrix3d msWcsToPsWcs() const;
};

// The viewport's clip loops (a vertex count per loop, their points): those of its clip entity when
// non-rectangular clipping is on and the entity is there (curves as chords within the deviation; 0: a
// ten-thousandth of each radius), else its rectangle (lower-left, upper-left, upper-right, lower-right, Z 0).
KA_EXPORT bool kadbExtractViewportClippingBoundary(const KaDbViewport* pViewport, KaArray<int>& counts,
                                                   KaArray<KaGePoint3d>& points, double deviation = 0.0);

using KaDbViewportPtr = KaSmartPtr<KaDbViewport>;

#endif
