#ifndef KA_VI_INFO_H
#define KA_VI_INFO_H

#include "KaCmColor.h"
#include "KaGePoint2d.h"
#include "KaUCSInfo.h"

class KaDbAuditInfo;
class KaDbDwgFiler;
class KaDbObject;

// One view as VIEW and VPORT records and the viewport entity keep it: the UCS saved with it, the camera,
// the view-mode bits, the render mode and the lighting of 2007 and later. A plain value: the owner checks
// its open mode, records undo and files the view height and width itself.
class KA_EXPORT KaViInfo : public KaUCSInfo
{
public:
  enum ViewMode : KaUInt8
  {
    kPerspective = 0x01,
    kFrontClip = 0x02,
    kBackClip = 0x04,
    kUcsFollow = 0x08,
    kFrontClipAtEye = 0x10, // held set for "at the eye"; files hold the opposite sense
  };

  KaGePoint2d getViewCenter() const { return m_center; }
  void setViewCenter(const KaGePoint2d& center) { m_center = center; }
  KaGePoint2d& viewCenter() { return m_center; }
  double getViewHeight() const { return m_height; }
  void setViewHeight(double height) { m_height = height; }
  KaGePoint3d getTarget() const { return m_target; }
  void setTarget(const KaGePoint3d& target) { m_target = target; }
  KaGeVector3d getDirFromTarget() const { return m_direction; }
  void setDirFromTarget(const KaGeVector3d& direction) { m_direction = direction; }
  KaGeVector3d& dirFromTarget() { return m_direction; }
  double getLensLength() const { return m_lensLength; }
  void setLensLength(double length) { m_lensLength = length; }
  double getFrontZ() const { return m_frontZ; }
  void setFrontZ(double z) { m_frontZ = z; }
  double getBackZ() const { return m_backZ; }
  void setBackZ(double z) { m_backZ = z; }
  double getTwistAngle() const { return m_twist; }
  void setTwistAngle(double angle) { m_twist = angle; }
  KaUInt8 getRenderMode() const { return m_renderMode; }
  // Modes past 6 are not render modes: 0 instead.
  void setRenderMode(int mode) { m_renderMode = static_cast<KaUInt8>(mode < 0 || mode > 6 ? 0 : mode); }

  bool isPerspective() const { return (m_viewMode & kPerspective) != 0; }
  void setPerspective(bool on) { setModeBit(kPerspective, on); }
  bool isFrontClipEnabled() const { return (m_viewMode & kFrontClip) != 0; }
  void setFrontClipEnabled(bool on) { setModeBit(kFrontClip, on); }
  bool isBackClipEnabled() const { return (m_viewMode & kBackClip) != 0; }
  void setBackClipEnabled(bool on) { setModeBit(kBackClip, on); }
  bool isUcsFollowMode() const { return (m_viewMode & kUcsFollow) != 0; }
  void setUcsFollowMode(bool on) { setModeBit(kUcsFollow, on); }
  bool isFrontClipAtEyeOn() const { return (m_viewMode & kFrontClipAtEye) != 0; }
  void setFrontClipAtEyeOn(bool on) { setModeBit(kFrontClipAtEye, on); }
  // VIEWMODE as files hold it (group 71): bit 0x10 set when the front clip plane is not at the eye.
  KaInt16 getViewMode() const { return static_cast<KaInt16>(m_viewMode ^ kFrontClipAtEye); }
  void setViewMode(KaInt16 mode) { m_viewMode = static_cast<KaUInt8>((mode & 0xFF) ^ kFrontClipAtEye); }

  // The view after the owner's height and width, in the owner's DWG order.
  void dwgInFields(KaDbDwgFiler* pFiler);
  void dwgOutFields(KaDbDwgFiler* pFiler) const;
  // Height, lens, direction, view mode, render mode and twist; reported against pOwner.
  void auditViInfo(KaDbAuditInfo* pAudit, const KaDbObject* pOwner);
  // A view read from a file that names no visual style takes the one its render mode stood for (2007
  // and later: 2D wireframe, the render mode reset). A drawing without visual styles gets none made.
  void composeForLoadRenderMode(KaDbObject* pOwner, KaDb::SaveType saveType, KaDb::DwgVersion version);

  KaGePoint2d m_center;
  KaGeVector3d m_direction = KaGeVector3d::kZAxis;
  KaGePoint3d m_target;
  double m_height = 1.0;
  double m_lensLength = 50.0;
  double m_frontZ = 0.0;
  double m_backZ = 0.0;
  double m_twist = 0.0;
  KaUInt8 m_renderMode = 0;
  KaDbSoftPointerId m_backgroundId;
  KaDbHardPointerId m_visualStyleId;
  KaDbSoftPointerId m_shadePlotId; // the viewport entity's; not filed here
  bool m_defaultLightingOn = true;
  KaUInt8 m_defaultLightingType = 1;
  double m_brightness = 0.0;
  double m_contrast = 0.0;
  KaCmColor m_ambientColor;
  KaDbHardOwnershipId m_sunId;
  KaInt16 m_gridMajor = 5;
  KaUInt8 m_viewMode = kFrontClipAtEye;

private:
  void setModeBit(KaUInt8 bit, bool on) { m_viewMode = on ? (m_viewMode | bit) : (m_viewMode & ~bit); }
};

#endif
