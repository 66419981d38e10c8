#ifndef KA_DB_OLE_FRAME_IMPL_H
#define KA_DB_OLE_FRAME_IMPL_H

#include "KaBinaryData.h"
#include "KaDbDxfReadState.h"
#include "KaDbEntityImpl.h"

class KaDbOleFrame;

// The record of an OLEFRAME, filed as KaDbClassDescription<KaDbOleFrame> says (KaDbOleFrame.cpp); the
// OLE2FRAME's record adds to it.
class KaDbOleFrameImpl : public KaDbEntityImpl
{
public:
  static KaDbOleFrameImpl* getImpl(const KaDbOleFrame* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  // The data's size (90), its chunks (310) and the end mark (1).
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);
  // The data's size and bytes in a copy filer.
  void dwgInData(KaDbDwgFiler* pFiler);
  void dwgOutData(KaDbDwgFiler* pFiler) const;
  void dxfOutData(KaDbDxfFiler* pFiler) const;
  // The audit of the version and of the size DXF gave against the bytes it gave.
  void auditFrame(KaDbAuditInfo* pAudit, const wchar_t* dxfName);

  KaInt16 m_version = 2;
  KaBinaryData m_data;
  KaInt32 m_dxfSize = -1; // while reading DXF: the size group 90 gave
};

#endif
