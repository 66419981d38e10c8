/*
 * Keeps per-thread scopes as a chain: t_pScope points to the innermost and each scope remembers
 * the one outside it. The static calls go through of(), which matches the drawing against the
 * innermost scope, and fall back to a plain answer when it does not match. Besides the two block
 * ids, a scope remembers the last ByLayer linetype, recent record names and the kinds already
 * named.
 */
#include "KaDbEntityPaperSpaceScope.h"

#include "KaDbSymUtil.h"

#include <algorithm>
#include <cstdint>

namespace
{
// Asked for every entity written.
constinit thread_local KaDbEntityPaperSpaceScope* t_pScope = nullptr;
} // namespace

KaDbEntityPaperSpaceScope::KaDbEntityPaperSpaceScope(const KaDbDatabase* pDb, const KaDbObjectId& paperSpaceId,
                                                     const KaDbObjectId& modelSpaceId)
    : m_pDb(pDb), m_paperSpaceId(paperSpaceId), m_modelSpaceId(modelSpaceId),
      m_spacesAreOne(paperSpaceId == modelSpaceId), m_pOuter(t_pScope)
{
  // Scopes must end in reverse order on the thread that opened them, since the destructor puts
  // back the pointer saved here.
  t_pScope = this;
}

KaDbEntityPaperSpaceScope::~KaDbEntityPaperSpaceScope()
{
  t_pScope = m_pOuter;
}

bool KaDbEntityPaperSpaceScope::spacesOf(const KaDbDatabase* pDb, KaDbObjectId& paperSpaceId,
                                         KaDbObjectId& modelSpaceId)
{
  const KaDbEntityPaperSpaceScope* pScope = of(pDb);
  if (!pScope)
    return false;
  // The output ids are written only on success; on false they keep the caller's values.
  paperSpaceId = pScope->m_paperSpaceId;
  modelSpaceId = pScope->m_modelSpaceId;
  return true;
}

bool KaDbEntityPaperSpaceScope::isKnownByLayerLinetype(const KaDbDatabase* pDb, const KaDbObjectId& linetypeId)
{
  const KaDbEntityPaperSpaceScope* pScope = of(pDb);
  return pScope && pScope->isKnownByLayerLinetype(linetypeId);
}

void KaDbEntityPaperSpaceScope::keepByLayerLinetype(const KaDbDatabase* pDb, const KaDbObjectId& linetypeId)
{
  if (KaDbEntityPaperSpaceScope* pScope = of(pDb))
    pScope->keepByLayerLinetype(linetypeId);
}

// Only the innermost scope is compared: a nested scope for another drawing hides the outer one,
// and a null drawing matches none.
KaDbEntityPaperSpaceScope* KaDbEntityPaperSpaceScope::of(const KaDbDatabase* pDb)
{
  KaDbEntityPaperSpaceScope* pScope = t_pScope;
  return pScope && pDb && pScope->m_pDb == pDb ? pScope : nullptr;
}

bool KaDbEntityPaperSpaceScope::isKnownByLayerLinetype(const KaDbObjectId& linetypeId) const
{
  // The same stub: the one found ByLayer (no look into the stubs).
  return !linetypeId.isNull() && static_cast<KaDbStub*>(linetypeId) == static_cast<KaDbStub*>(m_byLayerLinetypeId);
}

// The shift by 60 leaves four bits, 0 to 15, which must agree with kRecordSets. Address 0x10 gives
// set 9 and 0x20 gives set 3.
unsigned KaDbEntityPaperSpaceScope::setOf(const void* pStub)
{
  // The high bits of a multiplicative hash: stubs in a row and stubs a power of two apart spread alike.
  return static_cast<unsigned>(((reinterpret_cast<std::uintptr_t>(pStub) >> 4) * 0x9E3779B97F4A7C15u) >> 60);
}

const KaString* KaDbEntityPaperSpaceScope::knownRecordName(const KaDbObjectId& recordId) const
{
  const KaDbStub* pStub = recordId;
  // Unused ways hold a null stub, so a null id would match one of them if it got past this test.
  if (!pStub)
    return nullptr;
  for (const RecordName& way : m_recordNames[setOf(pStub)])
    if (way.pStub == pStub)
      return way.pName;
  return nullptr;
}

// With A, B, C, D in a set, keeping C again gives C, A, B, D, while keeping a new E gives E, A, B,
// C and drops D. The name is held by pointer, so it must outlive its use through the scope.
void KaDbEntityPaperSpaceScope::keepRecordName(const KaDbObjectId& recordId, const KaString* pName)
{
  const KaDbStub* pStub = recordId;
  if (!pStub)
    return;
  RecordName* set = m_recordNames[setOf(pStub)];
  unsigned last = kRecordWays - 1; // the oldest goes, or the stub's own way
  for (unsigned way = 0; way < last; ++way)
    if (set[way].pStub == pStub)
      last = way;
  // Runs from the back so that each way is copied before it is overwritten.
  for (unsigned way = last; way > 0; --way)
    set[way] = set[way - 1];
  set[0] = RecordName{pStub, pName};
}

const KaString* KaDbEntityPaperSpaceScope::residentRecordName(KaDbEntityPaperSpaceScope* pScope,
                                                              const KaDbObjectId& recordId)
{
  if (const KaString* pKnown = pScope ? pScope->knownRecordName(recordId) : nullptr)
    return pKnown;
  // Tested only after a miss; a name already kept is returned without looking at the erased state
  // again.
  if (recordId.isNull() || recordId.isErased())
    return nullptr;
  const KaString* pName = KaDbSymUtil::residentSymbolName(recordId);
  // A null name is not kept, so such a record is looked up again next time.
  if (pName && pScope)
    pScope->keepRecordName(recordId, pName);
  return pName;
}

bool KaDbEntityPaperSpaceScope::firstOfKind(const KaDbDatabase* pDb, const KaString& kind)
{
  KaDbEntityPaperSpaceScope* pScope = of(pDb);
  if (!pScope)
    return true;
  if (std::find(pScope->m_kindsNamed.begin(), pScope->m_kindsNamed.end(), kind) != pScope->m_kindsNamed.end())
    return false;
  // The kind is recorded on its first asking, so the call itself changes the next answer.
  pScope->m_kindsNamed.push_back(kind);
  return true;
}
