#ifndef KA_DB_FILER_H
#define KA_DB_FILER_H

#include "KaDb.h"
#include "KaRxMembers.h"

class KaDbDatabase;
class KaDbFilerController;
class KaDbAuditInfo;

// What every filer shares: its kind, a status, the database, the file version and the controller that
// drives a load or save. Holds no data; counting stays with the concrete filer.
class KaDbFiler : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbFiler);

  // Fail with 4 unless the concrete filer keeps a status.
  virtual KaResult filerStatus() const;
  virtual void resetFilerStatus();
  virtual KaDb::FilerType filerType() const = 0;
  // The controller's database; null without a controller.
  virtual KaDbDatabase* database() const;
  // The controller's version; without one the newest version with the in-memory filers' release.
  virtual KaDb::DwgVersion dwgVersion(KaDb::MaintReleaseVer* pMaintReleaseVer = nullptr) const;
  virtual void setController(KaDbFilerController* pController);
  virtual KaDbFilerController* controller() const;

  // The controller's audit context, through which readers of damaged data report; null without one.
  KaDbAuditInfo* getAuditInfo() const;
};

#endif
