#ifndef KA_DB_WBLOCK_CLONE_FILER_H
#define KA_DB_WBLOCK_CLONE_FILER_H

#include "KaDbDeepCloneFiler.h"

// The filer an object is copied through into another drawing: besides what the object owns, it
// collects what the object needs through hard pointers.
class KA_EXPORT KaDbWblockCloneFiler : public KaDbDeepCloneFiler
{
public:
  KA_DECLARE_MEMBERS(KaDbWblockCloneFiler);

  // A filer over the mapping; its database is the mapping's source.
  static KaSmartPtr<KaDbWblockCloneFiler> createObject(KaDbIdMapping* pMapping);
  // What createObject hands out: the clone subsystem's filer, installed by the core module at start-up.
  using Factory = KaSmartPtr<KaDbWblockCloneFiler> (*)(KaDbIdMapping* pMapping);
  static void setFactory(Factory factory);
};

using KaDbWblockCloneFilerPtr = KaSmartPtr<KaDbWblockCloneFiler>;

#endif
