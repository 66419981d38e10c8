#ifndef KA_DB_LAYOUT_OPERATIONS_H
#define KA_DB_LAYOUT_OPERATIONS_H

#include "KaDbLayout.h"

// The layouts of a drawing as a whole: look-ups, the switch of the current layout, creation, renaming
// and deletion. Refusals: 228 no such layout to make current, 230 the model layout, 231 the last paper
// layout, 235-237 names (KaDbLayout::setLayoutName), 38 a name to delete that no layout has.
KA_EXPORT KaDbObjectId kadbFindLayoutNamed(KaDbDatabase* pDb, const KaString& name);
KA_EXPORT unsigned kadbCountLayouts(KaDbDatabase* pDb);
// The model-space block when TILEMODE is on, else the paper-space block.
KA_EXPORT KaDbObjectId kadbActiveLayoutBlockId(KaDbDatabase* pDb);
KA_EXPORT KaDbObjectId kadbCurrentLayoutId(KaDbDatabase* pDb);
// The name of the active layout, or with active false of the paper-space block's layout; empty when none.
KA_EXPORT KaString kadbFindActiveLayout(KaDbDatabase* pDb, bool active);
KA_EXPORT void kadbSetCurrentLayout(KaDbDatabase* pDb, const KaString& name);
KA_EXPORT void kadbSetCurrentLayout(KaDbDatabase* pDb, const KaDbObjectId& layoutId);
// The switch itself: the paper-space block and TILEMODE follow the new layout.
KA_EXPORT void kaSetCurrentLayout(KaDbDatabase* pDb, const KaDbObjectId& newId, const KaDbObjectId& oldId);
KA_EXPORT void kadbDeleteLayout(KaDbDatabase* pDb, const KaString& name);
// A new paper-space block and its layout; the block's id through pBlockId.
KA_EXPORT KaDbObjectId kadbCreateLayout(KaDbDatabase* pDb, const KaString& name, KaDbObjectId* pBlockId = nullptr);
KA_EXPORT void kadbRenameLayout(KaDbDatabase* pDb, const KaString& oldName, const KaString& newName);
// A layout for a block: 236 for a name with a forbidden character.
KA_EXPORT KaDbLayoutPtr createLayout(KaDbDatabase* pDb, const KaString& name, const KaDbObjectId& blockId);
KA_EXPORT KaDbLayoutPtr createModelLayout(KaDbDatabase* pDb, const KaDbObjectId& modelSpaceId);
KA_EXPORT KaDbLayoutPtr createPaperLayout(KaDbDatabase* pDb, const KaDbObjectId& blockId, int n);
// The repair of a drawing's layouts after it was read: dictionary entries that are no layout removed,
// a layout whose block does not open given the block that names it (erased, its entry removed, when none
// does), blocks pointed back at their layout, a model or paper-space layout made when none has that block,
// and tab orders made 0, 1, 2 ... in their order. Each repair is named through the host's warning; the
// viewport lists are built anew from what the file gave.
KA_EXPORT void kaAdjustLayouts(KaDbDatabase* pDb);
// The same for a drawing of a version that holds no layouts (before 2000): making its model and paper
// layouts is its conversion to the database's form, not a repair, so those two are not named.
KA_EXPORT void kaAdjustLayouts(KaDbDatabase* pDb, bool olderVersion);
// The audit of the layouts of "ACAD_LAYOUT" and their blocks (installed as the header audit's step): an
// entry that is no layout, or whose block does not open, is removed; a block that names another layout of
// the dictionary loses the entry naming it, else it is pointed back at its layout. Answers the errors printed.
KA_EXPORT int kadbAuditLayoutLinks(KaDbDictionary* pLayouts, KaDbAuditInfo* pAudit);

#endif
