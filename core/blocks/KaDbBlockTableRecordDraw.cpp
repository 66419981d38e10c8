#include "KaDbBlockTableRecordDraw.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbDatabase.h"
#include "KaDbEntity.h"
#include "KaDbStub.h"
#include "KaGiDefaultContext.h"
#include "KaGiViewportDraw.h"
#include "KaGiWorldDraw.h"

#include <optional>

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
  // Without the path of what is being drawn, concurrent drawing cannot tell a block inside itself; the
  // mark is for one thread.
  const bool concurrent = pDb && pDb->multiThreadedMode() == KaDb::kMTRendering;
  std::optional<DrawingMark> mark;
  if (!concurrent)
  {
    mark.emplace(pImpl);
    if (!mark->entered())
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
    }
    KaDbEntityPtr pEntity = KaDbEntity::cast(it->entity(KaDb::kForRead).get());
    if (pEntity.isNull() || (definitionsOut && isAttributeDefinition(pEntity.get())))
      continue;
    pWd->geometry().draw(pEntity.get());
  }
  return true;
}
