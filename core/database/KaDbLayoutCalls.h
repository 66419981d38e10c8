#ifndef KA_DB_LAYOUT_CALLS_H
#define KA_DB_LAYOUT_CALLS_H

#include "KaDbObjectId.h"
#include "KaRootExport.h"
#include "KaString.h"

class KaDbDatabase;

// The layout operations of the database's interface, which the host's layout manager answers: the layouts
// sit above the database and install these calls into their manager when the core starts.
struct KaDbLayoutCalls
{
  void (*setCurrentLayout)(KaDbDatabase* pDb, const KaDbObjectId& layoutId);
  // The name of the active layout, or with active false of the paper-space block's layout.
  KaString (*findActiveLayout)(KaDbDatabase* pDb, bool active);
  KaDbObjectId (*getActiveLayoutBTRId)(KaDbDatabase* pDb);
  KaDbObjectId (*findLayoutNamed)(KaDbDatabase* pDb, const KaString& name);
  void (*deleteLayout)(KaDbDatabase* pDb, const KaString& name);
  KaDbObjectId (*createLayout)(KaDbDatabase* pDb, const KaString& name, KaDbObjectId* pBlockId);
  int (*countLayouts)(KaDbDatabase* pDb);
  void (*renameLayout)(KaDbDatabase* pDb, const KaString& oldName, const KaString& newName);
};

KA_EXPORT void kadbSetLayoutCalls(const KaDbLayoutCalls* pCalls);
// The installed calls; 255 ("Not initialized yet") naming the layouts before they are installed.
KA_EXPORT const KaDbLayoutCalls& kadbLayoutCalls();

#endif
