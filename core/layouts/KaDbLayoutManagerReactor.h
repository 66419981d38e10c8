#ifndef KA_DB_LAYOUT_MANAGER_REACTOR_H
#define KA_DB_LAYOUT_MANAGER_REACTOR_H

#include "KaDbObjectId.h"
#include "KaRxMembers.h"

// Learns about the layouts of every drawing of a host: creation, removal, copies, renames, switches and
// reordering, with an abort for each step that was announced and did not happen. Each does nothing
// unless overridden; counting references is the deriving class's business.
class KA_EXPORT KaDbLayoutManagerReactor : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbLayoutManagerReactor);

  virtual void layoutCreated(const KaString& name, const KaDbObjectId& layoutId);
  virtual void layoutToBeRemoved(const KaString& name, const KaDbObjectId& layoutId);
  virtual void layoutRemoved(const KaString& name, const KaDbObjectId& layoutId);
  virtual void abortLayoutRemoved(const KaString& name, const KaDbObjectId& layoutId);
  virtual void layoutToBeCopied(const KaString& name, const KaDbObjectId& layoutId);
  virtual void layoutCopied(const KaString& name, const KaDbObjectId& layoutId, const KaString& newName,
                            const KaDbObjectId& newId);
  virtual void abortLayoutCopied(const KaString& name, const KaDbObjectId& layoutId);
  virtual void layoutToBeRenamed(const KaString& oldName, const KaString& newName, const KaDbObjectId& layoutId);
  virtual void layoutRenamed(const KaString& oldName, const KaString& newName, const KaDbObjectId& layoutId);
  virtual void abortLayoutRename(const KaString& oldName, const KaString& newName, const KaDbObjectId& layoutId);
  virtual void layoutSwitched(const KaString& name, const KaDbObjectId& layoutId);
  virtual void plotStyleTableChanged(const KaString& styleTable, const KaDbObjectId& layoutId);
  virtual void layoutToBeDeactivated(const KaString& name, const KaDbObjectId& layoutId);
  virtual void layoutsReordered();
};

#endif
