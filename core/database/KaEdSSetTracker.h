#ifndef KA_ED_S_SET_TRACKER_H
#define KA_ED_S_SET_TRACKER_H

#include "KaDbObjectId.h"
#include "KaRxMembers.h"
#include "KaSSetTracker.h"

class KaDbBaseFullSubentPath;
class KaDbFullSubentPath;
class KaDbStub;

// Follows what an editor's selection set takes in and lets go: accepts everything unless a derived
// tracker says otherwise in the id and path forms, which the stub and entry-path forms forward to.
class KA_EXPORT KaEdSSetTracker : public KaSSetTracker
{
public:
  KA_DECLARE_MEMBERS(KaEdSSetTracker);

  // The drawables of the tracker in the graphics model given (the outside graphics system's); none here.
  virtual int addDrawables(KaRxObject* pModel);
  virtual void removeDrawables(KaRxObject* pModel);
  virtual bool append(KaDbStub* pStub);
  virtual bool remove(KaDbStub* pStub);
  // The path's id form.
  virtual bool append(const KaDbBaseFullSubentPath& path);
  virtual bool remove(const KaDbBaseFullSubentPath& path);
  virtual bool append(const KaDbObjectId& id);
  virtual bool remove(const KaDbObjectId& id);
  virtual bool append(const KaDbFullSubentPath& path);
  virtual bool remove(const KaDbFullSubentPath& path);
};

#endif
