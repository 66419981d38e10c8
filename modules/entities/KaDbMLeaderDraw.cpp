#include "KaDbMLeader.h"
#include "KaDbMLeaderImpl.h"

#include "KaDbArrowheadDraw.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbMText.h"
#include "KaDbObjectIterator.h"
#include "KaGiWorldDraw.h"

#include <vector>

namespace
{
// Bits of a leader line's own override flags.
constexpr KaInt32 kMLeaderLineType = 0x01;
constexpr KaInt32 kMLeaderLineArrowSize = 0x10;
constexpr KaInt32 kMLeaderLineArrowSymbol = 0x20;

// A curve through the points (Catmull-Rom, each span in sixteen steps).
std::vector<KaGePoint3d> mleaderCurveThrough(const std::vector<KaGePoint3d>& points)
{
  if (points.size() < 3)
    return points;
  std::vector<KaGePoint3d> out{points.front()};
  constexpr int kSteps = 16;
  for (std::size_t i = 0; i + 1 < points.size(); ++i)
  {
    const KaGePoint3d& p1 = points[i];
    const KaGePoint3d& p2 = points[i + 1];
    const KaGePoint3d& p0 = i > 0 ? points[i - 1] : p1 + (p1 - p2);
    const KaGePoint3d& p3 = i + 2 < points.size() ? points[i + 2] : p2 + (p2 - p1);
    for (int k = 1; k <= kSteps; ++k)
    {
      const double t = double(k) / kSteps, t2 = t * t, t3 = t2 * t;
      KaGePoint3d q;
      for (int r = 0; r < 3; ++r)
        q[r] = 0.5 * (2.0 * p1[r] + (p2[r] - p0[r]) * t + (2.0 * p0[r] - 5.0 * p1[r] + 4.0 * p2[r] - p3[r]) * t2 +
                      (3.0 * p1[r] - p0[r] - 3.0 * p2[r] + p3[r]) * t3);
      out.push_back(q);
    }
  }
  return out;
}
} // namespace

bool KaDbMLeader::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  const KaDbMLeaderImpl* p = KaDbMLeaderImpl::getImpl(this);
  const Context& c = p->m_context;
  KaGeVector3d normal = c.planeX.crossProduct(c.planeY);
  if (normal.isZeroLength())
    normal = KaGeVector3d::kZAxis;
  normal.normalize();
  KaGiGeometry& geometry = pWd->geometry();
  const auto polyline = [&](const std::vector<KaGePoint3d>& points) {
    if (points.size() > 1)
      geometry.polyline(int(points.size()), points.data(), &normal);
  };
  for (const Leader& leader : c.leaders)
  {
    if (pWd->regenAbort())
      return true;
    for (const LeaderLine& l : leader.lines)
    {
      const KaInt16 type = (l.overrides & kMLeaderLineType) ? l.type : p->m_leaderType;
      if (type == kInVisibleLeader || l.points.empty())
        continue;
      std::vector<KaGePoint3d> points = l.points;
      points.push_back(leader.connection);
      polyline(type == kSplineLeader ? mleaderCurveThrough(points) : points);
      if (points.size() < 2)
        continue;
      const double size = (l.overrides & kMLeaderLineArrowSize) && l.arrowSize > 0.0 ? l.arrowSize : c.arrowSize;
      const KaDbObjectId arrow = (l.overrides & kMLeaderLineArrowSymbol) ? l.arrow : p->m_arrow;
      KaDbArrowheadDraw::draw(pWd, arrow, points[0], points[1] - points[0], size, normal);
    }
    if (p->m_leaderType != kInVisibleLeader && p->m_dogleg && leader.doglegSet && !leader.lines.empty() &&
        leader.doglegLength > 0.0)
      polyline({leader.connection, leader.connection + leader.direction * leader.doglegLength});
  }
  // The content as explode makes it: the text's box, the block's entities in place.
  KaDbEntityPtrArray pieces;
  if (!(c.hasText || c.hasBlock) || subExplode(pieces) != eOk)
    return true;
  for (int i = 0; i < static_cast<int>(pieces.length()); ++i)
  {
    if (KaDbMTextPtr pText = KaDbMText::cast(pieces[i].get()); !pText.isNull())
      geometry.draw(pText.get());
    KaDbBlockReferencePtr pInsert = KaDbBlockReference::cast(pieces[i].get());
    if (pInsert.isNull())
      continue;
    KaDbBlockTableRecordPtr pBlock =
        KaDbBlockTableRecord::cast(pInsert->blockTableRecord().openObject(KaDb::kForRead).get());
    if (pBlock.isNull())
      continue;
    geometry.pushModelTransform(pInsert->blockTransform());
    for (KaDbObjectIteratorPtr it = pBlock->newIterator(); !it->done() && !pWd->regenAbort(); it->step())
    {
      KaDbEntityPtr pEntity = KaDbEntity::cast(it->objectId().openObject(KaDb::kForRead).get());
      if (!pEntity.isNull())
        geometry.draw(pEntity.get());
    }
    geometry.popModelTransform();
  }
  return true;
}
