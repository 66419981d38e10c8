#ifndef KA_DB_EVAL_WATCHER_PE_H
#define KA_DB_EVAL_WATCHER_PE_H

#include "KaRxMembers.h"
#include "KaRxObject.h"

class KaDbObject;

// The extension of objects that watch others for evaluation: told when a watched object is modified, and
// when one is opened for a change. An application attaches it to its classes; the core only forwards.
class KA_EXPORT KaDbEvalWatcherPE : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbEvalWatcherPE);

  virtual void modified(KaDbObject* pObject, const KaDbObject* pWatched) = 0;
  virtual void openedForModify(KaDbObject* pObject, const KaDbObject* pWatched);

  // What the object's class answers of the extension; null without one.
  static KaDbEvalWatcherPE* of(const KaDbObject* pObject);
  // The two notifications handed to the watcher's extension; nothing for an object without it.
  static void forwardModified(KaDbObject* pObject, const KaDbObject* pWatched);
  static void forwardOpenedForModify(KaDbObject* pObject, const KaDbObject* pWatched);
};

#endif
