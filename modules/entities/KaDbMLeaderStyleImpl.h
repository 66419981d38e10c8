/*
 * Keeps a multileader style's data as plain fields, each starting from the value a fresh record
 * has. Choices that the public class offers as enums are held here as 16-bit integers with the
 * same numbers, so the two must stay in step. A DXF read arrives at the record group by group,
 * while audit looks over the values once they are in place.
 */
#ifndef KA_DB_MLEADER_STYLE_IMPL_H
#define KA_DB_MLEADER_STYLE_IMPL_H

#include "KaCmColor.h"
#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"

class KaDbMLeaderStyle;

// The record of a multileader style, filed as KaDbClassDescription<KaDbMLeaderStyle> says; the
// defaults are those of the description.
class KaDbMLeaderStyleImpl : public KaDbObjectImpl
{
public:
  static KaDbMLeaderStyleImpl* getImpl(const KaDbMLeaderStyle* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  KaInt16 m_version = 2;
  // The number of a ContentType: 2 is kMTextContent.
  KaInt16 m_contentType = 2;
  KaInt16 m_drawMLeaderOrder = 1;
  KaInt16 m_drawLeaderOrder = 0;
  // Two points make one segment, the least limit that the public class describes besides 0, which
  // means no limit.
  KaInt32 m_maxPoints = 2;
  double m_firstAngle = 0.0;
  double m_secondAngle = 0.0;
  KaInt16 m_leaderType = 1;
  KaCmColor m_leaderColor;
  KaDbObjectId m_leaderLinetype;
  KaInt32 m_leaderWeight = -2;
  bool m_landing = true;
  double m_landingGap = 0.09;
  bool m_dogleg = true;
  double m_doglegLength = 0.36;
  KaString m_description;
  KaDbObjectId m_arrow;
  double m_arrowSize = 0.18;
  KaString m_defaultText;
  KaDbObjectId m_textStyle;
  // A TextAttachmentType from the left and right group; 1 is kAttachmentMiddleOfTop.
  KaInt16 m_leftAttachment = 1;
  KaInt16 m_rightAttachment = 1;
  KaInt16 m_textAngle = 1;
  KaInt16 m_textAlignment = 0;
  KaCmColor m_textColor;
  double m_textHeight = 0.18;
  bool m_frameText = false;
  bool m_alignLeft = false;
  double m_alignSpace = 0.0;
  KaDbObjectId m_block;
  KaCmColor m_blockColor;
  double m_blockScaleX = 1.0;
  double m_blockScaleY = 1.0;
  double m_blockScaleZ = 1.0;
  bool m_blockScaleOn = true;
  double m_blockRotation = 0.0;
  bool m_blockRotationOn = true;
  KaInt16 m_blockConnection = 0;
  double m_scale = 1.0;
  bool m_propChanged = false;
  bool m_annotative = false;
  double m_breakSize = 0.125;
  KaInt16 m_attachmentDirection = 0;
  // Bottom and top take the values 9 and 10 of the same enum, so 9 is kAttachmentCenter.
  KaInt16 m_bottomAttachment = 9;
  KaInt16 m_topAttachment = 9;
  bool m_extendToText = false;
};

#endif
