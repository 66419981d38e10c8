#ifndef KA_DB_MLEADER_H
#define KA_DB_MLEADER_H

#include "KaCmColor.h"
#include "KaDbEntity.h"
#include "KaGeMatrix3d.h"
#include "KaGePoint3d.h"
#include "KaGeScale3d.h"
#include "KaGeVector3d.h"

#include <utility>
#include <vector>

class KaDbMLeaderImpl;

// A multileader: leaders (each with its lines of points, breaks and dogleg) that point at one content,
// multiline text or a block (with the texts of its attributes), drawn as its style (MLEADERSTYLE) says
// unless the entity overrides a property (the override flags name which). What is drawn is kept in its
// context data: positions, the content and the leaders at the annotation scale that applies. Drawings
// before 2007 cannot hold it (a proxy, or left out for R12).
class KaDbMLeader : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDbMLeader);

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
  // Bits of the override flags: what the entity sets over its style.
  enum PropertyOverrideType : int
  {
    kLeaderLineType = 0,
    kLeaderLineColor = 1,
    kLeaderLineTypeId = 2,
    kLeaderLineWeight = 3,
    kEnableLanding = 4,
    kLandingGap = 5,
    kEnableDogleg = 6,
    kDoglegLength = 7,
    kArrowSymbolId = 8,
    kArrowSize = 9,
    kContentType = 10,
    kTextStyleId = 11,
    kTextLeftAttachmentType = 12,
    kTextAngleType = 13,
    kTextAlignmentType = 14,
    kTextColor = 15,
    kTextHeight = 16,
    kEnableFrameText = 17,
    kDefaultMText = 18,
    kBlockId = 19,
    kBlockColor = 20,
    kBlockScale = 21,
    kBlockRotation = 22,
    kBlockConnectionType = 23,
    kScale = 24,
    kTextRightAttachmentType = 25,
    kTextSwitchAlignmentType = 26,
    kTextAttachmentDirection = 27,
    kTextTopAttachmentType = 28,
    kTextBottomAttachmentType = 29,
    kExtendLeaderToText = 30
  };

  // A break of a line between two points of its segment.
  using Span = std::pair<KaGePoint3d, KaGePoint3d>;
  struct LineBreak
  {
    KaInt32 segment = 0;
    std::vector<Span> spans;
    bool operator==(const LineBreak&) const = default;
  };
  // A leader line from its arrow to the leader's connection point; from 2010 a line may look other than its
  // leader (its own override flags).
  struct LeaderLine
  {
    std::vector<KaGePoint3d> points;
    std::vector<LineBreak> breaks;
    KaInt32 index = 0;
    KaInt16 type = 1;
    KaCmColor color;
    KaDbObjectId linetype;
    KaInt32 weight = -2;
    double arrowSize = 0.0;
    KaDbObjectId arrow;
    KaInt32 overrides = 0;
    bool operator==(const LeaderLine&) const = default;
  };
  // A leader: where it meets the content, its dogleg and its lines.
  struct Leader
  {
    bool lastPointSet = true;
    bool doglegSet = true;
    KaGePoint3d connection;
    KaGeVector3d direction{1.0, 0.0, 0.0};
    std::vector<Span> breaks;
    KaInt32 index = 0;
    double doglegLength = 0.36;
    std::vector<LeaderLine> lines;
    KaInt16 attachmentDirection = 0; // 2010 on
    bool operator==(const Leader&) const = default;
  };
  struct TextContent
  {
    KaString contents;
    KaGeVector3d normal{0.0, 0.0, 1.0};
    KaDbObjectId style;
    KaGePoint3d location;
    KaGeVector3d direction{1.0, 0.0, 0.0};
    double rotation = 0.0;
    double width = 0.0;
    double height = 0.0;
    double lineSpacingFactor = 1.0;
    KaInt16 lineSpacingStyle = 1;
    KaCmColor color;
    KaInt16 attachment = 1;
    KaInt16 flowDirection = 5;
    KaCmColor backgroundColor;
    double backgroundScale = 1.5;
    KaInt32 backgroundTransparency = 0;
    bool backgroundOn = false;
    bool backgroundFill = false;
    KaInt16 columnType = 0;
    bool autoHeight = false;
    double columnWidth = 0.0;
    double columnGutter = 0.0;
    bool columnFlowReversed = false;
    std::vector<double> columnSizes;
    bool wordBreak = false;
    bool operator==(const TextContent&) const = default;
  };
  struct BlockContent
  {
    KaDbObjectId block;
    KaGeVector3d normal{0.0, 0.0, 1.0};
    KaGePoint3d location;
    KaGeVector3d scale{1.0, 1.0, 1.0};
    double rotation = 0.0;
    KaCmColor color;
    KaGeMatrix3d transform;
    bool operator==(const BlockContent&) const = default;
  };
  // What is drawn at one annotation scale.
  struct Context
  {
    double scale = 1.0;
    KaGePoint3d contentBase;
    double textHeight = 0.18;
    double arrowSize = 0.18;
    double landingGap = 0.09;
    KaInt16 leftAttachment = 1;
    KaInt16 rightAttachment = 1;
    KaInt16 textAlignment = 0;
    KaInt16 attachmentType = 0;
    bool hasText = false;
    TextContent text;
    bool hasBlock = false;
    BlockContent block;
    KaGePoint3d planeOrigin;
    KaGeVector3d planeX{1.0, 0.0, 0.0};
    KaGeVector3d planeY{0.0, 1.0, 0.0};
    bool normalReversed = false;
    std::vector<Leader> leaders;
    KaInt16 topAttachment = 9;    // 2010 on
    KaInt16 bottomAttachment = 9; // 2010 on
    bool operator==(const Context&) const = default;
  };
  struct ArrowHead
  {
    bool isDefault = false;
    KaDbObjectId arrow;
    bool operator==(const ArrowHead&) const = default;
  };
  // The text of one attribute of block content.
  struct BlockAttribute
  {
    KaDbObjectId definition;
    KaString text;
    KaInt16 index = 0;
    double width = 0.0;
    bool operator==(const BlockAttribute&) const = default;
  };

  KaDbMLeader();

  // Refused (invalid input) when a point or vector is not finite, a length negative, the scale not
  // positive or a leader line without points.
  const Context& contextData() const;
  KaResult setContextData(const Context& context);

  KaDbObjectId mleaderStyle() const;
  void setMLeaderStyle(const KaDbObjectId& id);
  KaInt32 overrideFlags() const;
  bool isOverride(PropertyOverrideType property) const;
  void setOverride(PropertyOverrideType property, bool isOverride = true);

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
  bool enableDogleg() const;
  void setEnableDogleg(bool enable);
  double doglegLength() const;
  KaResult setDoglegLength(double length);
  KaDbObjectId arrowSymbolId() const;
  void setArrowSymbolId(const KaDbObjectId& id);
  double arrowSize() const;
  KaResult setArrowSize(double size);
  ContentType contentType() const;
  KaResult setContentType(ContentType type);
  KaDbObjectId textStyleId() const;
  void setTextStyleId(const KaDbObjectId& id);
  // Left or right of the landing: 0 to 10 as the style's.
  int textAttachmentType(bool right) const;
  KaResult setTextAttachmentType(int type, bool right);
  int textAngleType() const;
  KaResult setTextAngleType(int type);
  int textAlignmentType() const;
  KaResult setTextAlignmentType(int type);
  KaCmColor textColor() const;
  void setTextColor(const KaCmColor& color);
  bool enableFrameText() const;
  void setEnableFrameText(bool enable);
  KaDbObjectId blockContentId() const;
  void setBlockContentId(const KaDbObjectId& id);
  KaCmColor blockColor() const;
  void setBlockColor(const KaCmColor& color);
  KaGeScale3d blockScale() const;
  KaResult setBlockScale(const KaGeScale3d& scale);
  double blockRotation() const;
  KaResult setBlockRotation(double rotation);
  int blockConnectionType() const;
  KaResult setBlockConnectionType(int type);
  bool enableAnnotationScale() const;
  void setEnableAnnotationScale(bool enable);
  // Files of 2007 and before list the arrows of the leader lines.
  std::vector<ArrowHead> arrowHeads() const;
  void setArrowHeads(const std::vector<ArrowHead>& arrows);
  std::vector<BlockAttribute> blockAttributes() const;
  void setBlockAttributes(const std::vector<BlockAttribute>& attributes);
  bool textDirectionNegative() const;
  void setTextDirectionNegative(bool negative);
  int textAlignIPE() const;
  void setTextAlignIPE(int align);
  int textAttachmentJustification() const;
  KaResult setTextAttachmentJustification(int justification);
  double scale() const;
  KaResult setScale(double scale);
  // 2010 on: horizontal (0) or vertical (1) attachment, and the attachments above and below (9, 10).
  int textAttachmentDirection() const;
  KaResult setTextAttachmentDirection(int direction);
  int textVerticalAttachmentType(bool top) const;
  KaResult setTextVerticalAttachmentType(int type, bool top);
  // 2013 on.
  bool extendLeaderToText() const;
  void setExtendLeaderToText(bool extend);

  // The text of the content (empty without text content).
  KaString mtextContents() const;
  int numLeaders() const;
  int numLeaderLines() const;

  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;
  // R12: an INSERT of an anonymous block of its pieces (as explode gives them, text as TEXT lines), named.
  KaSmartPtr<KaDbObject> decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                          bool& exchangeXData) override;
  using KaDbEntity::decomposeForSave;

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;

protected:
  // Its leader lines (straight or through their points as a curve), arrows, doglegs and content: the text
  // as its box, the block's entities under the content's transform.
  bool subWorldDraw(KaGiWorldDraw* pWd) const override;
  // Its leader lines and doglegs as LINEs, the closed arrows as SOLIDs, its text as an MTEXT or its block
  // as an INSERT (other arrow blocks are drawn closed).
  KaResult subExplode(KaDbEntityPtrArray& pieces) const override;
};

using KaDbMLeaderPtr = KaSmartPtr<KaDbMLeader>;

#endif
