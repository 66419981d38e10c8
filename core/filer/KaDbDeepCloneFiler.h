#ifndef KA_DB_DEEP_CLONE_FILER_H
#define KA_DB_DEEP_CLONE_FILER_H

#include "KaDbDwgFiler.h"

class KaDbIdMapping;

// The filer an object is copied through within a drawing: it keeps what the object writes in memory
// for the copy to read back, and collects what the object owns so that it is copied too.
class KA_EXPORT KaDbDeepCloneFiler : public KaDbDwgFiler
{
public:
  KA_DECLARE_MEMBERS(KaDbDeepCloneFiler);

  // A filer over the mapping; its database is the mapping's source.
  static KaSmartPtr<KaDbDeepCloneFiler> createObject(KaDbIdMapping* pMapping);
  // What createObject hands out: the clone subsystem's filer, installed by the core module at start-up.
  using Factory = KaSmartPtr<KaDbDeepCloneFiler> (*)(KaDbIdMapping* pMapping);
  static void setFactory(Factory factory);

  // Rewinds the list of collected references.
  virtual void start() = 0;
  // False at the end of the list.
  virtual bool nextReference(KaDbObjectId& id) = 0;
  virtual KaDbIdMapping* idMapping() const = 0;
  // Copies every collected reference, in order, under the copy of its owner.
  virtual void defaultProcessReferences() = 0;
};

using KaDbDeepCloneFilerPtr = KaSmartPtr<KaDbDeepCloneFiler>;

#endif
