#ifndef KA_DB_ASSOC_DEPENDENCY_NOTIFICATION_DISABLER_H
#define KA_DB_ASSOC_DEPENDENCY_NOTIFICATION_DISABLER_H

#include "KaRootExport.h"

class KaDbDatabase;

// Switches a database's associative-dependency notifications off (or on) for its own life and puts
// the former state back at its end.
class KA_EXPORT KaDbAssocDependencyNotificationDisabler
{
public:
  KaDbAssocDependencyNotificationDisabler(KaDbDatabase* pDb, bool disable = true);
  ~KaDbAssocDependencyNotificationDisabler();
  KaDbAssocDependencyNotificationDisabler(const KaDbAssocDependencyNotificationDisabler&) = delete;
  KaDbAssocDependencyNotificationDisabler& operator=(const KaDbAssocDependencyNotificationDisabler&) = delete;

  // 122 for a null database.
  static bool isDisabled(const KaDbDatabase* pDb);
  static void disable(KaDbDatabase* pDb, bool disable);

private:
  KaDbDatabase* m_pDb;
  bool m_bWasDisabled;
};

#endif
