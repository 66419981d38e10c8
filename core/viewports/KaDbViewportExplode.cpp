// The viewport's explode and its clip loops.
#include "KaDbViewport.h"

#include "KaDbChordCollector.h"
#include "KaDbDatabase.h"
#include "KaDbEntitiesModule.h"
#include "KaDbHostAppServices.h"
#include "KaDbViewportImpl.h"
#include "KaError.h"
#include "KaGiDrawable.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr KaResult eCannotExplodeEntity = static_cast<KaResult>(153);
constexpr int kMaxDepth = 64;

// Keeps what an entity draws as loops: a piece that starts where the last one ended continues it.
class LoopCollector : public KaDbChordCollector
{
public:
  explicit LoopCollector(double deviation) : KaDbChordCollector(deviation) {}

  std::vector<std::vector<KaGePoint3d>> loops;

  bool polyline(int count, const KaGePoint3d* points, const KaGeVector3d*) override
  {
    addRun(std::vector<KaGePoint3d>(points, points + std::max(count, 0)));
    return false;
  }
  bool polygon(int count, const KaGePoint3d* points) override
  {
    if (count > 0)
      loops.emplace_back();
    polyline(count, points, nullptr);
    loops.emplace_back();
    return false;
  }
  bool circle(const KaGePoint3d& center, double radius, const KaGeVector3d& normal) override
  {
    loops.emplace_back();
    KaDbChordCollector::circle(center, radius, normal);
    loops.emplace_back();
    return false;
  }
  bool draw(const KaGiDrawable* pDrawable) override
  {
    if (!pDrawable || m_depth >= kMaxDepth)
      return false;
    ++m_depth;
    pDrawable->worldDraw(this);
    --m_depth;
    return true;
  }

  // The loops with three points or more, closed ones without their repeated end.
  void finish(KaArray<int>& counts, KaArray<KaGePoint3d>& points) const
  {
    for (std::vector<KaGePoint3d> loop : loops)
    {
      if (loop.size() > 1 && loop.front().isEqualTo(loop.back()))
        loop.pop_back();
      if (loop.size() < 3)
        continue;
      counts.append(static_cast<int>(loop.size()));
      for (const KaGePoint3d& p : loop)
        points.append(p);
    }
  }

private:
  void takeRun(std::vector<KaGePoint3d> run) override
  {
    if (run.empty())
      return;
    if (loops.empty() || loops.back().empty() || !loops.back().back().isEqualTo(run.front()))
      loops.emplace_back();
    std::vector<KaGePoint3d>& loop = loops.back();
    loop.insert(loop.end(), loop.empty() ? run.begin() : run.begin() + 1, run.end());
  }

  int m_depth = 0;
};

// The clip entity's loops; false when clipping by an entity is off, the entity is gone, or it gave none.
bool entityLoops(const KaDbViewport* pViewport, KaArray<int>& counts, KaArray<KaGePoint3d>& points, double deviation)
{
  if (!pViewport->isNonRectClipOn() || !pViewport->nonRectClipEntityId().isValid())
    return false;
  KaDbEntityPtr pClip = KaDbEntity::cast(pViewport->nonRectClipEntityId().openObject(KaDb::kForRead).get());
  if (pClip.isNull())
    return false;
  LoopCollector collector(deviation);
  pClip->worldDraw(&collector);
  KaArray<int> found;
  KaArray<KaGePoint3d> at;
  collector.finish(found, at);
  if (found.isEmpty())
    return false;
  for (unsigned i = 0; i < found.length(); ++i)
    counts.append(found[i]);
  for (unsigned i = 0; i < at.length(); ++i)
    points.append(at[i]);
  return true;
}

bool clipsByEntity(const KaDbViewport* pViewport)
{
  if (!pViewport->isNonRectClipOn() || !pViewport->nonRectClipEntityId().isValid())
    return false;
  return !KaDbObjectPtr(pViewport->nonRectClipEntityId().openObject(KaDb::kForRead)).isNull();
}
} // namespace

bool kadbExtractViewportClippingBoundary(const KaDbViewport* pViewport, KaArray<int>& counts,
                                         KaArray<KaGePoint3d>& points, double deviation)
{
  if (entityLoops(pViewport, counts, points, deviation))
    return true;
  const KaGePoint3d c = pViewport->centerPoint();
  const double w = pViewport->width() / 2.0, h = pViewport->height() / 2.0;
  counts.append(4);
  points.append(KaGePoint3d(c.x - w, c.y - h, 0.0));
  points.append(KaGePoint3d(c.x - w, c.y + h, 0.0));
  points.append(KaGePoint3d(c.x + w, c.y + h, 0.0));
  points.append(KaGePoint3d(c.x + w, c.y - h, 0.0));
  return true;
}

KaResult KaDbViewport::explodeGeometry(KaDbEntityPtrArray& pieces) const
{
  return explodeGeometry(pieces, KaArray<const KaRxClass*>());
}

// The transform comes from the viewport's own view, so the current layout and its active viewport are
// left alone: nothing is switched, nothing to restore.
KaResult KaDbViewport::explodeGeometry(KaDbEntityPtrArray& pieces, const KaArray<const KaRxClass*>& unclipped) const
{
  assertReadEnabled();
  if (objectId().isNull() || !database() || KaDbViewportImpl::isOverallVport(this))
    return eCannotExplodeEntity;
  KaDbEntitiesModule* pModule = KaDbEntitiesModule::load();
  KaArray<int> counts;
  KaArray<KaGePoint3d> points;
  // A clip entity whose loops cannot be built would be replaced by the rectangle: wrong, so refused.
  if (!entityLoops(this, counts, points, 0.0))
  {
    if (clipsByEntity(this))
    {
      if (KaDbHostAppServices* pHost = database()->appServices())
        pHost->warning(KaString(L"VIEWPORT handle ") + getDbHandle().ascii() +
                       L": not exploded, its clip entity gives no closed outline");
      return eCannotExplodeEntity;
    }
    kadbExtractViewportClippingBoundary(this, counts, points, 0.0);
  }
  return pModule->explodeViewport(this, counts, points, unclipped, pieces);
}

KaGeMatrix3d KaDbViewport::msWcsToPsWcs() const
{
  assertReadEnabled();
  return KaDbEntitiesModule::load()->msWcsToPsWcs(this);
}
