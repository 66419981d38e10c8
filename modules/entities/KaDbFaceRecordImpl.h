#ifndef KA_DB_FACE_RECORD_IMPL_H
#define KA_DB_FACE_RECORD_IMPL_H

#include "KaDbVertexLikeImpl.h"

class KaDbFaceRecord;

// The record of a face, filed as KaDbClassDescription<KaDbFaceRecord> says (KaDbFaceRecord.cpp).
class KaDbFaceRecordImpl : public KaDbVertexLikeImpl
{
public:
  static KaDbFaceRecordImpl* getImpl(const KaDbFaceRecord* pObject);

  KaInt16* index(KaUInt16 i) { return i == 0 ? &m_index1 : i == 1 ? &m_index2 : i == 2 ? &m_index3 : &m_index4; }
  // Numbers beyond the mesh's vertices (its owner's count) are cleared to 0.
  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
};

#endif
