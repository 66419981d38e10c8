/*
 * Draws a multileader in two passes over one context data. The first strokes the leader lines with
 * their arrows and doglegs, under traits taken from the line or the leader. The second goes back
 * to the entity's traits and draws the pieces that contentPieces() builds, the text directly and
 * the block's entities under a pushed transform. Both passes read the context picked at the start,
 * so that lines and content belong to the same scale. Curved lines become sampled polylines before
 * they reach the geometry.
 */
#include "KaDbMLeader.h"
#include "KaDbMLeaderImpl.h"
#include "KaDbMLeaderObjectContextData.h"

#include "KaDbArrowheadDraw.h"
#include "KaDbAttribute.h"
#include "KaDbAttributeDefinition.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbMText.h"
#include "KaDbObjectIterator.h"
#include "KaGeExtents3d.h"
#include "KaGeNurbCurve3d.h"
#include "KaGiWorldDraw.h"

#include <algorithm>
#include <vector>

namespace
{
// Bits of a leader line's own override flags.
constexpr KaInt32 kMLeaderLineType = 0x01;
constexpr KaInt32 kMLeaderLineColor = 0x02;
constexpr KaInt32 kMLeaderLineLinetype = 0x04;
constexpr KaInt32 kMLeaderLineWeight = 0x08;
constexpr KaInt32 kMLeaderLineArrowSize = 0x10;
constexpr KaInt32 kMLeaderLineArrowSymbol = 0x20;

// The cubic curve through the points, followed within the drawer's deviation, else a thousandth of its
// size.
std::vector<KaGePoint3d> mleaderCurveThrough(const std::vector<KaGePoint3d>& points, double deviation)
{
  // Two points leave nothing to curve: a spline line with one stored point plus the connection
  // stays a straight segment.
  if (points.size() < 3)
    return points;
  const KaGeNurbCurve3d curve = KaGeNurbCurve3d::interpolate(points);
  // When no curve can be fitted, the points themselves are drawn as straight segments.
  if (!curve.isValid())
    return points;
  const KaGeExtents3d box = curve.extents();
  // Without a deviation, a box with a diagonal of 50 gives 0.05. The floor of 1e-9 keeps the
  // tolerance above zero when the points coincide.
  const double tol = deviation > 0.0 ? deviation : std::max((box.maxPoint() - box.minPoint()).length() * 1e-3, 1e-9);
  return curve.sample(tol, 2000);
}
} // namespace

bool KaDbMLeader::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  const KaDbMLeaderImpl* p = KaDbMLeaderImpl::getImpl(this);
  // An annotative multileader shows the context data of the scale that applies now.
  KaDbMLeaderObjectContextDataPtr pScaled;
  // If a test fails or the cast gives null, pScaled stays null and the entity's own m_context is
  // drawn.
  if (pWd->regenType() <= 6 && p->contextDataManager() && p->isAnnotativeForRendering())
    pScaled = KaDbMLeaderObjectContextData::cast(p->getCurrentContextData(this).get());
  // A reference into pScaled's object, so pScaled has to live as long as c is used.
  const Context& c = pScaled.isNull() ? p->m_context : pScaled->contextData();
  KaGeVector3d normal = c.planeX.crossProduct(c.planeY);
  // Parallel or zero axes have no cross product to normalize, so the Z axis stands in.
  if (normal.isZeroLength())
    normal = KaGeVector3d::kZAxis;
  normal.normalize();
  KaGiGeometry& geometry = pWd->geometry();
  const auto polyline = [&](const std::vector<KaGePoint3d>& points) {
    if (points.size() > 1)
      geometry.polyline(int(points.size()), points.data(), &normal);
  };
  // Leader lines, their arrows and the doglegs in the leader's colour, linetype and lineweight (a line
  // may have its own); by block, the multileader's.
  KaGiSubEntityTraits& traits = pWd->subEntityTraits();
  const KaDbObjectId byBlockLinetype = database() ? database()->getLinetypeByBlockId() : KaDbObjectId();
  // A null linetype counts as by block, like the database's own by-block record.
  const auto leaderTraits = [&](const KaCmColor& color, const KaDbObjectId& linetype, KaInt32 weight) {
    traits.setTrueColor(color.entityColor().isByBlock() ? entityColor() : color.entityColor());
    traits.setLineType(linetype.isNull() || linetype == byBlockLinetype ? linetypeId() : linetype);
    traits.setLineWeight(weight == KaDb::kLnWtByBlock ? lineWeight() : KaDb::LineWeight(weight));
  };
  const auto entityTraits = [&]() {
    traits.setTrueColor(entityColor());
    traits.setLineType(linetypeId());
    traits.setLineWeight(lineWeight());
  };
  for (const Leader& leader : c.leaders)
  {
    if (pWd->regenAbort())
      return true;
    for (const LeaderLine& l : leader.lines)
    {
      // An invisible line loses its arrow too, as the arrow is drawn further down in this same
      // pass.
      const KaInt16 type = (l.overrides & kMLeaderLineType) ? l.type : p->m_leaderType;
      if (type == kInVisibleLeader || l.points.empty())
        continue;
      leaderTraits((l.overrides & kMLeaderLineColor) ? l.color : p->m_leaderColor,
                   (l.overrides & kMLeaderLineLinetype) ? l.linetype : p->m_leaderLinetype,
                   (l.overrides & kMLeaderLineWeight) ? l.weight : p->m_leaderWeight);
      std::vector<KaGePoint3d> points = l.points;
      // The stored points stop short of the content; the connection closes the line, so one stored
      // point is enough for a segment.
      points.push_back(leader.connection);
      if (type == kSplineLeader)
        points = mleaderCurveThrough(points, pWd->deviation());
      polyline(points);
      // The arrow below reads points[1].
      if (points.size() < 2)
        continue;
      // An override counts when it is positive: with the flag set and a size of 0.0, the context's
      // size is used.
      const double size = (l.overrides & kMLeaderLineArrowSize) && l.arrowSize > 0.0 ? l.arrowSize : c.arrowSize;
      const KaDbObjectId arrow = (l.overrides & kMLeaderLineArrowSymbol) ? l.arrow : p->m_arrow;
      // The direction comes from the points as drawn, so on a spline the arrow follows the start
      // of the sampled curve.
      KaDbArrowheadDraw::draw(pWd, arrow, points[0], points[1] - points[0], size, normal);
    }
    // This tests the multileader's own type, not a line's override. A connection at (5, 2, 0) with
    // direction (1, 0, 0) and length 0.36 ends the dogleg at (5.36, 2, 0).
    if (p->m_leaderType != kInVisibleLeader && p->m_dogleg && leader.doglegSet && !leader.lines.empty() &&
        leader.doglegLength > 0.0)
    {
      leaderTraits(p->m_leaderColor, p->m_leaderLinetype, p->m_leaderWeight);
      polyline({leader.connection, leader.connection + leader.direction * leader.doglegLength});
    }
  }
  // The traits of the last leader would otherwise carry over to the content.
  if (!c.leaders.empty())
    entityTraits();
  // The content as explode makes it: the text's box, the block's entities in place.
  KaDbEntityPtrArray pieces;
  KaDbMLeaderImpl::contentPieces(this, c, normal, pieces);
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
    const KaGeMatrix3d placement = pInsert->blockTransform();
    geometry.pushModelTransform(placement);
    // An abort ends the loop rather than the method, so the transform pushed above is still
    // popped.
    for (KaDbObjectIteratorPtr it = pBlock->newIterator(); !it->done() && !pWd->regenAbort(); it->step())
    {
      KaDbEntityPtr pEntity = KaDbEntity::cast(it->objectId().openObject(KaDb::kForRead).get());
      // Definitions show through the multileader's attribute texts.
      if (!pEntity.isNull() && KaDbAttributeDefinition::cast(pEntity.get()).isNull())
        geometry.draw(pEntity.get());
    }
    geometry.popModelTransform();
    // Drawn after the pop, because setAttributeFromBlock() is given the placement itself; under
    // the pushed transform it would count twice.
    for (const BlockAttribute& attribute : p->m_blockAttributes)
    {
      const KaDbAttributeDefinitionPtr pDefinition =
          KaDbAttributeDefinition::cast(attribute.definition.openObject(KaDb::kForRead).get());
      if (pDefinition.isNull() || pDefinition->isConstant())
        continue;
      KaDbAttributePtr pAttribute = KaDbAttribute::createObject();
      if (pAttribute->setAttributeFromBlock(pDefinition.get(), placement) != eOk)
        continue;
      // Set after the definition has been applied, so that the multileader's text is what shows.
      pAttribute->setTextString(attribute.text);
      geometry.draw(pAttribute.get());
    }
  }
  return true;
}
