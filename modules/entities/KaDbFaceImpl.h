#ifndef KA_DB_FACE_IMPL_H
#define KA_DB_FACE_IMPL_H

#include "KaDbEntityImpl.h"
#include "KaGePoint3d.h"

#include <cstddef>

class KaDbFace;

// The record of a 3D face, filed as KaDbClassDescription<KaDbFace> says (KaDbFace.cpp).
class KaDbFaceImpl : public KaDbEntityImpl
{
public:
  static KaDbFaceImpl* getImpl(const KaDbFace* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler*, int) { return false; }
  KaGePoint3d* corners() { return &m_p0; }

  KaGePoint3d m_p0;
  KaGePoint3d m_p1;
  KaGePoint3d m_p2;
  KaGePoint3d m_p3;
  // Bit i: edge i invisible.
  KaInt16 m_invisibleEdges = 0;
};

static_assert(offsetof(KaDbFaceImpl, m_p3) - offsetof(KaDbFaceImpl, m_p0) == 3 * sizeof(KaGePoint3d));

#endif
