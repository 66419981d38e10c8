#ifndef KA_DB_DEFAULT_CONTENTS_H
#define KA_DB_DEFAULT_CONTENTS_H

#include "KaRootExport.h"

class KaDbDatabase;
class KaDbObjectId;

// The default objects of the subsystems above the database (materials, visual styles, scales), installed
// by the core module; the standard-id getters make them through these, and wait for them when null.
struct KaDbDefaultContents
{
  void (*verifyMaterials)(KaDbDatabase* pDb);
  void (*verifyVisualStyles)(KaDbDatabase* pDb);
  void (*initializeScales)(KaDbDatabase* pDb);
  // A new anonymous block "*U" added to the block table.
  KaDbObjectId (*addAnonymousBlock)(KaDbDatabase* pDb);
};

KA_EXPORT void kadbSetDefaultContents(const KaDbDefaultContents* pContents);
KA_EXPORT const KaDbDefaultContents* kadbDefaultContents();

#endif
