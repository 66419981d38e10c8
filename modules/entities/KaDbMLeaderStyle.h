#ifndef KA_DB_MLEADER_STYLE_H
#define KA_DB_MLEADER_STYLE_H

#include "KaCmColor.h"
#include "KaDbObject.h"
#include "KaGeScale3d.h"

// The style of multileaders, kept in the ACAD_MLEADERSTYLE dictionary under its name: the leader lines
// (kind, colour, linetype, weight, arrow), the landing and dogleg, the content (multiline text with its
// style, attachments and frame, or a block with its scale and rotation), the overall scale and whether it
// is annotative. Drawings before 2007 cannot hold it (a proxy, or left out for R12).
class KaDbMLeaderStyle : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbMLeaderStyle);

  enum ContentType : int
  {
    kNoneContent = 0,
    kBlockContent = 1,
    kMTextContent = 2,
    kToleranceContent = 3
  };
  enum LeaderType : int
  {
    kInVisibleLeader = 0,
    kStraightLeader = 1,
    kSplineLeader = 2
  };
  enum DrawOrderType : int
  {
    kDrawContentFirst = 0,
    kDrawLeaderFirst = 1
  };
  enum LeaderDrawOrderType : int
  {
    kDrawLeaderHeadFirst = 0,
    kDrawLeaderTailFirst = 1
  };
  enum TextAngleType : int
  {
    kInsertAngle = 0,
    kHorizontalAngle = 1,
    kAlwaysRightReadingAngle = 2
  };
  enum TextAlignmentType : int
  {
    kLeftAlignment = 0,
    kCenterAlignment = 1,
    kRightAlignment = 2
  };
  enum BlockConnectionType : int
  {
    kConnectExtents = 0,
    kConnectBase = 1
  };
  // Where text meets the landing, left or right of it (0 to 9); top and bottom of it (9, 10).
  enum TextAttachmentType : int
  {
    kAttachmentTopOfTop = 0,
    kAttachmentMiddleOfTop = 1,
    kAttachmentMiddle = 2,
    kAttachmentMiddleOfBottom = 3,
    kAttachmentBottomOfBottom = 4,
    kAttachmentBottomLine = 5,
    kAttachmentBottomOfTopLine = 6,
    kAttachmentTopOfTopLine = 7,
    kAttachmentAllLine = 8,
    kAttachmentCenter = 9,
    kAttachmentLinedCenter = 10
  };
  enum TextAttachmentDirection : int
  {
    kAttachmentHorizontal = 0,
    kAttachmentVertical = 1
  };

  KaDbMLeaderStyle();

  // The contents of the drawing's "Standard" style in the units of the measurement value (0 imperial,
  // 1 metric); text style "Standard" of the database it belongs to, when there is one.
  void initMLeaderStyle(int measurement);

  // The style's name: its key in the dictionary that owns it (empty when it has no owner yet).
  KaString getName() const;
  KaString description() const;
  void setDescription(const KaString& description);

  ContentType contentType() const;
  KaResult setContentType(ContentType type);
  DrawOrderType drawMLeaderOrderType() const;
  KaResult setDrawMLeaderOrderType(DrawOrderType type);
  LeaderDrawOrderType drawLeaderOrderType() const;
  KaResult setDrawLeaderOrderType(LeaderDrawOrderType type);
  // 0: any number of points; else at least 2.
  int maxLeaderSegmentsPoints() const;
  KaResult setMaxLeaderSegmentsPoints(int count);
  // Radians, multiples of 15 degrees (0: free).
  double firstSegmentAngleConstraint() const;
  KaResult setFirstSegmentAngleConstraint(double angle);
  double secondSegmentAngleConstraint() const;
  KaResult setSecondSegmentAngleConstraint(double angle);

  LeaderType leaderLineType() const;
  KaResult setLeaderLineType(LeaderType type);
  KaCmColor leaderLineColor() const;
  void setLeaderLineColor(const KaCmColor& color);
  KaDbObjectId leaderLineTypeId() const;
  void setLeaderLineTypeId(const KaDbObjectId& id);
  int leaderLineWeight() const;
  KaResult setLeaderLineWeight(int weight);
  bool enableLanding() const;
  void setEnableLanding(bool enable);
  double landingGap() const;
  KaResult setLandingGap(double gap);
  bool enableDogleg() const;
  void setEnableDogleg(bool enable);
  double doglegLength() const;
  KaResult setDoglegLength(double length);
  // Null: the closed filled arrow.
  KaDbObjectId arrowSymbolId() const;
  void setArrowSymbolId(const KaDbObjectId& id);
  double arrowSize() const;
  KaResult setArrowSize(double size);

  KaString defaultMText() const;
  void setDefaultMText(const KaString& contents);
  KaDbObjectId textStyleId() const;
  void setTextStyleId(const KaDbObjectId& id);
  TextAttachmentType textAttachmentType(bool right) const;
  KaResult setTextAttachmentType(TextAttachmentType type, bool right);
  TextAttachmentType textVerticalAttachmentType(bool top) const;
  KaResult setTextVerticalAttachmentType(TextAttachmentType type, bool top);
  TextAttachmentDirection textAttachmentDirection() const;
  KaResult setTextAttachmentDirection(TextAttachmentDirection direction);
  TextAngleType textAngleType() const;
  KaResult setTextAngleType(TextAngleType type);
  TextAlignmentType textAlignmentType() const;
  KaResult setTextAlignmentType(TextAlignmentType type);
  bool textAlignAlwaysLeft() const;
  void setTextAlignAlwaysLeft(bool left);
  KaCmColor textColor() const;
  void setTextColor(const KaCmColor& color);
  double textHeight() const;
  KaResult setTextHeight(double height);
  bool enableFrameText() const;
  void setEnableFrameText(bool enable);
  double alignSpace() const;
  KaResult setAlignSpace(double space);
  bool extendLeaderToText() const;
  void setExtendLeaderToText(bool extend);

  KaDbObjectId blockId() const;
  void setBlockId(const KaDbObjectId& id);
  KaCmColor blockColor() const;
  void setBlockColor(const KaCmColor& color);
  KaGeScale3d blockScale() const;
  KaResult setBlockScale(const KaGeScale3d& scale);
  bool enableBlockScale() const;
  void setEnableBlockScale(bool enable);
  double blockRotation() const;
  KaResult setBlockRotation(double rotation);
  bool enableBlockRotation() const;
  void setEnableBlockRotation(bool enable);
  BlockConnectionType blockConnectionType() const;
  KaResult setBlockConnectionType(BlockConnectionType type);

  double scale() const;
  KaResult setScale(double scale);
  bool annotative() const;
  void setAnnotative(bool annotative);
  double breakSize() const;
  KaResult setBreakSize(double size);
  // Set when a property was changed after the style was applied (drawings keep it as they found it).
  bool overwritePropChanged() const;
  void setOverwritePropChanged(bool changed);

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbMLeaderStylePtr = KaSmartPtr<KaDbMLeaderStyle>;

#endif
