#ifndef KA_DB_LAYOUT_MANAGER_IMPL_H
#define KA_DB_LAYOUT_MANAGER_IMPL_H

#include "KaDbLayoutManager.h"

#include <memory>
#include <vector>

// The manager's reactors. An event goes to a snapshot of the list, each reactor only while the live
// list still holds it: one removed during the pass is not called, one added is called from the next.
class KA_EXPORT KaDbLayoutManagerImpl
{
public:
  static KaDbLayoutManagerImpl* getImpl(const KaDbLayoutManager* pManager);
  // The manager of the drawing's host services; null without host services or manager.
  static KaDbLayoutManagerImpl* of(KaDbDatabase* pDb);

  void fire_layoutCreated(const KaString& name, const KaDbObjectId& id);
  void fire_layoutToBeRemoved(const KaString& name, const KaDbObjectId& id);
  void fire_layoutRemoved(const KaString& name, const KaDbObjectId& id);
  void fire_abortLayoutRemoved(const KaString& name, const KaDbObjectId& id);
  void fire_layoutToBeCopied(const KaString& name, const KaDbObjectId& id);
  void fire_layoutCopied(const KaString& name, const KaDbObjectId& id, const KaString& newName,
                         const KaDbObjectId& newId);
  void fire_abortLayoutCopied(const KaString& name, const KaDbObjectId& id);
  void fire_layoutToBeRenamed(const KaString& oldName, const KaString& newName, const KaDbObjectId& id);
  void fire_layoutRenamed(const KaString& oldName, const KaString& newName, const KaDbObjectId& id);
  void fire_abortLayoutRename(const KaString& oldName, const KaString& newName, const KaDbObjectId& id);
  void fire_layoutSwitched(const KaString& name, const KaDbObjectId& id);
  void fire_layoutToBeDeactivated(const KaString& name, const KaDbObjectId& id);
  void fire_layoutsReordered();

  using List = std::vector<KaSmartPtr<KaDbLayoutManagerReactor>>;
  // Copied on change, so a snapshot for an event costs no allocation.
  std::shared_ptr<const List> m_reactors = std::make_shared<const List>();

private:
  template <class Call> void fire(Call&& call);
};

#endif
