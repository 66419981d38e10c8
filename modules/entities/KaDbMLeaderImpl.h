#ifndef KA_DB_MLEADER_IMPL_H
#define KA_DB_MLEADER_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbEntityImpl.h"
#include "KaDbMLeader.h"

// The record of a multileader, filed as KaDbClassDescription<KaDbMLeader> says. The context data's forms
// are its own functions, so that an annotative scale's copy of them files the same way.
class KaDbMLeaderImpl : public KaDbEntityImpl
{
public:
  static KaDbMLeaderImpl* getImpl(const KaDbMLeader* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  // Every group after the marker is the custom step's.
  bool dxfReadOwn(KaDbDxfFiler*, int) { return false; }

  // The context data between "CONTEXT_DATA{" and "}" (DXF) or in its place in the DWG stream. A DXF read
  // starts after the opening group and ends after the closing one; it counts the groups it does not know.
  static KaResult dwgInContext(KaDbMLeader::Context& context, KaDbDwgFiler* pFiler);
  static void dwgOutContext(const KaDbMLeader::Context& context, KaDbDwgFiler* pFiler);
  static KaResult dxfInContext(KaDbMLeader::Context& context, KaDbDxfFiler* pFiler, int& skipped);
  static void dxfOutContext(const KaDbMLeader::Context& context, KaDbDxfFiler* pFiler);
  // What is wrong with the context data, empty when it is sound.
  static KaString contextFault(const KaDbMLeader::Context& context);
  // The content of a context data as entities, as explode hands them out: its text as an MTEXT or its
  // block as an INSERT, with the multileader's properties. normal: the context's plane's.
  static void contentPieces(const KaDbMLeader* pLeader, const KaDbMLeader::Context& context,
                            const KaGeVector3d& normal, KaDbEntityPtrArray& pieces);

  KaInt16 m_version = 2;
  KaDbMLeader::Context m_context;
  KaDbObjectId m_style;
  KaInt32 m_overrides = 0;
  KaInt16 m_leaderType = 1;
  KaCmColor m_leaderColor;
  KaDbObjectId m_leaderLinetype;
  KaInt32 m_leaderWeight = -2;
  bool m_landing = true;
  bool m_dogleg = true;
  double m_doglegLength = 0.36;
  KaDbObjectId m_arrow;
  double m_arrowSize = 0.18;
  KaInt16 m_contentType = 2;
  KaDbObjectId m_textStyle;
  KaInt16 m_leftAttachment = 1;
  KaInt16 m_rightAttachment = 1;
  KaInt16 m_textAngle = 1;
  KaInt16 m_textAlignment = 0;
  KaCmColor m_textColor;
  bool m_frameText = false;
  KaDbObjectId m_block;
  KaCmColor m_blockColor;
  KaGeVector3d m_blockScale{1.0, 1.0, 1.0};
  double m_blockRotation = 0.0;
  KaInt16 m_blockConnection = 0;
  bool m_annotative = false;
  std::vector<KaDbMLeader::ArrowHead> m_arrowHeads;
  std::vector<KaDbMLeader::BlockAttribute> m_blockAttributes;
  bool m_textDirectionNegative = false;
  KaInt16 m_ipeAlign = 0;
  KaInt16 m_justification = 0;
  double m_scale = 1.0;
  KaInt16 m_attachmentDirection = 0;
  KaInt16 m_topAttachment = 9;
  KaInt16 m_bottomAttachment = 9;
  bool m_extendToText = false;
};

#endif
