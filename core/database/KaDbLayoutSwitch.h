#ifndef KA_DB_LAYOUT_SWITCH_H
#define KA_DB_LAYOUT_SWITCH_H

#include "KaDbObjectId.h"
#include "KaRootExport.h"

class KaDbDatabase;

// What TILEMODE's setter asks of the layouts, which sit above the database: the layouts install it when
// the core starts.
struct KaDbLayoutSwitch
{
  // The layout TILEMODE on (the model layout) or off (the paper-space block's) makes current; 228 when
  // there is none.
  KaDbObjectId (*layoutFor)(KaDbDatabase* pDb, bool on);
  // Makes it current; stores TILEMODE.
  void (*switchTo)(KaDbDatabase* pDb, const KaDbObjectId& layoutId);
  // Given every new drawing: the layouts follow its header from then on.
  void (*newDatabase)(KaDbDatabase* pDb) = nullptr;
};

KA_EXPORT void kadbSetLayoutSwitch(const KaDbLayoutSwitch* pSwitch);
// Null until the layouts are installed.
KA_EXPORT const KaDbLayoutSwitch* kadbLayoutSwitch();

#endif
