#include "KaDbBlockTableRecordDraw.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbDatabase.h"
#include "KaDbEntity.h"
#include "KaDbGsPath.h"
#include "KaDbHostAppServices.h"
#include "KaDbStub.h"
#include "KaGiDefaultContext.h"
#include "KaGiPathNode.h"
#include "KaGiViewportDraw.h"
#include "KaGiWorldDraw.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace
{
using Impl = KaDbBlockTableRecordImpl;

// The flag of a drawable that draws other drawables under it.
constexpr unsigned kDrawableUsesNesting = 0x2;
// The kind of drawing that asks for the block's geometry alone, in stored order.
constexpr int kBlockGeometryOnly = 5;

// The block an insert hands to the geometry right now; its own drawing takes it off.
thread_local const KaDbBlockTableRecord* t_pInsertedBlock = nullptr;

// Marks the block as being drawn for the length of one drawing; whoever finds the mark is inside itself.
class DrawingMark
{
public:
  explicit DrawingMark(Impl* pImpl) : m_pImpl(pImpl)
  {
    m_entered = pImpl->getFlags(Impl::kDrawReentered) == 0;
    if (m_entered)
      pImpl->setFlags(Impl::kDrawReentered, Impl::kDrawReentered);
  }
  ~DrawingMark()
  {
    if (m_entered)
      m_pImpl->setFlags(Impl::kDrawReentered, 0);
  }
  DrawingMark(const DrawingMark&) = delete;
  DrawingMark& operator=(const DrawingMark&) = delete;
  bool entered() const { return m_entered; }

private:
  Impl* m_pImpl;
  bool m_entered;
};

// Blocks being drawn on this thread, for concurrent drawing whose drawer keeps no path: the drawing of one
// block runs on one thread, so a block met again here is inside itself.
thread_local std::vector<const KaDbBlockTableRecord*> t_drawnHere;

class ThreadDrawingMark
{
public:
  explicit ThreadDrawingMark(const KaDbBlockTableRecord* pBlock) : m_pBlock(pBlock)
  {
    m_entered = std::find(t_drawnHere.begin(), t_drawnHere.end(), pBlock) == t_drawnHere.end();
    if (m_entered)
      t_drawnHere.push_back(pBlock);
  }
  ~ThreadDrawingMark()
  {
    if (m_entered)
      t_drawnHere.pop_back();
  }
  ThreadDrawingMark(const ThreadDrawingMark&) = delete;
  ThreadDrawingMark& operator=(const ThreadDrawingMark&) = delete;
  bool entered() const { return m_entered; }

private:
  const KaDbBlockTableRecord* m_pBlock;
  bool m_entered;
};

// True when a node above the path's leaf is the block: the block is being drawn inside itself.
bool isSelfDependent(const KaGiPathNode* pPath, const KaDbObjectId& id)
{
  if (!pPath || id.isNull())
    return false;
  const std::intptr_t persistId = KaDbGsPath::persistIdOf(id);
  for (const KaGiPathNode* p = pPath->parent(); p; p = p->parent())
    if (p->persistId() == persistId)
      return true;
  return false;
}

bool isAttributeDefinition(const KaDbEntity* pEntity)
{
  return pEntity->dxfTypeName() == L"ATTDEF";
}
} // namespace

void kadbDrawInsertedBlock(const KaDbBlockTableRecord* pBlock, KaGiGeometry& geometry)
{
  const KaDbBlockTableRecord* pOuter = t_pInsertedBlock;
  t_pInsertedBlock = pBlock;
  try
  {
    geometry.draw(pBlock);
  }
  catch (...)
  {
    t_pInsertedBlock = pOuter;
    throw;
  }
  t_pInsertedBlock = pOuter;
}

unsigned KaDbBlockTableRecord::setAttributes(KaGiDrawableTraits* pTraits) const
{
  return subSetAttributes(pTraits);
}

bool KaDbBlockTableRecord::worldDraw(KaGiWorldDraw* pWd) const
{
  return pWd ? subWorldDraw(pWd) : true;
}

void KaDbBlockTableRecord::viewportDraw(KaGiViewportDraw* pVd) const
{
  if (pVd)
    subViewportDraw(pVd);
}

unsigned KaDbBlockTableRecord::subSetAttributes(KaGiDrawableTraits* pTraits) const
{
  return KaDbSymbolTableRecord::setAttributes(pTraits) | kDrawableUsesNesting;
}

void KaDbBlockTableRecord::subViewportDraw(KaGiViewportDraw*) const {}

bool KaDbBlockTableRecord::subWorldDraw(KaGiWorldDraw* pWd) const
{
  // Only the drawing an insert started is the insert's; what this one draws in turn is not.
  const bool inserted = t_pInsertedBlock == this;
  t_pInsertedBlock = nullptr;
  assertReadEnabled();
  KaDbDatabase* pDb = KaDbDatabase::cast(pWd->context());
  if (!pDb)
    pDb = database();
  Impl* pImpl = Impl::getImpl(this);
  // The mark on the record is seen by every thread: concurrent drawing tells a block inside itself by the
  // path of what is being drawn, and by what this thread draws.
  const bool concurrent = pDb && pDb->multiThreadedMode() == KaDb::kMTRendering;
  std::optional<DrawingMark> mark;
  std::optional<ThreadDrawingMark> threadMark;
  if (!concurrent)
  {
    mark.emplace(pImpl);
    if (!mark->entered())
      return true;
  }
  else
  {
    // A path that names only some of what is being drawn still leaves the thread's own count.
    if (isSelfDependent(pWd->currentGiPath(), objectId()))
      return true;
    threadMark.emplace(this);
    if (!threadMark->entered())
      return true;
  }
  try
  {
    Impl::verifyBlock(const_cast<KaDbBlockTableRecord*>(this));
  }
  catch (const KaError&)
  {
    // Open elsewhere: drawn as it stands, and loaded another time.
  }
  bool sorted = pDb && pWd->regenType() != kBlockGeometryOnly;
  if (!sorted)
  {
    const auto* pContext = dynamic_cast<const KaGiDefaultContext*>(pWd->context());
    sorted = pContext && pContext->forceSortents();
  }
  const KaDbObjectId ownId = objectId();
  KaDbStub* pOwnStub = ownId;
  const bool propagate = pOwnStub && pOwnStub->isSet(kStubNoObjectLock);
  const bool resident = isDBRO();
  KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr;
  // Objects a partial open left on disk stay out of the picture.
  const bool partial = pHost && pHost->getPartialViewingMode();
  // Without a database nothing keeps the definitions out but the block itself.
  const bool definitionsOut = inserted || ownId.isNull();
  for (KaDbObjectIteratorPtr it = newIterator(true, true, sorted); !it->done() && !pWd->regenAbort(); it->step())
  {
    // A block in no drawing holds its entities itself: they have no ids.
    KaDbStub* pStub = resident ? static_cast<KaDbStub*>(it->objectId()) : nullptr;
    if (pStub)
    {
      if (propagate)
      {
        KaDbStub* pTarget = pStub->isSet(kStubRedirected) ? pStub->redirectionTarget() : pStub;
        if (pTarget)
          pTarget->setFlagsSync(kStubNoObjectLock, true);
      }
      // Still being read on another thread.
      if (pStub->isSet(kStubLoading))
        continue;
      if (partial && pStub->isSet(kStubLeftOnDisk))
        continue;
    }
    KaDbEntityPtr pEntity = KaDbEntity::cast(it->entity(KaDb::kForRead).get());
    if (pEntity.isNull() || (definitionsOut && isAttributeDefinition(pEntity.get())))
      continue;
    pWd->geometry().draw(pEntity.get());
  }
  return true;
}
