/*
 * Passes each operation along the chain of applicable overrules and, at its end, to the object's
 * own sub-operation. An override that does not call its base operation ends the chain there:
 * neither the later overrules nor the object's own part runs.
 */
#include "KaDbObjectOverrule.h"
#include "KaDbObject.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbObjectOverrule, KaRxOverrule, KA_RX_NO_CONSTRUCTOR);

namespace
{
// The cast is unchecked: it relies on the chain holding object overrules alone, the type this
// class's addOverrule accepts.
KaDbObjectOverrule* next(KaDbObjectOverrule* pOverrule, const KaDbObject* pSubject)
{
  return static_cast<KaDbObjectOverrule*>(KaRxOverruleInternals::getNextOverrule(pOverrule, pSubject));
}
} // namespace

KaResult KaDbObjectOverrule::open(KaDbObject* pSubject, KaDb::OpenMode mode)
{
  // The call is virtual, so the next overrule's own version runs and, if it calls the base,
  // searches on from itself.
  if (KaDbObjectOverrule* pNext = next(this, pSubject))
    return pNext->open(pSubject, mode);
  return pSubject->subOpen(mode);
}

KaResult KaDbObjectOverrule::close(KaDbObject* pSubject)
{
  if (KaDbObjectOverrule* pNext = next(this, pSubject))
    return pNext->close(pSubject);
  // The chain's end answers eOk once subClose returns; another result can come only from an
  // overrule.
  pSubject->subClose();
  return eOk;
}

KaResult KaDbObjectOverrule::erase(KaDbObject* pSubject, bool erasing)
{
  if (KaDbObjectOverrule* pNext = next(this, pSubject))
    return pNext->erase(pSubject, erasing);
  return pSubject->subErase(erasing);
}

KaSmartPtr<KaDbObject> KaDbObjectOverrule::deepClone(const KaDbObject* pSubject, KaDbIdMapping& mapping,
                                                     KaDbObject* pOwner, bool isPrimary)
{
  if (KaDbObjectOverrule* pNext = next(this, pSubject))
    return pNext->deepClone(pSubject, mapping, pOwner, isPrimary);
  return pSubject->subDeepClone(mapping, pOwner, isPrimary);
}

KaSmartPtr<KaDbObject> KaDbObjectOverrule::wblockClone(const KaDbObject* pSubject, KaDbIdMapping& mapping,
                                                       KaDbObject* pOwner, bool isPrimary)
{
  if (KaDbObjectOverrule* pNext = next(this, pSubject))
    return pNext->wblockClone(pSubject, mapping, pOwner, isPrimary);
  return pSubject->subWblockClone(mapping, pOwner, isPrimary);
}
