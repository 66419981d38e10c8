#ifndef KA_DB_FILING_CONTEXT_H
#define KA_DB_FILING_CONTEXT_H

#include "KaDb.h"
#include "KaRootExport.h"

class KaDbAuditInfo;
class KaDbDatabase;
class KaDbFilerController;
class KaDbObjectId;

// What a filer asks of the controller that drives its load or save. The filers see the controller only
// through this; KaDbFilerController implements it.
class KA_EXPORT KaDbFilingContext
{
public:
  // The filing context of a controller; null for null. Defined with the controller.
  static KaDbFilingContext* of(KaDbFilerController* pController);

  virtual KaDbDatabase* filingDatabase() const = 0;
  virtual KaDb::DwgVersion filingVersion(KaDb::MaintReleaseVer* pMaintReleaseVer) = 0;
  virtual KaDbAuditInfo* filingAuditInfo() const = 0;
  // Each object reference read during a load (see KaDbFilerController::addReference).
  virtual void filingAddReference(const KaDbObjectId& id, KaDb::ReferenceType type) = 0;

protected:
  ~KaDbFilingContext() = default;
};

#endif
