/*
 * Resolves object ids, each a pointer to a stub, to handles, databases, states and opened objects.
 * A stub marked kStubRedirected stands for another stub: database, getHandle and the ordering
 * follow that link, while originalDatabase and getNonForwardedHandle stay with the id's own stub.
 * The openObject that returns a result picks the route by worker scope, redirection, erasure and
 * threading mode. The openObject that returns a pointer and safeOpenObject wrap it, turning a
 * failure into null or an exception.
 */
#include "KaDbObjectId.h"
#include "KaDbLoadWorkerScope.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbObject.h"
#include "KaDbStubExt.h"
#include "KaError_WithId.h"
#include "KaDbOpenObject.h"

#include <set>

const KaDbObjectId KaDbObjectId::kNull;

namespace
{
// getHandle returns a reference, so a null id needs a handle that outlives the call.
const KaDbHandle s_nullHandle;

KaDbDatabase* dbOf(const KaDbStub* pStub)
{
  return pStub ? static_cast<KaDbDatabase*>(pStub->database()) : nullptr;
}

// While several threads load the database, a stub still being filled counts as present.
bool loadingException(const KaDbStub* pStub)
{
  KaDbDatabase* pDb = dbOf(pStub);
  if (!pDb)
    return false;
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(pDb);
  return pImpl->multiThreadedMode() == KaDb::kMTLoading && pImpl->isMultiThreadedLoading() &&
         (pStub->flagsSync() & kStubLoading);
}
} // namespace

KaDbDatabase* KaDbObjectId::originalDatabase() const
{
  return dbOf(m_pStub);
}

KaDbDatabase* KaDbObjectId::database() const
{
  if (!m_pStub)
    return nullptr;
  if (m_pStub->isSet(kStubRedirected))
    return dbOf(m_pStub->redirectionTarget());
  return dbOf(m_pStub);
}

const KaDbHandle& KaDbObjectId::getHandle() const
{
  if (!m_pStub)
    return s_nullHandle;
  // A redirected stub without a target falls back to its own handle, whereas database() gives null
  // for it.
  if (m_pStub->isSet(kStubRedirected))
    if (KaDbStub* pTarget = m_pStub->redirectionTarget())
      return pTarget->getHandle();
  return m_pStub->getHandle();
}

const KaDbHandle& KaDbObjectId::getNonForwardedHandle() const
{
  return m_pStub ? m_pStub->getHandle() : s_nullHandle;
}

void KaDbObjectId::convertToRedirectedId()
{
  if (m_pStub && m_pStub->isSet(kStubRedirected))
    m_pStub = m_pStub->redirectionTarget();
}

bool KaDbObjectId::isValid() const
{
  if (!m_pStub)
    return false;
  // An erased object still counts as valid while its stub holds it; the erased marks matter only
  // to isErased.
  if (!m_pStub->getObject().isNull())
    return true;
  return loadingException(m_pStub);
}

bool KaDbObjectId::isErased() const
{
  if (!m_pStub)
    return true;
  if (m_pStub->getObject().isNull() && !loadingException(m_pStub))
    return true;
  return m_pStub->isSet(kStubErasedMask);
}

// Climbs from owner to owner: an erased or unopenable link gives true, the end of the chain false.
// An entity with no mark of its own is thus erased in effect when its block is.
bool KaDbObjectId::isEffectivelyErased() const
{
  // A corrupt drawing may hold an ownership cycle: each stub is visited once.
  std::set<const KaDbStub*> visited;
  KaDbObjectId id = *this;
  for (;;)
  {
    if (id.isErased())
      return true;
    // Back at a stub already seen: nothing on the cycle was erased, so the answer is false.
    if (!visited.insert(id.m_pStub).second)
      return false;
    KaDbObjectPtr pObject = id.openObject(KaDb::kForRead, false);
    if (pObject.isNull())
      return true;
    KaDbObjectId owner = pObject->ownerId();
    if (owner.isNull())
      return false;
    id = owner;
  }
}

bool KaDbObjectId::objectLeftOnDisk() const
{
  return m_pStub && m_pStub->isSet(kStubLeftOnDisk);
}

KaRxClass* KaDbObjectId::objectClass() const
{
  if (!m_pStub)
    return nullptr;
  // Opening brings the object into memory, an erased one included. If that fails, the class of
  // whatever the stub holds is returned.
  if (m_pStub->isSet(kStubNotInMemoryMask))
  {
    KaDbObjectPtr pObject = openObject(KaDb::kForRead, true);
    if (!pObject.isNull())
      return pObject->isA();
  }
  const KaRxObjectPtr& pObject = m_pStub->getObject();
  return pObject.isNull() ? KaRxObject::desc() : pObject->isA();
}

void KaDbObjectId::bindObject(KaDbObject* pObject)
{
  if (m_pStub)
    static_cast<KaDbStubExt*>(m_pStub)->bindObject(pObject);
}

KaResult KaDbObjectId::openObject(KaSmartPtr<KaDbObject>& pObject, KaDb::OpenMode mode, bool openErasedOne) const
{
  if (!m_pStub)
  {
    pObject.release();
    return eNullObjectId;
  }
  if (KaDbLoadWorkerScope::refuse())
  {
    pObject.release();
    return eWrongObjectType; // a load worker reads its object's own data only
  }
  // Nearly every open: an object in memory, not forwarded, of a single-threaded drawing, where the general
  // path below comes to the same checks.
  if (const KaUInt32 flags = m_pStub->flags(); !(flags & (kStubRedirected | kStubNotInMemoryMask)))
    if (!m_pStub->getObject().isNull())
      if (KaDbDatabase* pDb = dbOf(m_pStub);
          pDb && KaDbDatabaseImpl::getImpl(pDb)->multiThreadedMode() == KaDb::kSTMode)
      {
        // The object is known to be present here, so this one mask test does the work of isErased.
        if (!openErasedOne && (flags & kStubErasedMask))
        {
          pObject.release();
          return eWasErased;
        }
        return kaOpenObjectOffWorker(m_pStub, pObject, mode, openErasedOne, nullptr);
      }
  if (m_pStub->isSet(kStubRedirected))
  {
    KaDbDatabase* pOwnDb = dbOf(m_pStub);
    // While its own database performs an undo, a redirected id opens its own stub instead of the
    // target.
    if (!pOwnDb || !KaDbDatabaseImpl::getImpl(pOwnDb)->isPerformingDbUndo())
    {
      KaDbStub* pTarget = m_pStub->redirectionTarget();
      if (!pTarget)
      {
        pObject.release();
        return eNullObjectId;
      }
      // A stub redirected to itself goes on below; following it would recurse without end.
      if (pTarget != m_pStub)
        return KaDbObjectId(pTarget).openObject(pObject, mode, openErasedOne);
    }
  }
  // A stub still being filled by a multi-threaded load does not count as erased for want of an
  // object, so it reaches the loading branch below.
  if (!openErasedOne && isErased())
  {
    pObject.release();
    return eWasErased;
  }
  KaDbDatabase* pDb = database();
  KaDbDatabaseImpl* pDbImpl = pDb ? KaDbDatabaseImpl::getImpl(pDb) : nullptr;
  const KaDb::MultiThreadedMode mtMode = pDbImpl ? pDbImpl->multiThreadedMode() : KaDb::kSTMode;
  if (mtMode == KaDb::kMTRendering)
    return kaMTOpenObject(pDb, m_pStub, pObject, mode, openErasedOne);
  // The mode alone does not decide: with isMultiThreadedLoading false, the open takes the plain
  // route at the end.
  if (mtMode == KaDb::kMTLoading && pDbImpl->isMultiThreadedLoading())
  {
    // A locked object is handed out as it is, with no mutex taken and no open mode set.
    if (m_pStub->isObjectLocked())
    {
      pObject = KaSmartPtr<KaDbObject>(static_cast<KaDbObject*>(m_pStub->getObject().get()));
      return eOk;
    }
    // Only a stub neither left on disk nor still loading may be opened under the mutex; the others
    // have no finished object to give.
    if (!(m_pStub->flagsSync() & (kStubLeftOnDisk | kStubLoading)))
      return kaMTOpenObject(pDb, m_pStub, pObject, mode, openErasedOne);
    return eWrongObjectType;
  }
  return kaOpenObjectOffWorker(m_pStub, pObject, mode, openErasedOne, nullptr); // refused above for workers
}

KaSmartPtr<KaDbObject> KaDbObjectId::openObject(KaDb::OpenMode mode, bool openErasedOne) const
{
  KaSmartPtr<KaDbObject> pObject;
  try
  {
    if (openObject(pObject, mode, openErasedOne) != eOk)
      pObject.release();
  }
  catch (...)
  {
    // An exception ends as null too, so the caller cannot tell the reason; safeOpenObject reports
    // it.
    pObject.release();
  }
  return pObject;
}

KaSmartPtr<KaDbObject> KaDbObjectId::safeOpenObject(KaDb::OpenMode mode, bool openErasedOne) const
{
  KaSmartPtr<KaDbObject> pObject;
  const KaResult res = openObject(pObject, mode, openErasedOne);
  if (res != eOk)
    throw KaError_WithId(res, *this);
  return pObject;
}

bool KaDbObjectId::equalAcrossStubs(const KaDbObjectId& other) const
{
  // Both ids must be non-null. Stubs of one database give false at once, even one stub compared
  // with itself, so pointer equality has to be tested before this call.
  if (m_pStub->database() == other.m_pStub->database())
    return false;
  KaDbObjectId a = *this, b = other;
  a.convertToRedirectedId();
  b.convertToRedirectedId();
  return a.m_pStub == b.m_pStub;
}

namespace
{
// Stubs of one database: by handle. Handles are unique within a database; the address only keeps the
// order strict for stubs that are in no handle tree.
bool lessInOneDatabase(const KaDbStub* pA, const KaDbStub* pB)
{
  const KaUInt64 a = pA->getHandle();
  const KaUInt64 b = pB->getHandle();
  return a != b ? a < b : pA < pB;
}

KaUInt64 serialNumberOf(const KaDbStub* pStub)
{
  const KaDbDatabase* pDb = dbOf(pStub);
  return pDb ? KaDbDatabaseImpl::getImpl(pDb)->serialNumber() : 0;
}
} // namespace

bool KaDbObjectId::operator<(const KaDbObjectId& other) const
{
  const KaDbStub* pA = m_pStub;
  const KaDbStub* pB = other.m_pStub;
  if (pA == pB)
    return false;
  if (!pA || !pB)
    return !pA; // null first
  // With neither id redirected, the conversions below would change nothing, so they are skipped.
  if (!((pA->flags() | pB->flags()) & kStubRedirected) && pA->database() == pB->database())
    return lessInOneDatabase(pA, pB);
  // A redirected id orders as the object it stands for, so that the order stays one order.
  KaDbObjectId a = *this, b = other;
  a.convertToRedirectedId();
  b.convertToRedirectedId();
  pA = a.m_pStub;
  pB = b.m_pStub;
  // Two different stubs may stand for one object; neither then sorts before the other.
  if (pA == pB)
    return false;
  if (!pA || !pB)
    return !pA;
  if (pA->database() == pB->database())
    return lessInOneDatabase(pA, pB);
  // Handles may repeat between databases, so the serial number decides: handle 50 of database 1
  // sorts before handle 20 of database 2.
  return serialNumberOf(pA) < serialNumberOf(pB);
}

bool KaDbObjectId::operator>(const KaDbObjectId& other) const
{
  return other < *this;
}
