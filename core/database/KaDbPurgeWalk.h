#ifndef KA_DB_PURGE_WALK_H
#define KA_DB_PURGE_WALK_H

#include "KaArray.h"
#include "KaClrMemAllocator.h"
#include "KaDbObjectId.h"

#include <memory>

class KaDbDatabase;
class KaDbObjectIdGraph;

// One walk over the references of a database, behind its purge and countHardReferences: the filing
// subsystem's purge controller and filers, made through the factory the core module installs. The
// marks a walk leaves on the stubs (0x40 hard-referenced) last until the walk is destroyed.
class KA_EXPORT KaDbPurgeWalk
{
public:
  using Factory = std::unique_ptr<KaDbPurgeWalk> (*)();
  static void setFactory(Factory factory);
  static std::unique_ptr<KaDbPurgeWalk> create();

  virtual ~KaDbPurgeWalk() = default;
  // Marks what is referenced hard; with a graph of candidates, references between candidates become
  // edges of the graph instead.
  virtual void markReferences(KaDbDatabase* pDb, KaDbObjectIdGraph* pGraph) = 0;
  // The hard references to each id, counted into pCounts.
  virtual void countHardReferences(KaDbDatabase* pDb, const KaArray<KaDbObjectId, KaClrMemAllocator<KaDbObjectId>>& ids,
                                   KaUInt32* pCounts) = 0;
};

#endif
