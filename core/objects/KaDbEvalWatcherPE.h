#ifndef KA_DB_EVAL_WATCHER_PE_H
#define KA_DB_EVAL_WATCHER_PE_H

#include "KaRxMembers.h"
#include "KaRxObject.h"

class KaDbObject;

// The extension of objects that watch others for evaluation: told when a watched object is modified, and
// when one is opened for a change. An application attaches it to its classes; the core only forwards
// (KaDbObjectImpl::modified and openedForModify).
class KA_EXPORT KaDbEvalWatcherPE : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbEvalWatcherPE);

  virtual void modified(KaDbObject* pObject, const KaDbObject* pWatched) = 0;
  virtual void openedForModify(KaDbObject* pObject, const KaDbObject* pWatched);
};

#endif
