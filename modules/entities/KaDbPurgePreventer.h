#ifndef KA_DB_PURGE_PREVENTER_H
#define KA_DB_PURGE_PREVENTER_H

#include "KaDbDynamicBlockPurgePreventer.h"

// The purge preventer of an inserted dynamic block (class "AcDbDynamicBlockPurgePreventer"), kept under
// "AcDbDynamicBlockRoundTripPurgePreventer" in the block's extension dictionary: a class version and the
// block it keeps. Drawings before 2004 cannot hold it (a proxy, or left out for R12).
class KaDbPurgePreventer : public KaDbDynamicBlockPurgePreventer
{
public:
  KA_DECLARE_MEMBERS(KaDbPurgePreventer);

  KaDbPurgePreventer();

  void setBlockId(const KaDbObjectId& blockId) override;
  KaDbObjectId blockId() const override;
  KaInt16 classVersion() const;

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbPurgePreventerPtr = KaSmartPtr<KaDbPurgePreventer>;

#endif
