#ifndef KA_DB_ABSTRACT_VIEWPORT_DATA_H
#define KA_DB_ABSTRACT_VIEWPORT_DATA_H

#include "KaAbstractViewPE.h"
#include "KaCmColor.h"
#include "KaDbObjectId.h"
#include "KaGePoint2d.h"
#include "KaGePoint3d.h"
#include "KaGeVector2d.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"
#include "KaDbObject.h"
#include "KaGeVector3d.h"
#include "KaRxMembers.h"

#include <cstdint>

class KaGiToneOperatorParameters;
class KaGsView;

// View data of viewports and view records as the graphics system needs it: one set of operations for
// the viewport entity, viewport records and view records alike. Stateless; every operation takes the
// object first, and an object of another class fails with 63.
class KA_EXPORT KaDbAbstractViewportData : public KaAbstractViewPE
{
public:
  KA_DECLARE_MEMBERS(KaDbAbstractViewportData);

  // View.
  virtual KaGePoint3d target(const KaRxObject* pViewport) const = 0;
  virtual KaGeVector3d direction(const KaRxObject* pViewport) const = 0;
  virtual KaGeVector3d upVector(const KaRxObject* pViewport) const = 0;
  virtual double fieldWidth(const KaRxObject* pViewport) const = 0;
  virtual double fieldHeight(const KaRxObject* pViewport) const = 0;
  virtual bool isPerspective(const KaRxObject* pViewport) const = 0;
  virtual KaGeVector2d viewOffset(const KaRxObject* pViewport) const = 0;
  // Every viewport-like object keeps a view offset.
  virtual bool hasViewOffset(const KaRxObject* pViewport) const;
  virtual double viewTwist(const KaRxObject* pViewport) const = 0;
  virtual void setView(KaRxObject* pViewport, const KaGePoint3d& target, const KaGeVector3d& direction,
                       const KaGeVector3d& upVector, double fieldWidth, double fieldHeight, bool isPerspective,
                       const KaGeVector2d& viewOffset) const = 0;
  virtual void setLensLength(KaRxObject* pViewport, double length) const = 0;
  virtual double lensLength(const KaRxObject* pViewport) const = 0;

  // Clipping.
  virtual bool isFrontClipOn(const KaRxObject* pViewport) const = 0;
  virtual void setFrontClipOn(KaRxObject* pViewport, bool on) const = 0;
  virtual bool isBackClipOn(const KaRxObject* pViewport) const = 0;
  virtual void setBackClipOn(KaRxObject* pViewport, bool on) const = 0;
  virtual bool isFrontClipAtEyeOn(const KaRxObject* pViewport) const = 0;
  virtual void setFrontClipAtEyeOn(KaRxObject* pViewport, bool on) const = 0;
  virtual double frontClipDistance(const KaRxObject* pViewport) const = 0;
  virtual void setFrontClipDistance(KaRxObject* pViewport, double distance) const = 0;
  virtual double backClipDistance(const KaRxObject* pViewport) const = 0;
  virtual void setBackClipDistance(KaRxObject* pViewport, double distance) const = 0;

  // Shading.
  virtual void setRenderMode(KaRxObject* pViewport, int mode) const = 0;
  virtual int renderMode(const KaRxObject* pViewport) const = 0;
  virtual void setVisualStyle(KaRxObject* pViewport, const KaDbObjectId& id) const = 0;
  void setVisualStyle(KaRxObject* pViewport, KaDbStub* pStyle) const override
  {
    setVisualStyle(pViewport, KaDbObjectId(pStyle));
  }
  virtual KaDbObjectId visualStyle(const KaRxObject* pViewport) const = 0;
  virtual void setBackground(KaRxObject* pViewport, const KaDbObjectId& id) const = 0;
  virtual KaDbObjectId background(const KaRxObject* pViewport) const = 0;
  virtual bool isDefaultLightingOn(const KaRxObject* pViewport) const = 0;
  virtual void setDefaultLightingOn(KaRxObject* pViewport, bool on) const = 0;
  virtual int defaultLightingType(const KaRxObject* pViewport) const = 0;
  virtual void setDefaultLightingType(KaRxObject* pViewport, int type) const = 0;

  // UCS.
  virtual bool hasUcs(const KaRxObject* pViewport) const = 0;
  virtual KaDbObjectId ucsName(const KaRxObject* pViewport) const = 0;
  virtual void getUcs(const KaRxObject* pViewport, KaGePoint3d& origin, KaGeVector3d& xAxis,
                      KaGeVector3d& yAxis) const = 0;
  virtual void setUcs(KaRxObject* pViewport, const KaGePoint3d& origin, const KaGeVector3d& xAxis,
                      const KaGeVector3d& yAxis) const = 0;
  // Answer true: the object took the orthographic UCS, or the named one.
  virtual bool setUcs(KaRxObject* pViewport, KaDb::OrthographicView view, const KaDbDatabase* pDb) const = 0;
  virtual bool setUcs(KaRxObject* pViewport, const KaDbObjectId& ucsId) const = 0;
  virtual double elevation(const KaRxObject* pViewport) const = 0;
  virtual void setElevation(KaRxObject* pViewport, double elevation) const = 0;

  // Per-viewport settings.
  virtual bool isUcsSavedWithViewport(const KaRxObject* pViewport) const = 0;
  virtual void setUcsPerViewport(KaRxObject* pViewport, bool saved) const = 0;
  virtual bool isUcsFollowModeOn(const KaRxObject* pViewport) const = 0;
  virtual void setUcsFollowModeOn(KaRxObject* pViewport, bool on) const = 0;
  virtual KaUInt16 circleSides(const KaRxObject* pViewport) const = 0;
  virtual void setCircleSides(KaRxObject* pViewport, KaUInt16 sides) const = 0;
  virtual bool isGridOn(const KaRxObject* pViewport) const = 0;
  virtual void setGridOn(KaRxObject* pViewport, bool on) const = 0;
  virtual KaGeVector2d gridIncrement(const KaRxObject* pViewport) const = 0;
  virtual void setGridIncrement(KaRxObject* pViewport, const KaGeVector2d& increment) const = 0;
  virtual bool isGridBoundToLimits(const KaRxObject* pViewport) const = 0;
  virtual void setGridBoundToLimits(KaRxObject* pViewport, bool on) const = 0;
  virtual bool isGridAdaptive(const KaRxObject* pViewport) const = 0;
  virtual void setGridAdaptive(KaRxObject* pViewport, bool on) const = 0;
  virtual bool isGridSubdivisionRestricted(const KaRxObject* pViewport) const = 0;
  virtual void setGridSubdivisionRestricted(KaRxObject* pViewport, bool on) const = 0;
  virtual bool isGridFollow(const KaRxObject* pViewport) const = 0;
  virtual void setGridFollow(KaRxObject* pViewport, bool on) const = 0;
  virtual KaInt16 gridMajor(const KaRxObject* pViewport) const = 0;
  virtual void setGridMajor(KaRxObject* pViewport, KaInt16 count) const = 0;
  virtual bool isUcsIconVisible(const KaRxObject* pViewport) const = 0;
  virtual void setUcsIconVisible(KaRxObject* pViewport, bool on) const = 0;
  virtual bool isUcsIconAtOrigin(const KaRxObject* pViewport) const = 0;
  virtual void setUcsIconAtOrigin(KaRxObject* pViewport, bool on) const = 0;
  virtual bool isSnapOn(const KaRxObject* pViewport) const = 0;
  virtual void setSnapOn(KaRxObject* pViewport, bool on) const = 0;
  virtual bool isSnapIsometric(const KaRxObject* pViewport) const = 0;
  virtual void setSnapIsometric(KaRxObject* pViewport, bool on) const = 0;
  virtual double snapAngle(const KaRxObject* pViewport) const = 0;
  virtual void setSnapAngle(KaRxObject* pViewport, double angle) const = 0;
  virtual KaGePoint2d snapBase(const KaRxObject* pViewport) const = 0;
  virtual void setSnapBase(KaRxObject* pViewport, const KaGePoint2d& base) const = 0;
  virtual KaGeVector2d snapIncrement(const KaRxObject* pViewport) const = 0;
  virtual void setSnapIncrement(KaRxObject* pViewport, const KaGeVector2d& increment) const = 0;
  virtual KaUInt16 snapIsoPair(const KaRxObject* pViewport) const = 0;
  virtual void setSnapIsoPair(KaRxObject* pViewport, KaUInt16 pair) const = 0;

  // Lighting.
  virtual double brightness(const KaRxObject* pViewport) const = 0;
  virtual void setBrightness(KaRxObject* pViewport, double brightness) const = 0;
  virtual double contrast(const KaRxObject* pViewport) const = 0;
  virtual void setContrast(KaRxObject* pViewport, double contrast) const = 0;
  virtual KaCmColor ambientLightColor(const KaRxObject* pViewport) const = 0;
  virtual void setAmbientLightColor(KaRxObject* pViewport, const KaCmColor& color) const = 0;
  virtual KaDbObjectId sunId(const KaRxObject* pViewport) const = 0;
  // Adds the sun (null for anything not of the class "AcDbSun") to the object's drawing, owned by it.
  virtual KaDbObjectId setSun(KaRxObject* pViewport, KaDbObject* pSun) const = 0;
  virtual void toneOperatorParameters(const KaRxObject* pViewport, KaGiToneOperatorParameters& params) const = 0;
  virtual void setToneOperatorParameters(KaRxObject* pViewport, const KaGiToneOperatorParameters& params) const = 0;

  // The graphics view showing the object, or null.
  virtual KaGsView* gsView(const KaRxObject* pViewport) const = 0;
  virtual void setGsView(KaRxObject* pViewport, KaGsView* pView) const = 0;

  // Shows the view of pSource in pDestination (open for read alike): target, direction, up vector, field,
  // perspective, view offset and lens length. 63 for a source without this protocol.
  void setView(KaRxObject* pDestination, const KaRxObject* pSource) const;
  // An id fit to keep in the object: an id of its own drawing as it is; a visual style of another
  // drawing as the style of that name in the object's drawing (null when it has none); others as given.
  KaDbObjectId compatibleCopyObject(const KaRxObject* pViewport, const KaDbObjectId& id) const;
  // Copies the UCS of pSource (its orthographic view, else its named UCS when that is not erased, else
  // its axes) and then its elevation; nothing at all when pSource keeps no UCS. 63 for a source without
  // this protocol.
  void setUcs(KaRxObject* pDestination, const KaRxObject* pSource) const;
  // Copies the 21 per-viewport settings (UCS per viewport to ambient colour) from pSource; view, UCS,
  // shading and lighting switch stay.
  virtual void setProps(KaRxObject* pDestination, const KaRxObject* pSource) const;
  // The world extents of what the object shows: model space, or paper space for a paper-space view
  // record; entities that cannot say theirs are passed over. False when nothing has extents.
  virtual bool viewExtents(const KaRxObject* pViewport, KaGeExtents3d& extents) const;
  // What a plot of the object covers, in the frame of pMatrix (else the object's eye): the extents of
  // what it shows; with extendOnly the box only grows by what the object adds to it. valid says
  // whether the box holds anything, in and out; the answer is whether the call could judge.
  virtual bool plotExtents(const KaRxObject* pViewport, KaGeExtents3d& extents, bool extendOnly, bool& valid,
                           const KaGeMatrix3d* pMatrix = nullptr) const;
  // The identity of the object's annotation scale; 0 when it has none.
  virtual std::intptr_t annotationScale(const KaRxObject* pViewport) const;
  // Centres the view on the extents given (else viewExtents) and sizes its field to them grown by the
  // factor, the view direction and twist kept; false, the view unchanged, when there is nothing to fit.
  bool zoomExtents(KaRxObject* pViewport, const KaGeExtents3d* pExtents = nullptr,
                   double factor = 1.02) const override;
  // The eye's frame: origin the target, Z the direction (towards the eye), Y the up vector.
  virtual KaGeMatrix3d worldToEye(const KaRxObject* pViewport) const;
  virtual KaGeMatrix3d eyeToWorld(const KaRxObject* pViewport) const;
  // The orthographic UCS the object keeps (kNonOrthoView for none, as the base answers).
  virtual KaDb::OrthographicView orthoUcs(const KaRxObject* pViewport, const KaDbDatabase* pDb) const;
  // The layers frozen in the object, replacing what layers held (none in the base); the setter thaws
  // every layer and freezes those given (the base freezes nothing).
  virtual void frozenLayers(const KaRxObject* pViewport, KaDbObjectIdArray& layers) const;
  virtual void setFrozenLayers(KaRxObject* pViewport, const KaDbObjectIdArray& layers) const;
  // The object whose plot settings plot what the object shows (null in the base).
  virtual KaDbObjectPtr plotDataObject(const KaRxObject* pViewport, bool forWrite) const;
  // Gives a graphics view that is plotting the shading pSource plots with: its render mode and visual
  // style, and the view implementation's transparency and wireframe or hidden-line mode. False when
  // nothing was applied (no graphics view, not plotting, no plot data, shade plot "as displayed"); 63
  // when the plot data object has no plot data, 255 when no graphics system registered "KaGsViewImpl".
  bool applyPlotSettings(KaRxObject* pDestination, const KaRxObject* pSource) const;
  // The navigation cube display in "ACAD_NAV_VCDISPLAY" extended data: 3 when none; 145 for a value
  // outside 0 to 3.
  virtual int navvcubedisplay(const KaRxObject* pViewport) const;
  virtual KaResult setNavvcubedisplay(KaRxObject* pViewport, int value) const;

protected:
  // The extents of the block's entities, each taken into the frame; false when none has any.
  static bool blockExtents(const KaDbObjectId& blockId, const KaGeMatrix3d& frame, KaGeExtents3d& extents);
  // The Y axis of the plane of the direction (arbitrary-axis rule) turned by minus the twist about it.
  static KaGeVector3d upVectorOf(const KaGeVector3d& direction, double twist);
  // The target moved by the view offset along the screen X axis (up x direction) and the up vector.
  static KaGePoint3d offsetTarget(const KaGePoint3d& target, const KaGeVector3d& direction,
                                  const KaGeVector3d& up, const KaGePoint2d& offset);
  // The angle from the screen X axis to the direction's perpendicular, about the direction; 2 pi as 0.
  static double twistOf(const KaGeVector3d& screenX, const KaGeVector3d& direction);
  // The direction, or the Z axis when it has no length.
  static KaGeVector3d directionOr(const KaGeVector3d& direction);
  // The class of suns, registered by the module that models them; 255 when none is.
  static KaRxClass* sunClass();
};

#endif
