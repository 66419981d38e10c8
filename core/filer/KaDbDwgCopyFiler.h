#ifndef KA_DB_DWG_COPY_FILER_H
#define KA_DB_DWG_COPY_FILER_H

#include "KaCopyFilerImpl.h"

class KaDbDatabase;

// A copy filer that knows the database its ids belong to; it always speaks the newest file version,
// so version-dependent writers take their newest form.
template <class TBase>
class KaDbDwgCopyFiler : public KaCopyFilerImpl<TBase>
{
public:
  KaDb::FilerType filerType() const override { return KaDb::kCopyFiler; }
  KaDbDatabase* database() const override { return m_pDatabase; }
  KaDb::DwgVersion dwgVersion(KaDb::MaintReleaseVer* pMaintReleaseVer = nullptr) const override
  {
    if (pMaintReleaseVer)
      *pMaintReleaseVer = KaDb::kMReleaseCurrent;
    return KaDb::kDHL_2018;
  }
  // Not counted: the database outlives the filers that work for it.
  void setDatabaseRef(KaDbDatabase* pDatabase) { m_pDatabase = pDatabase; }

private:
  KaDbDatabase* m_pDatabase = nullptr;
};

#endif
