#ifndef KA_DB_PAGE_FILER_H
#define KA_DB_PAGE_FILER_H

#include "KaCopyFilerBase2.h"
#include "KaDbDwgCopyFiler.h"
#include "KaDbDwgFiler.h"
#include "KaStreamBuf.h"

// The filer a paged object is written with and read back through: raw in-memory values over one
// counted stream, of the page filer type, speaking the newest file version for the paged database.
class KA_EXPORT KaDbPageFiler : public KaDbDwgCopyFiler<KaCopyFilerBase2<KaDbDwgFiler, KaStreamBuf>>
{
public:
  // Over the given stream, or over a fresh memory stream when there is none.
  static KaSmartPtr<KaDbPageFiler> createObject(KaDbDatabase* pDatabase, KaStreamBuf* pStream = nullptr);
  ~KaDbPageFiler() override;

  KaDb::FilerType filerType() const override { return KaDb::kPageFiler; }
  KaDb::DwgVersion dwgVersion(KaDb::MaintReleaseVer* pMaintReleaseVer = nullptr) const override;
};

#endif
