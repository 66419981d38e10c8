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
  // The undo of a switch to the model layout: the block that was paper space before it is again.
  void (*restorePaperSpace)(KaDbDatabase* pDb, const KaDbObjectId& layoutId, const KaDbObjectId& paperBlockId);
  // Given every new drawing: the layouts follow its header from then on.
  void (*newDatabase)(KaDbDatabase* pDb) = nullptr;
};

KA_EXPORT void kadbSetLayoutSwitch(const KaDbLayoutSwitch* pSwitch);
// Null until the layouts are installed.
KA_EXPORT const KaDbLayoutSwitch* kadbLayoutSwitch();

// The undo record of a switch of the current layout (and with it TILEMODE), written in the middle of the
// switch: the layout left and the paper-space block before the switch (null when the new layout's block
// already was paper space). Its replay switches back through the installed switch.
KA_EXPORT void kaDbWriteSwitchLayoutUndo(KaDbDatabase* pDb, const KaDbObjectId& layoutBefore,
                                         const KaDbObjectId& paperBlockBefore);
// The record's opcode among the database's undo records.
constexpr short kKaDbSwitchLayoutUndoOpcode = 2;
class KaDbDwgFiler;
KA_EXPORT void kaDbReplaySwitchLayoutUndo(KaDbDatabase* pDb, KaDbDwgFiler* pFiler);

#endif
