#ifndef KA_DB_FILING_CONTEXT_H
#define KA_DB_FILING_CONTEXT_H

#include "KaDb.h"
#include "KaRootExport.h"
#include "KaSmartPtr.h"

class KaDbAuditInfo;
class KaDbDatabase;
class KaDbFilerController;
class KaDbObject;
class KaDbObjectId;
class KaRxObject;

// What the filers and the database ask of the controller that drives a load or save. They see the
// controller only through this; KaDbFilerController implements it.
class KA_EXPORT KaDbFilingContext
{
public:
  // The filing context of a controller; null for null. Defined with the controller.
  static KaDbFilingContext* of(KaDbFilerController* pController);
  // The filing context of a run-time object (the controller a database holds); null when it has none.
  static KaDbFilingContext* ofObject(KaRxObject* pObject);

  virtual KaDbDatabase* filingDatabase() const = 0;
  virtual KaDb::DwgVersion filingVersion(KaDb::MaintReleaseVer* pMaintReleaseVer) = 0;
  virtual KaDbAuditInfo* filingAuditInfo() const = 0;
  // Each object reference read during a load (see KaDbFilerController::addReference).
  virtual void filingAddReference(const KaDbObjectId& id, KaDb::ReferenceType type) = 0;

  // The database's part (see KaDbFilerController for each): the load ends, the database goes.
  virtual void filingCloseInput() = 0;
  virtual void filingClearDatabase() = 0;
  virtual bool filingIsPartiallyOpened() const = 0;
  // An object a load resolver stands for, by its key or (on worker threads) by the resolver.
  virtual KaSmartPtr<KaDbObject> filingLoadObject(KaUInt64 loadKey) = 0;
  virtual KaResult filingLoadObject(KaSmartPtr<KaDbObject>& pObject, const KaRxObject* pResolver,
                                    KaUInt32 threadIndex) = 0;

protected:
  ~KaDbFilingContext() = default;
};

#endif
