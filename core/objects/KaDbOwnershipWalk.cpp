/*
 * Follows ownership links between objects, downwards through the lists of owned ids and upwards
 * through the owner links of the stubs. A damaged drawing can make these links loop, so the walks
 * end by path marks, a set of seen stubs, a loop check or a limit on links. The path mark is a
 * flag on the stubs themselves, shared by all runs, so a run must not be started over the same
 * objects while another is under way. The text functions put a link found by such a walk into
 * words for messages.
 */
#include "KaDbOwnershipWalk.h"
#include "KaEntityContainer.h"
#include "KaDbDictionary.h"
#include "KaDbObject.h"
#include "KaDbStub.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{
// The root's list is the caller's: only the lists of objects reached are kept here.
struct Frame
{
  KaDbObjectId id;
  KaDbObjectIdArray owned;
  // Index in owned of the next id to take; when it equals the size, the frame is done.
  KaUInt32 next = 0;
};

void markOnPath(const KaDbObjectId& id, bool on)
{
  if (KaDbStub* pStub = id)
    pStub->setFlags(kStubOnOwnershipPath, on);
}
} // namespace

void KaDbOwnershipWalk::run(const KaDbObjectId& root, const KaDbObjectIdArray& rootOwned, Visit visit,
                            Cycle onCycle)
{
  if (rootOwned.empty())
    return;
  std::vector<Frame> path;
  // The path marks go with the walk, however it ends.
  struct PathMarks
  {
    const KaDbObjectId& root;
    std::vector<Frame>& path;
    ~PathMarks()
    {
      for (const Frame& frame : path)
        markOnPath(frame.id, false);
      markOnPath(root, false);
    }
  } marks{root, path};

  // The root has no frame but is marked too, so a link back to it is reported as a cycle.
  markOnPath(root, true);
  KaUInt32 rootNext = 0;
  // Filled by each visit; most objects own nothing, so what one fills the next one reuses.
  KaDbObjectIdArray owned;
  for (;;)
  {
    const bool atRoot = path.empty();
    const KaDbObjectIdArray& list = atRoot ? rootOwned : path.back().owned;
    KaUInt32& next = atRoot ? rootNext : path.back().next;
    if (next == list.size())
    {
      if (atRoot)
        break;
      // Unmarked on leaving, so that meeting the object again by another branch is not taken for a
      // cycle; whether to enter it again is up to visit.
      markOnPath(path.back().id, false);
      path.pop_back();
      continue;
    }
    // Copied, and next advanced, before the push below: growing the path can move its frames and
    // leave list and next dangling.
    const KaDbObjectId id = list[next++];
    const KaDbStub* pStub = id;
    if (!pStub)
      continue;
    if (pStub->isSet(kStubOnOwnershipPath))
    {
      onCycle(atRoot ? root : path.back().id, id);
      continue;
    }
    owned.setLogicalLength(0);
    if (!visit(id, owned) || owned.empty())
      continue;
    // Pushed before it is marked, so PathMarks can find each marked object even if the push
    // throws. The move leaves owned to be reset before the next visit.
    path.push_back(Frame{id, std::move(owned)});
    markOnPath(id, true);
  }
}

void KaDbOwnershipWalk::ownedIds(const KaDbObject* pObject, KaDbObjectIdArray& owned)
{
  if (pObject)
    KaDbObjectImpl::getImpl(pObject)->ownedIds(owned);
}

KaDbOwnershipWalk::OwnedPieces::OwnedPieces(const KaDbObject* pObject) : m_pObject(pObject)
{
  if (!pObject)
    return;
  // A negative number of places means the list cannot be given in pieces; the object is then
  // handled like one that is no block.
  if (const KaEntityContainer* pList = KaDbObjectImpl::getImpl(pObject)->entContainer(); pList && pList->ownedPlaces() >= 0)
    m_pBlock = pList;
}

// The first call returns true for a non-null object even if it owns nothing, so a caller must go
// by the result and not by whether owned is empty.
bool KaDbOwnershipWalk::OwnedPieces::next(KaDbObjectIdArray& owned)
{
  constexpr std::size_t kPiece = 4096;
  owned.setLogicalLength(0);
  if (!m_pBlock)
  {
    if (m_started || !m_pObject)
      return false;
    m_started = true;
    ownedIds(m_pObject, owned);
    return true;
  }
  if (!m_started)
  {
    m_started = true;
    m_endSlot = static_cast<std::size_t>(m_pBlock->ownedPlaces());
    m_nextSlot = m_pBlock->ownedIdsPiece(owned, 0, kPiece);
    return true;
  }
  if (m_nextSlot >= m_endSlot)
    return false;
  // The end was fixed by the first call, so entries appended since are left out. With 10000 places
  // and 8192 behind, 1808 are asked for.
  m_nextSlot = m_pBlock->ownedIdsPiece(owned, m_nextSlot, std::min(kPiece, m_endSlot - m_nextSlot));
  return true;
}

bool KaDbOwnershipWalk::reaches(const KaDbObjectId& start, const KaDbObjectId& target)
{
  if (start.isNull() || target.isNull())
    return false;
  std::unordered_set<const KaDbStub*> seen{static_cast<const KaDbStub*>(start)};
  std::vector<KaDbObjectId> pending{start};
  while (!pending.empty())
  {
    const KaDbObjectId id = pending.back();
    pending.pop_back();
    if (id == target)
      return true;
    KaDbObjectPtr pObject = id.openObject(KaDb::kForRead);
    if (pObject.isNull())
      continue;
    KaDbObjectIdArray owned;
    ownedIds(pObject.get(), owned);
    for (const KaDbObjectId& next : owned)
      if (seen.insert(static_cast<const KaDbStub*>(next)).second)
        pending.push_back(next);
  }
  return false;
}

bool KaDbOwnershipWalk::isSelfOrOwner(const KaDbObjectId& id, const KaDbObjectId& objectId)
{
  const KaDbStub* pTarget = id;
  if (!pTarget)
    return false;
  // Brent's loop check, without memory: a stub is saved at doubling distances, and meeting the saved
  // one again means the links loop and every stub of the loop has been compared.
  const KaDbStub* pStub = objectId;
  const KaDbStub* pSaved = pStub;
  for (unsigned length = 0, power = 1; pStub;)
  {
    if (pStub == pTarget)
      return true;
    pStub = pStub->owner();
    if (pStub == pSaved)
      return false;
    // If A, B and C own each other in a ring, the saved stub is A, then B, then A again, and the
    // sixth link meets it and ends the climb.
    if (++length == power)
    {
      pSaved = pStub;
      power *= 2;
      length = 0;
    }
  }
  return false;
}

// Finds only loops that pass through the object itself. A loop further up uses up maxLinks and
// gives false; an object that owns itself is found at the first link.
bool KaDbOwnershipWalk::isOnOwnerLoop(const KaDbObjectId& id, unsigned maxLinks)
{
  const KaDbStub* pSelf = id;
  const KaDbStub* pStub = pSelf;
  for (unsigned links = 0; pStub && links < maxLinks; ++links)
  {
    pStub = pStub->owner();
    if (pStub == pSelf)
      return true;
  }
  return false;
}

KaString KaDbOwnershipWalk::linkName(const KaDbObjectId& ownerId, const KaDbObjectId& id)
{
  KaDbObjectPtr pOwner = ownerId.openObject(KaDb::kForRead, true);
  // Entries are tested before the extension dictionary; an owner that does not open falls through
  // to the general wording.
  if (KaDbDictionaryPtr pDict = KaDbDictionary::cast(pOwner.get()); !pDict.isNull() && pDict->has(id))
    return KaString(L"entry \"") + pDict->nameAt(id) + L"\"";
  if (!pOwner.isNull() && KaDbObjectId(KaDbObjectImpl::getImpl(pOwner.get())->xDictionaryStub()) == id)
    return KaString(L"extension dictionary");
  return KaString(L"owned object");
}

KaString KaDbOwnershipWalk::cycleText(const KaDbObjectId& ownerId, const KaDbObjectId& id)
{
  KaDbObjectPtr pOwner = ownerId.openObject(KaDb::kForRead, true);
  const KaDbDictionaryPtr pDict = KaDbDictionary::cast(pOwner.get());
  const bool entry = !pDict.isNull() && pDict->has(id);
  const wchar_t* self = entry ? L" lists the dictionary itself" : L" is the object itself";
  const wchar_t* owner = entry ? L" lists its own owner" : L" is one of its own owners";
  return linkName(ownerId, id) + (id == ownerId ? self : owner);
}
