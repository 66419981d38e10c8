/*
 * Holds what an OLE2FRAME adds to the OLEFRAME record, from which it inherits the version, the
 * data and their filing.
 */
#ifndef KA_DB_OLE2_FRAME_IMPL_H
#define KA_DB_OLE2_FRAME_IMPL_H

#include "KaDbOleFrameImpl.h"
#include "KaGePoint3d.h"

class KaDbOle2Frame;

// The record of an OLE2FRAME, filed as KaDbClassDescription<KaDbOle2Frame> says (KaDbOle2Frame.cpp).
class KaDbOle2FrameImpl : public KaDbOleFrameImpl
{
public:
  static KaDbOle2FrameImpl* getImpl(const KaDbOle2Frame* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;

  KaString m_userType;
  KaGePoint3d m_upperLeft;
  KaGePoint3d m_lowerRight;
  // Embedded, which is also what audit puts in place of a bad kind.
  KaInt16 m_oleType = 2;
  KaInt16 m_tileMode = 0;
};

#endif
