#ifndef KA_DB_LAYOUT_SWITCH_H
#define KA_DB_LAYOUT_SWITCH_H

#include "KaDbObjectId.h"
#include "KaRootExport.h"
#include "KaString.h"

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
  // Tells the layout manager's reactors that the layout is current now (after an undone or redone switch).
  void (*switched)(KaDbDatabase* pDb, const KaDbObjectId& layoutId) = nullptr;
  // Renames a layout as the layout operations do (their undo record written again).
  void (*rename)(KaDbDatabase* pDb, const KaString& oldName, const KaString& newName) = nullptr;
  // Makes the layout current as the user's switch does: the switch between its undo marks, then the
  // reactors told. Nothing while TRACEMODE is 2.
  void (*setCurrent)(KaDbDatabase* pDb, const KaDbObjectId& layoutId) = nullptr;
};

KA_EXPORT void kadbSetLayoutSwitch(const KaDbLayoutSwitch* pSwitch);
// Null until the layouts are installed.
KA_EXPORT const KaDbLayoutSwitch* kadbLayoutSwitch();

// TILEMODE changed by a switch of the current layout, announced as its setter announces it: before the
// store (before true) and once the switch is done. Silent inside the setter, which announces it itself.
KA_EXPORT void kaDbAnnounceTILEMODE(KaDbDatabase* pDb, bool before);

// The undo record of a switch of the current layout (and with it TILEMODE), written in the middle of the
// switch: the layout left and the paper-space block before the switch (null when the new layout's block
// already was paper space). Its replay switches back through the installed switch.
KA_EXPORT void kaDbWriteSwitchLayoutUndo(KaDbDatabase* pDb, const KaDbObjectId& layoutBefore,
                                         const KaDbObjectId& paperBlockBefore);
// The record's opcode among the database's undo records.
constexpr short kKaDbSwitchLayoutUndoOpcode = 2;
class KaDbDwgFiler;
KA_EXPORT void kaDbReplaySwitchLayoutUndo(KaDbDatabase* pDb, KaDbDwgFiler* pFiler);

// The marks round a switch (record 3 before it, 4 after it, both with the layout left and the layout
// made current): one undo or redo step tells the reactors once, after the switch, which layout is current.
constexpr short kKaDbSwitchLayoutBeforeOpcode = 3;
constexpr short kKaDbSwitchLayoutAfterOpcode = 4;
KA_EXPORT void kaDbWriteSwitchLayoutUndoMark(KaDbDatabase* pDb, bool before, const KaDbObjectId& fromLayout,
                                             const KaDbObjectId& toLayout);
// Replays record 3 or 4 (the opcode already read).
KA_EXPORT void kaDbReplaySwitchLayoutUndoMark(KaDbDatabase* pDb, KaDbDwgFiler* pFiler, short opcode);

// A layout's renaming: the name before and after.
constexpr short kKaDbRenameLayoutOpcode = 457;
KA_EXPORT void kaDbWriteRenameLayoutUndoMark(KaDbDatabase* pDb, const KaString& oldName, const KaString& newName);
KA_EXPORT void kaDbReplayRenameLayoutUndoMark(KaDbDatabase* pDb, KaDbDwgFiler* pFiler);

#endif
