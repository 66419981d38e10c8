/*
 * Gives a selection tracker its accepting defaults. The stub and base-path forms convert their
 * argument and call the virtual id and full-path forms, which return true, so a derived tracker
 * that overrides those two forms also decides for the others. The drawable hooks do nothing.
 */
#include "KaEdSSetTracker.h"
#include "KaDbFullSubentPath.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaEdSSetTracker, KaSSetTracker, KA_RX_NO_CONSTRUCTOR);

int KaEdSSetTracker::addDrawables(KaRxObject*)
{
  return 0;
}

void KaEdSSetTracker::removeDrawables(KaRxObject*) {}

bool KaEdSSetTracker::append(KaDbStub* pStub)
{
  return append(KaDbObjectId(pStub));
}

bool KaEdSSetTracker::remove(KaDbStub* pStub)
{
  return remove(KaDbObjectId(pStub));
}

bool KaEdSSetTracker::append(const KaDbObjectId&)
{
  return true;
}

bool KaEdSSetTracker::remove(const KaDbObjectId&)
{
  return true;
}

bool KaEdSSetTracker::append(const KaDbBaseFullSubentPath& path)
{
  return append(KaDbFullSubentPath(path));
}

bool KaEdSSetTracker::remove(const KaDbBaseFullSubentPath& path)
{
  return remove(KaDbFullSubentPath(path));
}

bool KaEdSSetTracker::append(const KaDbFullSubentPath&)
{
  return true;
}

bool KaEdSSetTracker::remove(const KaDbFullSubentPath&)
{
  return true;
}
