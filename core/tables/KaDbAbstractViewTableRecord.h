#ifndef KA_DB_ABSTRACT_VIEW_TABLE_RECORD_H
#define KA_DB_ABSTRACT_VIEW_TABLE_RECORD_H

class KaGiToneOperatorParameters;

#include "KaCmColor.h"
#include "KaDbSymbolTableRecord.h"
#include "KaGePoint2d.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

class KaDbAbstractViewTableRecordImpl;

// What VIEW and VPORT records share: one view (center, size, camera, clipping, render mode, lighting,
// sun) and the UCS saved with it. Abstract: only the two record kinds are made.
class KA_EXPORT KaDbAbstractViewTableRecord : public KaDbSymbolTableRecord
{
public:
  KA_DECLARE_MEMBERS(KaDbAbstractViewTableRecord);

  KaGePoint2d centerPoint() const;
  void setCenterPoint(const KaGePoint2d& center);
  double height() const;
  // 5 for a negative height (0 is taken).
  void setHeight(double height);
  double width() const;
  void setWidth(double width);
  KaGePoint3d target() const;
  void setTarget(const KaGePoint3d& target);
  KaGeVector3d viewDirection() const;
  void setViewDirection(const KaGeVector3d& direction);
  double viewTwist() const;
  void setViewTwist(double angle);
  double lensLength() const;
  void setLensLength(double length);
  double frontClipDistance() const;
  void setFrontClipDistance(double distance);
  double backClipDistance() const;
  void setBackClipDistance(double distance);
  bool perspectiveEnabled() const;
  void setPerspectiveEnabled(bool on);
  bool frontClipEnabled() const;
  void setFrontClipEnabled(bool on);
  bool backClipEnabled() const;
  void setBackClipEnabled(bool on);
  bool frontClipAtEye() const;
  void setFrontClipAtEye(bool atEye);
  KaUInt8 renderMode() const;
  // Modes past 6 are stored as 0.
  void setRenderMode(int mode);
  // Exposure settings (kadbGetToneOperatorParameters): the defaults when none are stored.
  void toneOperatorParameters(KaGiToneOperatorParameters& params) const;
  void setToneOperatorParameters(const KaGiToneOperatorParameters& params);
  double elevation() const;
  void setElevation(double elevation);
  KaDbObjectId background() const;
  void setBackground(const KaDbObjectId& id);
  KaDbObjectId visualStyle() const;
  void setVisualStyle(const KaDbObjectId& id);
  bool isDefaultLightingOn() const;
  void setDefaultLightingOn(bool on);
  KaUInt8 defaultLightingType() const;
  void setDefaultLightingType(KaUInt8 type);
  double brightness() const;
  void setBrightness(double value);
  double contrast() const;
  void setContrast(double value);
  KaCmColor ambientLightColor() const;
  void setAmbientLightColor(const KaCmColor& color);
  KaDbObjectId sunId() const;
  // Adds the sun to the database, owned by the record, and makes it the record's sun (a sun owned
  // before stays in the database); 122 for a record outside a database.
  KaDbObjectId setSun(KaDbObject* pSun);

  // The UCS saved with the view: 162 for a VIEW record that has none.
  void getUcs(KaGePoint3d& origin, KaGeVector3d& xAxis, KaGeVector3d& yAxis) const;
  // The orthographic type held; true when it is one of the six and relative to the drawing's base UCS.
  bool isUcsOrthographic(KaDb::OrthographicView& view, const KaDbDatabase* pDb = nullptr) const;
  KaDbObjectId ucsName() const;
  // Axes normalised; 148 when they are not perpendicular. No named or base UCS, not orthographic.
  void setUcs(const KaGePoint3d& origin, const KaGeVector3d& xAxis, const KaGeVector3d& yAxis);
  // The orthographic UCS of the view relative to the drawing's base UCS (model or paper space).
  void setUcs(KaDb::OrthographicView view, const KaDbDatabase* pDb = nullptr);
  // The UCS of a UCS record, which becomes the named UCS.
  void setUcs(const KaDbObjectId& ucsId);
  void setUcsToWorld();

  // Viewport traits get the view's scene, lighting and exposure settings.
  unsigned setAttributes(KaGiDrawableTraits* pTraits) const override;
  KaGiDrawable* drawable() override { return this; }

protected:
  explicit KaDbAbstractViewTableRecord(KaDbAbstractViewTableRecordImpl* pImpl);
};

using KaDbAbstractViewTableRecordPtr = KaSmartPtr<KaDbAbstractViewTableRecord>;

// The origin and axes of an orthographic UCS relative to the base UCS of model space (UCSBASE) or
// paper space (PUCSBASE): 122 without a database, 5 for a view outside 1..6.
KA_EXPORT void kadbUCSBASE(const KaDbDatabase* pDb, KaDb::OrthographicView view, KaGePoint3d& origin,
                           KaGeVector3d& xAxis, KaGeVector3d& yAxis);
KA_EXPORT void kadbPUCSBASE(const KaDbDatabase* pDb, KaDb::OrthographicView view, KaGePoint3d& origin,
                            KaGeVector3d& xAxis, KaGeVector3d& yAxis);

#endif
