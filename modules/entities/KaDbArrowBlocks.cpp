/*
 * Finds the block of a standard arrowhead by name, or builds it in the drawing when it is not
 * there yet. kadbArrowBlock looks for an existing block, then matches the name against kArrows,
 * and the index found there selects the entities from shapeOf. The shapes are drawn at unit size
 * around the origin, with the pointed ones having their tip there and their body towards negative
 * x. Each entity takes its looks from the block reference.
 */
#include "KaDbArrowBlocks.h"

#include "KaDbArc.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbCircle.h"
#include "KaDbDatabase.h"
#include "KaDbLine.h"
#include "KaDbPolyline.h"
#include "KaDbSolid.h"
#include "KaDmUtil.h"
#include "KaError.h"
#include "KaGePoint2d.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
constexpr double kPi = std::numbers::pi;
// Half the width of the closed arrows one unit behind the tip, making them a third as wide as they
// are long.
const double kSixth = 1.0 / 6.0;

// The position in this table is the case number in shapeOf: _Closed is 1 and _Small is 18, while
// _None at 0 reaches the default and gets no entities. Insert or reorder names only together with
// the cases.
const wchar_t* const kArrows[] = {L"_None",     L"_Closed",   L"_Dot",         L"_ClosedBlank", L"_Oblique",
                                  L"_ArchTick", L"_Open",     L"_Origin",      L"_Origin2",     L"_Open90",
                                  L"_Open30",   L"_DotBlank", L"_DotSmall",    L"_BoxFilled",   L"_BoxBlank",
                                  L"_DatumFilled", L"_DatumBlank", L"_Integral", L"_Small"};

// Layer 0, colour and linetype by block: the dimension's own show through.
void byBlock(KaDbEntity* pEntity)
{
  pEntity->setLayer(KaString(L"0"));
  pEntity->setColorIndex(0);
  try
  {
    pEntity->setLinetype(KaString(L"ByBlock"));
  }
  catch (const KaError&)
  {
    // A drawing without the linetype: its lines keep the default.
  }
}

KaDbEntityPtr line(double x1, double y1, double x2, double y2)
{
  auto p = KaDbLine::createObject();
  p->setStartPoint(KaGePoint3d(x1, y1, 0.0));
  p->setEndPoint(KaGePoint3d(x2, y2, 0.0));
  return KaDbEntityPtr(p);
}

KaDbEntityPtr circle(double radius)
{
  auto p = KaDbCircle::createObject();
  p->setRadius(radius);
  return KaDbEntityPtr(p);
}

KaDbEntityPtr arc(double cx, double cy, double radius, double start, double end)
{
  auto p = KaDbArc::createObject();
  p->setCenter(KaGePoint3d(cx, cy, 0.0));
  p->setRadius(radius);
  p->setStartAngle(start);
  p->setEndAngle(end);
  return KaDbEntityPtr(p);
}

KaDbEntityPtr solid(std::initializer_list<KaGePoint3d> corners)
{
  auto p = KaDbSolid::createObject();
  KaUInt16 i = 0;
  KaGePoint3d last;
  for (const KaGePoint3d& corner : corners)
    p->setPointAt(i++, last = corner);
  // A solid has four points, so a list of three repeats its last corner and forms a triangle.
  while (i < 4)
    p->setPointAt(i++, last);
  return KaDbEntityPtr(p);
}

// A filled disc: two half-circle arcs as wide as the radius.
KaDbEntityPtr dot(double radius)
{
  auto p = KaDbPolyline::createObject();
  // A bulge of 1 is a half circle. For radius 0.5 the vertices lie at -0.25 and 0.25, so the
  // centre line has radius 0.25, and the width of 0.5 covers everything from the middle out to
  // 0.5.
  p->addVertexAt(0, KaGePoint2d(-radius / 2, 0.0), 1.0);
  p->addVertexAt(1, KaGePoint2d(radius / 2, 0.0), 1.0);
  p->setClosed(true);
  p->setConstantWidth(radius);
  return KaDbEntityPtr(p);
}

KaDbEntityPtr tick()
{
  auto p = KaDbPolyline::createObject();
  p->addVertexAt(0, KaGePoint2d(-0.5, -0.5));
  p->addVertexAt(1, KaGePoint2d(0.5, 0.5));
  p->setConstantWidth(0.15);
  return KaDbEntityPtr(p);
}

std::vector<KaDbEntityPtr> shapeOf(int which)
{
  // The tangent of 15 degrees, about 0.268: one line on each side of the x axis opens the arrow by
  // 30 degrees.
  const double t30 = std::tan(kPi / 12.0);
  switch (which)
  {
  case 1: return {solid({{0, 0, 0}, {-1, kSixth, 0}, {-1, -kSixth, 0}})};
  case 2: return {dot(0.5)};
  case 3: return {line(0, 0, -1, kSixth), line(-1, kSixth, -1, -kSixth), line(-1, -kSixth, 0, 0)};
  case 4: return {line(-0.5, -0.5, 0.5, 0.5)};
  case 5: return {tick()};
  case 6: return {line(0, 0, -1, kSixth), line(0, 0, -1, -kSixth)};
  case 7: return {circle(0.5)};
  case 8: return {circle(0.5), circle(0.25)};
  case 9: return {line(0, 0, -0.5, 0.5), line(0, 0, -0.5, -0.5)};
  case 10: return {line(0, 0, -1, t30), line(0, 0, -1, -t30)};
  case 11: return {circle(0.5)};
  case 12: return {dot(0.125)};
  // A solid joins its corners in the order 1, 2, 4, 3, so the upper left comes before the upper
  // right; listed round the edge, the square would become a bow tie.
  case 13: return {solid({{-0.5, -0.5, 0}, {0.5, -0.5, 0}, {-0.5, 0.5, 0}, {0.5, 0.5, 0}})};
  case 14:
    return {line(-0.5, -0.5, 0.5, -0.5), line(0.5, -0.5, 0.5, 0.5), line(0.5, 0.5, -0.5, 0.5),
            line(-0.5, 0.5, -0.5, -0.5)};
  case 15: return {solid({{0, 0.5, 0}, {0, -0.5, 0}, {-1, 0, 0}})};
  case 16: return {line(0, 0.5, 0, -0.5), line(0, -0.5, -1, 0), line(-1, 0, 0, 0.5)};
  // The arcs run from (0,0) to (0.5,-0.5) and from (0,0) to (-0.5,0.5), meeting at the origin to
  // form an S-like curve.
  case 17: return {arc(0.5, 0, 0.5, kPi, 1.5 * kPi), arc(-0.5, 0, 0.5, 0.0, 0.5 * kPi)};
  case 18: return {circle(0.125)};
  default: return {}; // none
  }
}
} // namespace

KaDbObjectId kadbArrowBlock(KaDbDatabase* pDb, const KaString& name)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  const KaDbObjectId found = KaDmUtil::findArrowId(name, pDb);
  // An existing block is reused instead of built again. An empty name or a single dot returns
  // whatever the lookup gave, null included, and creates nothing.
  if (!found.isNull() || name.isEmpty() || name == L".")
    return found;
  int which = -1;
  // Skipping the first character drops the underscore, so both Dot and _Dot select index 2.
  for (int i = 0; i < static_cast<int>(std::size(kArrows)); ++i)
    if (name.iCompare(kArrows[i]) == 0 || name.iCompare(kArrows[i] + 1) == 0)
      which = i;
  // A name outside the table yields a null id, not an exception, and the drawing is not touched.
  if (which < 0)
    return KaDbObjectId();
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pDb->getBlockTableId().openObject(KaDb::kForWrite).get());
  if (pTable.isNull())
    throw KaError(eNotImplementedYet, KaString(L"arrow blocks of a drawing without a block table"));
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
  pBlock->setName(KaString(kArrows[which]));
  const KaDbObjectId blockId = pTable->add(pBlock.get());
  for (const KaDbEntityPtr& pOwned : shapeOf(which))
  {
    // The defaults come first because byBlock then replaces their layer, colour and linetype; the
    // other way round they would overwrite it.
    pOwned->setDatabaseDefaults(pDb);
    pBlock->appendKaDbEntity(pOwned.get());
    byBlock(pOwned.get());
  }
  return blockId;
}
