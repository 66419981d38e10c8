/*
 * Declares an adapter through which callers read and set the view part of a table record without
 * knowing its class: the record comes in as a KaRxObject with each call. The class declares no
 * fields, so its setters can be const; what they change is the record passed in. The adapters for
 * named views and for viewport records derive from it. The first replaces hasUcs, the second
 * ucsName, getUcs and elevation, and both add the drawing aids, such as grid and snap, that this
 * level does not declare.
 */
#ifndef KA_DB_ABSTRACT_VIEWPORT_DATA_FOR_ABSTRACT_VIEW_TAB_REC_H
#define KA_DB_ABSTRACT_VIEWPORT_DATA_FOR_ABSTRACT_VIEW_TAB_REC_H

#include "KaDbAbstractViewportData.h"
#include "KaRxMembers.h"

// View data shared by the view and viewport table records: the stored view, clipping, shading, UCS
// and lighting. Setters make a record open for read writable for the call.
class KA_EXPORT KaDbAbstractViewportDataForAbstractViewTabRec : public KaDbAbstractViewportData
{
public:
  KA_DECLARE_MEMBERS(KaDbAbstractViewportDataForAbstractViewTabRec);

  // The orthographic type its UCS passes the record's test for with the database given, else 0.
  KaDb::OrthographicView orthoUcs(const KaRxObject* pViewport, const KaDbDatabase* pDb) const override;
  KaGePoint3d target(const KaRxObject* pViewport) const override;
  KaGeVector3d direction(const KaRxObject* pViewport) const override;
  KaGeVector3d upVector(const KaRxObject* pViewport) const override;
  double fieldWidth(const KaRxObject* pViewport) const override;
  double fieldHeight(const KaRxObject* pViewport) const override;
  bool isPerspective(const KaRxObject* pViewport) const override;
  KaGeVector2d viewOffset(const KaRxObject* pViewport) const override;
  double viewTwist(const KaRxObject* pViewport) const override;
  void setLensLength(KaRxObject* pViewport, double length) const override;
  double lensLength(const KaRxObject* pViewport) const override;
  bool isFrontClipOn(const KaRxObject* pViewport) const override;
  void setFrontClipOn(KaRxObject* pViewport, bool on) const override;
  bool isBackClipOn(const KaRxObject* pViewport) const override;
  void setBackClipOn(KaRxObject* pViewport, bool on) const override;
  bool isFrontClipAtEyeOn(const KaRxObject* pViewport) const override;
  void setFrontClipAtEyeOn(KaRxObject* pViewport, bool on) const override;
  double frontClipDistance(const KaRxObject* pViewport) const override;
  void setFrontClipDistance(KaRxObject* pViewport, double distance) const override;
  double backClipDistance(const KaRxObject* pViewport) const override;
  void setBackClipDistance(KaRxObject* pViewport, double distance) const override;
  void setRenderMode(KaRxObject* pViewport, int mode) const override;
  int renderMode(const KaRxObject* pViewport) const override;
  void setVisualStyle(KaRxObject* pViewport, const KaDbObjectId& id) const override;
  KaDbObjectId visualStyle(const KaRxObject* pViewport) const override;
  void setBackground(KaRxObject* pViewport, const KaDbObjectId& id) const override;
  KaDbObjectId background(const KaRxObject* pViewport) const override;
  bool isDefaultLightingOn(const KaRxObject* pViewport) const override;
  void setDefaultLightingOn(KaRxObject* pViewport, bool on) const override;
  int defaultLightingType(const KaRxObject* pViewport) const override;
  void setDefaultLightingType(KaRxObject* pViewport, int type) const override;
  // Named views override this and answer from whether a UCS is associated with the view.
  bool hasUcs(const KaRxObject* pViewport) const override;
  // Viewport records override this together with getUcs and elevation: a record that does not keep
  // its own UCS answers all three from the drawing. The three must stay in step, or a caller would
  // pair the name of one UCS with the axes of another.
  KaDbObjectId ucsName(const KaRxObject* pViewport) const override;
  void getUcs(const KaRxObject* pViewport, KaGePoint3d& origin, KaGeVector3d& xAxis,
              KaGeVector3d& yAxis) const override;
  // Of the three overloads, the ones taking a type or an id return a bool, and the one taking axes
  // returns nothing. A derived class that overrides one of them hides the other two from calls
  // made through its own type, so it must override all three or add a using declaration.
  bool setUcs(KaRxObject* pViewport, KaDb::OrthographicView view, const KaDbDatabase* pDb) const override;
  bool setUcs(KaRxObject* pViewport, const KaDbObjectId& ucsId) const override;
  void setUcs(KaRxObject* pViewport, const KaGePoint3d& origin, const KaGeVector3d& xAxis,
              const KaGeVector3d& yAxis) const override;
  // The two field sizes are neighbouring doubles, width first, so the compiler does not notice
  // when a caller swaps them.
  void setView(KaRxObject* pViewport, const KaGePoint3d& target, const KaGeVector3d& direction,
               const KaGeVector3d& upVector, double fieldWidth, double fieldHeight, bool isPerspective,
               const KaGeVector2d& viewOffset) const override;
  double elevation(const KaRxObject* pViewport) const override;
  void setElevation(KaRxObject* pViewport, double elevation) const override;
  double brightness(const KaRxObject* pViewport) const override;
  void setBrightness(KaRxObject* pViewport, double brightness) const override;
  double contrast(const KaRxObject* pViewport) const override;
  void setContrast(KaRxObject* pViewport, double contrast) const override;
  KaCmColor ambientLightColor(const KaRxObject* pViewport) const override;
  void setAmbientLightColor(KaRxObject* pViewport, const KaCmColor& color) const override;
  KaDbObjectId sunId(const KaRxObject* pViewport) const override;
  KaDbObjectId setSun(KaRxObject* pViewport, KaDbObject* pSun) const override;
  void toneOperatorParameters(const KaRxObject* pViewport, KaGiToneOperatorParameters& params) const override;
  void setToneOperatorParameters(KaRxObject* pViewport, const KaGiToneOperatorParameters& params) const override;
};

#endif
