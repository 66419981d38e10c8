/*
 * Callback interface through which a layer-state manager reports changes to its listeners. Each
 * method has an empty body, so a listener overrides just the events it needs. Restore, delete and
 * rename each have a notice before, one after and one for an abort.
 */
#ifndef KA_DB_LAYER_STATE_MANAGER_REACTOR_H
#define KA_DB_LAYER_STATE_MANAGER_REACTOR_H

#include "KaDbObjectId.h"
#include "KaRxMembers.h"

// Told about the saving, restoring, deleting and renaming of a drawing's layer states.
class KA_EXPORT KaDbLayerStateManagerReactor : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbLayerStateManagerReactor);

  virtual void layerStateCreated(const KaString& name, const KaDbObjectId& id) {}
  virtual void layerStateCompareFailed(const KaString& name, const KaDbObjectId& id) {}
  virtual void layerStateToBeRestored(const KaString& name, const KaDbObjectId& id) {}
  virtual void layerStateRestored(const KaString& name, const KaDbObjectId& id) {}
  virtual void abortLayerStateRestore(const KaString& name, const KaDbObjectId& id) {}
  virtual void layerStateToBeDeleted(const KaString& name, const KaDbObjectId& id) {}
  // Carries the name alone, while the notice before deletion and the abort notice also carry the
  // id.
  virtual void layerStateDeleted(const KaString& name) {}
  virtual void abortLayerStateDelete(const KaString& name, const KaDbObjectId& id) {}
  virtual void layerStateToBeRenamed(const KaString& oldName, const KaString& newName) {}
  virtual void layerStateRenamed(const KaString& oldName, const KaString& newName) {}
  virtual void abortLayerStateRename(const KaString& oldName, const KaString& newName) {}
};

#endif
