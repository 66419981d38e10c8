#ifndef KA_DB_LAYOUT_MANAGER_H
#define KA_DB_LAYOUT_MANAGER_H

#include "KaDbLayout.h"
#include "KaDbLayoutManagerReactor.h"
#include "KaRxMembers.h"

class KaDbLayoutManagerImpl;

// The host's service for the layouts of any of its drawings: the layout operations, and the reactors
// told about layout events. One per host services (KaDbHostAppServices::layoutManager).
class KA_EXPORT KaDbLayoutManager : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbLayoutManager);

  KaDbLayoutManager();
  ~KaDbLayoutManager() override;

  virtual void setCurrentLayout(KaDbDatabase* pDb, const KaDbObjectId& layoutId);
  virtual KaString findActiveLayout(KaDbDatabase* pDb, bool active);
  virtual KaDbObjectId getActiveLayoutBTRId(KaDbDatabase* pDb);
  virtual KaDbObjectId findLayoutNamed(KaDbDatabase* pDb, const KaString& name);
  virtual void deleteLayout(KaDbDatabase* pDb, const KaString& name);
  // The layout and, through pBlockId, its new paper-space block.
  virtual KaDbObjectId createLayout(KaDbDatabase* pDb, const KaString& name, KaDbObjectId* pBlockId = nullptr);
  virtual void renameLayout(KaDbDatabase* pDb, const KaString& oldName, const KaString& newName);
  // A copy of a paper layout of pDb: a new paper-space block with clones of the source's entities, the
  // source's plot settings and sheet values, the new name, and the tab order (0: the source's). Null for
  // no layout, and when the copy fails (taken back whole; the reactors hear abortLayoutCopied). A layout
  // of another drawing: result 3, waits for the insert of that drawing's blocks.
  virtual KaDbObjectId cloneLayout(KaDbDatabase* pDb, const KaDbLayout* pLayout, const KaString& newName,
                                   int tabOrder = 0);
  // The viewport the entity clips, the first in the order of its persistent reactors; null when none.
  virtual KaDbObjectId getNonRectVPIdFromClipId(const KaDbObjectId& clipId);
  // Always 3.
  virtual bool isVpnumClipped(KaDbDatabase* pDb, KaInt16 number);
  virtual int countLayouts(KaDbDatabase* pDb);
  // Each reactor once, in the order added; the list holds a reference on it.
  virtual void addReactor(KaDbLayoutManagerReactor* pReactor);
  virtual void removeReactor(KaDbLayoutManagerReactor* pReactor);

  void fireLayoutsReordered();

private:
  friend class KaDbLayoutManagerImpl;
  KaDbLayoutManagerImpl* m_pImpl;
};

using KaDbLayoutManagerPtr = KaSmartPtr<KaDbLayoutManager>;

#endif
