#include "KaDbObject.h"
#include "KaDbObjectConversion.h"
#include "KaDbAuditInfo.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbOwnershipWalk.h"
#include "KaDbObjectInternal.h"
#include "KaDbDwgFiler.h"
#include "KaDbDatabase.h"
#include "KaDbStubExt.h"
#include "KaDbQuietOpen.h"
#include "KaDbQuietOrOpen.h"

#include <utility>

KaDb::DwgVersion KaDbObject::getObjectSaveVersion(const KaDbFiler* pFiler, KaDb::MaintReleaseVer* pMaint) const
{
  if (!pFiler)
    throw KaError(eNullObjectPointer);
  const KaDb::DwgVersion version = pFiler->dwgVersion();
  if (hasSaveVersionOverride() && isA())
  {
    const int classVersion = isA()->getClassVersion();
    if (version < classVersion)
      return static_cast<KaDb::DwgVersion>(classVersion);
  }
  return pFiler->dwgVersion(pMaint);
}

KaSmartPtr<KaDbObject> KaDbObject::decomposeForSave(KaDb::DwgVersion, KaDbObjectId& replacementId, bool&)
{
  replacementId = KaDbObjectId();
  return KaSmartPtr<KaDbObject>();
}

KaSmartPtr<KaDbObject> KaDbObject::decomposeForSave(KaDb::SaveType, KaDb::DwgVersion version,
                                                    KaDbObjectId& replacementId, bool& exchangeXData)
{
  return decomposeForSave(version, replacementId, exchangeXData);
}

void KaDbObject::convertForSave(KaDb::DwgVersion version)
{
  KaDbDatabase* pDb = m_pImpl->database();
  m_pImpl->decomposeForSave(this, pDb ? KaDbDatabaseFiling(pDb).saveType() : KaDb::kDwg, version);
}

namespace
{
// Set while a load conversion walks what an object owns: the objects it reaches convert only themselves.
thread_local bool t_composingOwned = false;

// Before R13 there is no extension dictionary to convert.
inline void dropR12XDictionary(const KaDbObjectImpl* pImpl, KaDb::DwgVersion version, KaDbObjectIdArray& owned)
{
  if (version <= KaDb::kDHL_R12 && !owned.empty() && owned[0] == KaDbObjectId(pImpl->xDictionaryStub()))
    owned.removeAt(0);
}

// What the load conversion goes on with: no extension dictionary before R13, nothing while objects
// convert one by one.
bool ownedForLoad(const KaDbObject* pObject, KaDb::DwgVersion version, KaDbObjectIdArray& owned)
{
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject);
  if (pImpl->database() && pImpl->database()->isPerObjectConverting())
    return false;
  KaDbOwnershipWalk::ownedIds(pObject, owned);
  dropR12XDictionary(pImpl, version, owned);
  return true;
}
} // namespace

void KaDbObject::composeForLoad(KaDb::SaveType saveType, KaDb::DwgVersion version, KaDbAuditInfo* pAuditInfo)
{
  KaDbStub* pStub = m_pImpl->m_id;
  if (pStub)
  {
    if (pStub->isSet(kStubComposedForLoad))
      return;
    pStub->setFlags(kStubComposedForLoad, true);
  }
  m_pImpl->composeForLoad(this, saveType, version, pAuditInfo);
  if (!pStub || t_composingOwned)
    return;
  KaDbDatabase* pDb = m_pImpl->database();
  if (pDb && pDb->isPerObjectConverting())
    return;
  // A block's entities come a piece at a time: a model space's whole list was held through the walk.
  KaDbOwnershipWalk::OwnedPieces pieces(this);
  KaDbObjectIdArray owned;
  pieces.next(owned);
  dropR12XDictionary(m_pImpl, version, owned);
  struct Walking
  {
    Walking() { t_composingOwned = true; }
    ~Walking() { t_composingOwned = false; }
  } walking;
  // The drawing-wide part of the as-is check holds from one entity left closed to the next: it is worked out
  // again only once an object has been opened (its conversion and close run code).
  const KaDbDatabase* pQuietDb = nullptr;
  bool quietKnown = false;
  const auto quietDb = [&] {
    if (!quietKnown)
    {
      pQuietDb = kadbDatabaseOpensQuietly(pDb) ? pDb : nullptr;
      quietKnown = true;
    }
    return pQuietDb;
  };
  // An entity with nothing to convert is left closed.
  const auto composedAsIs = [&](const KaDbObjectId& id) { return kadbComposedAsIs(id, quietDb()); };
  // The conversion of an object found not to be as is, and what the walk goes on with.
  const auto convert = [&](const KaDbObjectId& id, KaDbObjectIdArray& next) {
    quietKnown = false;
    // One whose open and close hooks do nothing is opened and, left unchanged, closed without the protocol.
    const KaDbQuietOrOpen pObject(id, KaDb::kForWrite, pQuietDb);
    if (pObject.isNull())
      return false;
    pObject->composeForLoad(saveType, version, pAuditInfo);
    return ownedForLoad(pObject.get(), version, next);
  };
  const auto visit = [&](const KaDbObjectId& id, KaDbObjectIdArray& next) {
    if (id->isSet(kStubComposedForLoad) || composedAsIs(id))
      return false;
    return convert(id, next);
  };
  // A cycle is converted once and left to the audit, or to the save, to report.
  const auto onCycle = [](const KaDbObjectId&, const KaDbObjectId&) {};
  // Most of a block's entities have nothing to convert and own nothing: they are checked here, in their
  // order, this object marked on the path as the walk marks it; the walk is taken only into what an
  // object converted here owns.
  struct OnPath
  {
    explicit OnPath(KaDbStub* p) : pStub(p) { pStub->setFlags(kStubOnOwnershipPath, true); }
    ~OnPath() { pStub->setFlags(kStubOnOwnershipPath, false); }
    KaDbStub* pStub;
  };
  KaDbObjectIdArray next;
  do
  {
    const OnPath onPath(pStub);
    const KaDbObjectId* pIds = std::as_const(owned).begin();
    const std::size_t count = owned.size();
    for (std::size_t at = 0;; ++at)
    {
      // One on the path closes a cycle: passed by.
      at += kadbSkipComposedAsIs(pIds + at, count - at, kStubComposedForLoad | kStubOnOwnershipPath, quietDb());
      if (at >= count)
        break;
      next.setLogicalLength(0);
      if (convert(pIds[at], next) && !next.empty())
        KaDbOwnershipWalk::run(pIds[at], next, visit, onCycle);
    }
  }
  while (pieces.next(owned));
}

void kadbComposeWithOwned(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version,
                          KaDbAuditInfo* pAuditInfo)
{
  struct Outside
  {
    Outside() : was(t_composingOwned) { t_composingOwned = false; }
    ~Outside() { t_composingOwned = was; }
    bool was;
  } outside;
  pObject->composeForLoad(saveType, version, pAuditInfo);
}
