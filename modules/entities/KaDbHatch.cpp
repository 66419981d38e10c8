/*
 * Keeps a boundary of loops with a solid, pattern or gradient fill, files it to DXF and DWG, and
 * turns it into plain geometry. The four data functions (dxfInData, dxfOutData, dwgInData,
 * dwgOutData) form one filing step and must agree on order and version limits. For geometry,
 * loopPolygon flattens a loop, fillPolygons picks loops by style, and patternSegments or
 * solidTrapezoids cuts the fill into pieces. For R12, r12Block writes these as a block and
 * attaches the outline of r12Section, which fromR12Section reads back. Loops lie in the hatch's
 * own plane; normal and elevation place them in the world.
 */
#include "KaDbHatch.h"
#include "KaDbHatchImpl.h"

#include "KaDbBlockReference.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaDbLine.h"
#include "KaDbPoint.h"
#include "KaDbSolid.h"
#include "KaGeNurbCurve3d.h"

#include <map>

namespace
{
using Pattern = KaHatchPatternManager::Pattern;
using Polygon = std::vector<KaGePoint2d>;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Counts a file may give: beyond these it is damaged, not large.
constexpr KaInt32 kMaxCount = 1 << 24;

// Keeps a damaged count from driving a loop: 0 to 16,777,216 pass, negative or larger ones fail.
// The DWG reader then returns eInvalidInput, while the DXF reader's counted loops just do not run.
bool countOk(KaInt32 n)
{
  return n >= 0 && n <= kMaxCount;
}

// ---- DXF reading: the groups after the marker in their order ----

// The reader keeps the group it looked at and did not take for the next part.
class GroupReader
{
public:
  // The filer is borrowed, not owned. Passing one reader by reference through the reading
  // functions lets them share a single position in the file.
  explicit GroupReader(KaDbDxfFiler* pFiler) : m_pFiler(pFiler) {}
  // The code of the next group of the object, or -1 at its end (extended data included).
  int next()
  {
    if (m_pFiler->atEOF() || m_pFiler->atEndOfObject() || m_pFiler->atExtendedData())
      return -1;
    // A 0 opens the next object and a 1001 opens extended data. Both are put back for whoever
    // reads on after the hatch.
    const int code = m_pFiler->nextItem();
    if (code == 1001 || code == 0)
    {
      m_pFiler->pushBackItem();
      return -1;
    }
    return code;
  }
  // Hands back the group whose code next() has just given. It has to come before the value of that
  // group is read.
  void back() { m_pFiler->pushBackItem(); }
  KaDbDxfFiler* operator->() const { return m_pFiler; }
  // Reads the value of the group whose code next() has just returned.
  KaGePoint2d point()
  {
    KaGePoint2d p;
    m_pFiler->rdPoint2d(p);
    return p;
  }

private:
  KaDbDxfFiler* m_pFiler;
};

double readAngle(GroupReader& r)
{
  // The fields hold radians; wrAngle and dxfOutPatternLines convert the other way when writing.
  return kaEntityRadians(r->rdAngle());
}

// Reads the groups of one edge after its 72, whose value the caller has already put in e.type. The
// same code means different things for different types, so each case looks at the type first where
// that matters. A group that does not fit the edge is put back and ends it.
void readEdge(GroupReader& r, KaDbHatch::Edge& e, KaDb::DwgVersion version)
{
  // How many knots and control points the edge has announced in 95 and 96 and not yet given. Both
  // start at 0, so a knot or point that comes before its count is not taken.
  int knotsLeft = 0, pointsLeft = 0;
  for (int code = r.next(); code >= 0; code = r.next())
  {
    switch (code)
    {
    case 10:
      if (e.type == KaDbHatch::kLine)
        e.start = r.point();
      else if (e.type == KaDbHatch::kSpline)
      {
        // A control point past the announced number is no longer part of this edge.
        if (pointsLeft-- <= 0)
        {
          r.back();
          return;
        }
        e.controlPoints.push_back(r.point());
      }
      else
        e.center = r.point();
      continue;
    case 11:
      if (e.type == KaDbHatch::kLine)
        e.end = r.point();
      else if (e.type == KaDbHatch::kEllArc)
      {
        // The major axis comes as a point but is kept as a vector from the centre, which is how
        // flattenEdge and subTransformBy use it.
        const KaGePoint2d p = r.point();
        e.majorAxis = KaGeVector2d(p.x, p.y);
      }
      else if (e.type == KaDbHatch::kSpline)
        e.fitPoints.push_back(r.point());
      else
        break;
      continue;
    case 12:
    case 13:
      if (e.type != KaDbHatch::kSpline)
        break;
      {
        const KaGePoint2d p = r.point();
        (code == 12 ? e.startTangent : e.endTangent) = KaGeVector2d(p.x, p.y);
      }
      continue;
    case 40:
      // Group 40 is a knot of a spline. For arcs it fills radius, which for an elliptic arc holds
      // the ratio of the minor to the major axis, not a length.
      if (e.type == KaDbHatch::kSpline)
      {
        if (knotsLeft-- <= 0)
          break;
        e.knots.push_back(r->rdDouble());
      }
      else
        e.radius = r->rdDouble();
      continue;
    case 42:
      if (e.type != KaDbHatch::kSpline)
        break;
      e.weights.push_back(r->rdDouble());
      continue;
    case 50:
      e.startAngle = readAngle(r);
      continue;
    case 51:
      e.endAngle = readAngle(r);
      continue;
    case 73:
      // Group 73 is the rational flag of a spline but the counter-clockwise flag of an arc; a line
      // has neither and ends here.
      if (e.type == KaDbHatch::kSpline)
        e.rational = r->rdInt16() != 0;
      else if (e.type == KaDbHatch::kCirArc || e.type == KaDbHatch::kEllArc)
        e.ccw = r->rdInt16() != 0;
      else
        break;
      continue;
    case 74:
      if (e.type != KaDbHatch::kSpline)
        break;
      e.periodic = r->rdInt16() != 0;
      continue;
    case 94:
      e.degree = r->rdInt32();
      continue;
    case 95:
      knotsLeft = r->rdInt32();
      continue;
    case 96:
      pointsLeft = r->rdInt32();
      continue;
    case 97:
      // The fit data of a spline edge from 2010 on; otherwise the loop's source count.
      if (e.type != KaDbHatch::kSpline || version < KaDb::kDHL_2010)
        break;
      r->rdInt32();
      continue;
    default:
      break;
    }
    // Reached by each break above: the group is left for readLoop, for example the 72 that opens
    // the next edge.
    r.back();
    return;
  }
}

// Reads one loop from its 92 to its list of sources. The polyline bit of the type decides how
// later codes are read: 72 is then the bulge flag and 93 the number of vertices, while in a loop
// of edges 72 opens an edge and 93 gives the number of edges. The type therefore has to come
// first.
void readLoop(GroupReader& r, KaDbHatch::Loop& loop, KaDb::DwgVersion version)
{
  int left = 0;
  bool counted = false;
  for (int code = r.next(); code >= 0; code = r.next())
  {
    // A 92 is this loop's type only while nothing else of the loop has been read; after that it
    // opens the next loop and is put back below.
    if (code == 92 && !counted && loop.vertices.empty() && loop.edges.empty())
    {
      loop.type = r->rdInt32();
      continue;
    }
    if ((loop.type & KaDbHatch::kPolyline) != 0)
    {
      if (code == 72)
      {
        loop.hasBulges = r->rdInt16() != 0;
        continue;
      }
      if (code == 73)
      {
        loop.closed = r->rdInt16() != 0;
        continue;
      }
      if (code == 93)
      {
        counted = true;
        left = r->rdInt32();
        continue;
      }
      if (code == 10 && left > 0)
      {
        // A bulge of 0 is stored with the vertex, so both lists stay equally long, and a 42 that
        // follows overwrites the last one. Three vertices with a 42 of 0.5 after the second give
        // the bulges 0, 0.5, 0.
        --left;
        loop.vertices.push_back(r.point());
        loop.bulges.push_back(0.0);
        continue;
      }
      if (code == 42 && !loop.vertices.empty())
      {
        loop.bulges.back() = r->rdDouble();
        continue;
      }
    }
    else
    {
      if (code == 93 && !counted)
      {
        counted = true;
        left = r->rdInt32();
        continue;
      }
      // The number announced in 93 limits the edges: a 72 beyond it is not taken as another edge.
      if (code == 72 && left > 0)
      {
        --left;
        KaDbHatch::Edge e;
        e.type = r->rdInt16();
        readEdge(r, e, version);
        loop.edges.push_back(std::move(e));
        continue;
      }
    }
    if (code == 97)
    {
      const KaInt32 n = r->rdInt32();
      // The source ids are expected directly after their count; a group of another code ends the
      // list early.
      for (KaInt32 i = 0; i < n && countOk(n); ++i)
      {
        if (r.next() != 330)
        {
          r.back();
          break;
        }
        loop.sources.push_back(r->rdObjectId());
      }
      return; // the sources close the loop
    }
    r.back();
    return;
  }
}

// Reads one line of the pattern after its 53, which the caller has taken for the angle. It ends at
// the first group that is not part of the line, such as the 53 of the next one.
void readPatternLine(GroupReader& r, KaHatchPatternManager::Line& line)
{
  int dashes = 0;
  for (int code = r.next(); code >= 0; code = r.next())
  {
    switch (code)
    {
    case 43:
      line.base.x = r->rdDouble();
      continue;
    case 44:
      line.base.y = r->rdDouble();
      continue;
    case 45:
      line.offset.x = r->rdDouble();
      continue;
    case 46:
      line.offset.y = r->rdDouble();
      continue;
    case 79:
      dashes = r->rdInt16();
      continue;
    case 49:
      // Dashes are taken up to the number given in 79; a 49 beyond it ends the line.
      if (dashes-- > 0)
      {
        line.dashes.push_back(r->rdDouble());
        continue;
      }
      break;
    default:
      break;
    }
    r.back();
    return;
  }
}

// Reads the groups after the marker in one pass. Groups that come in a counted list (loops,
// pattern lines, seeds) are used up inside their own case, so the outer switch does not meet them
// and can give their codes another meaning.
KaResult dxfInData(KaDbHatch* pObject, KaDbDxfFiler* pFiler)
{
  KaDbHatchImpl* p = KaDbHatchImpl::getImpl(pObject);
  const KaDb::DwgVersion version = pFiler->dwgVersion();
  GroupReader r(pFiler);
  // The lists are appended to and the three flags are only ever set to true below, so both must be
  // reset first. Other fields keep their value when their group is absent.
  p->m_loops.clear();
  p->m_lines.clear();
  p->m_seeds.clear();
  p->m_gradientColors.clear();
  p->m_hasPixelSize = false;
  p->m_hasGradientData = false;
  p->m_hasPatternData = false;
  bool inGradient = false;
  for (int code = r.next(); code >= 0; code = r.next())
  {
    switch (code)
    {
    case 10:
    {
      // Of this point only the height counts. Seed points and loop points also come as group 10,
      // but case 98 and readLoop take those.
      KaGePoint3d point;
      pFiler->rdPoint3d(point);
      p->m_elevation = point.z;
      break;
    }
    case 210:
    {
      KaGeVector3d v;
      pFiler->rdVector3d(v);
      p->m_normal = kaEntityReadNormal(v, pObject->objectId());
      break;
    }
    case 2:
      p->m_patternName = pFiler->rdString();
      break;
    case 70:
      p->m_solidFill = pFiler->rdInt16() != 0;
      break;
    case 71:
      p->m_associative = pFiler->rdInt16() != 0;
      break;
    case 91:
    {
      // The 92 is looked at and then put back, because readLoop reads the loop type itself.
      const KaInt32 n = pFiler->rdInt32();
      for (KaInt32 i = 0; i < n && countOk(n); ++i)
      {
        if (r.next() != 92)
        {
          r.back();
          break;
        }
        r.back();
        KaDbHatch::Loop loop;
        readLoop(r, loop, version);
        p->m_loops.push_back(std::move(loop));
      }
      break;
    }
    case 75:
      p->m_style = pFiler->rdInt16();
      break;
    case 76:
      p->m_patternType = pFiler->rdInt16();
      break;
    case 52:
      p->m_patternAngle = readAngle(r);
      // Notes that pattern groups were present, so that a solid fill which came with them is
      // written with them again.
      p->m_hasPatternData = true;
      break;
    case 41:
      p->m_patternScale = pFiler->rdDouble();
      p->m_hasPatternData = true;
      break;
    case 77:
      p->m_patternDouble = pFiler->rdInt16() != 0;
      p->m_hasPatternData = true;
      break;
    case 78:
    {
      p->m_hasPatternData = true;
      const KaInt32 n = pFiler->rdInt16();
      // Each line starts with its angle in 53; readPatternLine takes the rest. The count is 16
      // bits wide, so it needs no further limit.
      for (KaInt32 i = 0; i < n; ++i)
      {
        if (r.next() != 53)
        {
          r.back();
          break;
        }
        KaHatchPatternManager::Line line;
        line.angle = readAngle(r);
        readPatternLine(r, line);
        p->m_lines.push_back(std::move(line));
      }
      break;
    }
    case 47:
      // The flag records that the group was there, so that even a pixel size of 0 is written back.
      p->m_pixelSize = pFiler->rdDouble();
      p->m_hasPixelSize = true;
      break;
    case 98:
    {
      const KaInt32 n = pFiler->rdInt32();
      for (KaInt32 i = 0; i < n && countOk(n); ++i)
      {
        if (r.next() != 10)
        {
          r.back();
          break;
        }
        p->m_seeds.push_back(r.point());
      }
      break;
    }
    case 450:
      p->m_gradientFlag = pFiler->rdInt32();
      // From here on 63 and 421 belong to gradient colours; before it a 63 is some other colour
      // and is passed over.
      p->m_hasGradientData = inGradient = true;
      break;
    case 451:
      p->m_gradientReserved = pFiler->rdInt32();
      break;
    case 452:
      p->m_gradientOneColor = pFiler->rdInt32();
      break;
    case 453:
      pFiler->rdInt32(); // the colours follow, each opened by its 463
      break;
    case 460:
      p->m_gradientAngle = pFiler->rdDouble();
      break;
    case 461:
      p->m_gradientShift = pFiler->rdDouble();
      break;
    case 462:
      p->m_gradientTint = pFiler->rdDouble();
      break;
    case 463:
      // Opens a colour with index 0 and rgb -1, which stands for no true colour. The 63 and 421
      // that follow complete the last colour in the list.
      p->m_gradientColors.push_back({pFiler->rdDouble(), 0, -1});
      break;
    case 63:
      if (inGradient && !p->m_gradientColors.empty())
        p->m_gradientColors.back().colorIndex = pFiler->rdInt16();
      break;
    case 421:
      // The mask keeps 24 bits, so the result cannot be negative and be taken for the missing
      // colour, -1.
      if (inGradient && !p->m_gradientColors.empty())
        p->m_gradientColors.back().rgb = pFiler->rdInt32() & 0xFFFFFF;
      break;
    case 470:
      p->m_gradientName = pFiler->rdString();
      break;
    default:
      break; // groups of other kinds (63 fill colour, 73 annotation of polygon meshes) are not the hatch's
    }
  }
  return eOk;
}

// ---- DXF writing ----

void wrAngle(KaDbDxfFiler* pFiler, int code, double radians)
{
  pFiler->wrAngle(code, kaEntityDegrees(radians));
}

// Writes the groups that readEdge expects, opened by the 72 that makes readLoop start an edge.
void dxfOutEdge(KaDbDxfFiler* pFiler, const KaDbHatch::Edge& e)
{
  pFiler->wrInt16(72, static_cast<KaInt16>(e.type));
  switch (e.type)
  {
  case KaDbHatch::kLine:
    pFiler->wrPoint2d(10, e.start);
    pFiler->wrPoint2d(11, e.end);
    break;
  case KaDbHatch::kCirArc:
  case KaDbHatch::kEllArc:
    pFiler->wrPoint2d(10, e.center);
    if (e.type == KaDbHatch::kEllArc)
      pFiler->wrPoint2d(11, KaGePoint2d(e.majorAxis.x, e.majorAxis.y));
    // For an elliptic arc this is the axis ratio, in the same group as the radius of a circular
    // arc.
    pFiler->wrDouble(40, e.radius);
    wrAngle(pFiler, 50, e.startAngle);
    wrAngle(pFiler, 51, e.endAngle);
    pFiler->wrInt16(73, e.ccw ? 1 : 0);
    break;
  case KaDbHatch::kSpline:
  {
    pFiler->wrInt32(94, e.degree);
    pFiler->wrInt16(73, e.rational ? 1 : 0);
    pFiler->wrInt16(74, e.periodic ? 1 : 0);
    // Both counts must go ahead of the lists: readEdge takes knots and control points only as far
    // as these numbers reach.
    pFiler->wrInt32(95, static_cast<KaInt32>(e.knots.size()));
    pFiler->wrInt32(96, static_cast<KaInt32>(e.controlPoints.size()));
    for (double k : e.knots)
      pFiler->wrDouble(40, k);
    for (const KaGePoint2d& point : e.controlPoints)
      pFiler->wrPoint2d(10, point);
    if (e.rational || !e.weights.empty())
      for (double w : e.weights)
        pFiler->wrDouble(42, w);
    if (pFiler->dwgVersion() >= KaDb::kDHL_2010)
    {
      pFiler->wrInt32(97, static_cast<KaInt32>(e.fitPoints.size()));
      for (const KaGePoint2d& point : e.fitPoints)
        pFiler->wrPoint2d(11, point);
      // The tangents belong to the fit points and are left out when there are none.
      if (!e.fitPoints.empty())
      {
        pFiler->wrVector2d(12, e.startTangent);
        pFiler->wrVector2d(13, e.endTangent);
      }
    }
    break;
  }
  default:
    break;
  }
}

void dxfOutData(const KaDbHatch* pObject, KaDbDxfFiler* pFiler)
{
  const KaDbHatchImpl* p = KaDbHatchImpl::getImpl(pObject);
  const KaDb::DwgVersion version = pFiler->dwgVersion();
  // Carries the elevation alone; x and y are written as 0 and dxfInData ignores them.
  pFiler->wrPoint3d(10, KaGePoint3d(0.0, 0.0, p->m_elevation));
  pFiler->wrVector3d(210, p->m_normal);
  pFiler->wrString(2, p->m_patternName);
  pFiler->wrInt16(70, p->m_solidFill ? 1 : 0);
  pFiler->wrInt16(71, p->m_associative ? 1 : 0);
  pFiler->wrInt32(91, static_cast<KaInt32>(p->m_loops.size()));
  for (const KaDbHatch::Loop& loop : p->m_loops)
  {
    pFiler->wrInt32(92, loop.type);
    // The type just written tells the reader which of the two layouts follows, so the branch must
    // test the same bit as readLoop.
    if (loop.type & KaDbHatch::kPolyline)
    {
      pFiler->wrInt16(72, loop.hasBulges ? 1 : 0);
      pFiler->wrInt16(73, loop.closed ? 1 : 0);
      pFiler->wrInt32(93, static_cast<KaInt32>(loop.vertices.size()));
      for (std::size_t i = 0; i < loop.vertices.size(); ++i)
      {
        pFiler->wrPoint2d(10, loop.vertices[i]);
        // A bulge list shorter than the vertices is filled up with 0, so that every vertex has its
        // 42 when the loop says it has bulges.
        if (loop.hasBulges)
          pFiler->wrDouble(42, i < loop.bulges.size() ? loop.bulges[i] : 0.0);
      }
    }
    else
    {
      pFiler->wrInt32(93, static_cast<KaInt32>(loop.edges.size()));
      for (const KaDbHatch::Edge& e : loop.edges)
        dxfOutEdge(pFiler, e);
    }
    pFiler->wrInt32(97, static_cast<KaInt32>(loop.sources.size()));
    for (const KaDbObjectId& id : loop.sources)
      pFiler->wrObjectId(330, id);
  }
  pFiler->wrInt16(75, p->m_style);
  pFiler->wrInt16(76, p->m_patternType);
  // A solid fill writes these groups only if it was read with them; other fills need them in any
  // case.
  if (!p->m_solidFill || p->m_hasPatternData)
  {
    wrAngle(pFiler, 52, p->m_patternAngle);
    pFiler->wrDouble(41, p->m_patternScale);
    pFiler->wrInt16(77, p->m_patternDouble ? 1 : 0);
    KaDbHatchImpl::dxfOutPatternLines(pFiler, p->m_lines);
  }
  // Written when it was read or set, even as 0, and also when it has a value without the flag.
  if (p->m_hasPixelSize || p->m_pixelSize != 0.0)
    pFiler->wrDouble(47, p->m_pixelSize);
  pFiler->wrInt32(98, static_cast<KaInt32>(p->m_seeds.size()));
  for (const KaGePoint2d& seed : p->m_seeds)
    pFiler->wrPoint2d(10, seed);
  // Versions before 2004 get no gradient groups. A flag of 0 is still written when the groups were
  // present on reading.
  if (version >= KaDb::kDHL_2004 && (p->m_hasGradientData || p->m_gradientFlag != 0))
  {
    pFiler->wrInt32(450, p->m_gradientFlag);
    pFiler->wrInt32(451, p->m_gradientReserved);
    pFiler->wrDouble(460, p->m_gradientAngle);
    pFiler->wrDouble(461, p->m_gradientShift);
    pFiler->wrInt32(452, p->m_gradientOneColor);
    pFiler->wrDouble(462, p->m_gradientTint);
    pFiler->wrInt32(453, static_cast<KaInt32>(p->m_gradientColors.size()));
    for (const KaDbHatch::GradientColor& c : p->m_gradientColors)
    {
      pFiler->wrDouble(463, c.value);
      pFiler->wrInt16(63, c.colorIndex);
      // A colour without true colour (rgb -1) has no 421, and reading it back leaves it at -1.
      if (c.rgb >= 0)
        pFiler->wrInt32(421, c.rgb);
    }
    pFiler->wrString(470, p->m_gradientName);
  }
}

// ---- DWG ----

KaGePoint2d rdPoint2dRaw(KaDbDwgFiler* pFiler)
{
  // x is read in a statement of its own: the order in which C++ evaluates the arguments of a call
  // is not fixed, so two reads in one call could swap the coordinates.
  const double x = kaEntityRdRawDouble(pFiler);
  return KaGePoint2d(x, kaEntityRdRawDouble(pFiler));
}

void wrPoint2dRaw(KaDbDwgFiler* pFiler, const KaGePoint2d& p)
{
  kaEntityWrRawDouble(pFiler, p.x);
  kaEntityWrRawDouble(pFiler, p.y);
}

// Reads one edge into e, which must be fresh, since the lists are appended to. The fields and
// their order match dwgOutEdge.
KaResult dwgInEdge(KaDbDwgFiler* pFiler, KaDbHatch::Edge& e)
{
  e.type = pFiler->rdUInt8();
  switch (e.type)
  {
  case KaDbHatch::kLine:
    e.start = rdPoint2dRaw(pFiler);
    e.end = rdPoint2dRaw(pFiler);
    return eOk;
  case KaDbHatch::kCirArc:
  case KaDbHatch::kEllArc:
  {
    e.center = rdPoint2dRaw(pFiler);
    if (e.type == KaDbHatch::kEllArc)
    {
      // Stored as a raw point, kept as a vector from the centre.
      const KaGePoint2d axis = rdPoint2dRaw(pFiler);
      e.majorAxis = KaGeVector2d(axis.x, axis.y);
    }
    e.radius = pFiler->rdDouble();
    e.startAngle = pFiler->rdDouble();
    e.endAngle = pFiler->rdDouble();
    e.ccw = pFiler->rdBool();
    return eOk;
  }
  case KaDbHatch::kSpline:
  {
    e.degree = pFiler->rdInt32();
    e.rational = pFiler->rdBool();
    e.periodic = pFiler->rdBool();
    const KaInt32 knots = pFiler->rdInt32();
    const KaInt32 points = pFiler->rdInt32();
    // Both counts are checked before either loop runs.
    if (!countOk(knots) || !countOk(points))
      return eInvalidInput;
    for (KaInt32 i = 0; i < knots; ++i)
      e.knots.push_back(pFiler->rdDouble());
    for (KaInt32 i = 0; i < points; ++i)
    {
      // In DWG a weight stands directly behind its point, while DXF writes all weights after all
      // points.
      e.controlPoints.push_back(rdPoint2dRaw(pFiler));
      if (e.rational)
        e.weights.push_back(pFiler->rdDouble());
    }
    if (pFiler->dwgVersion() >= KaDb::kDHL_2010)
    {
      // The fit data are in the stream from 2010 on. The two tangents follow only if there is at
      // least one fit point, the same condition as in dwgOutEdge.
      const KaInt32 fit = pFiler->rdInt32();
      if (!countOk(fit))
        return eInvalidInput;
      for (KaInt32 i = 0; i < fit; ++i)
        e.fitPoints.push_back(rdPoint2dRaw(pFiler));
      if (fit > 0)
      {
        const KaGePoint2d s = rdPoint2dRaw(pFiler);
        const KaGePoint2d t = rdPoint2dRaw(pFiler);
        e.startTangent = KaGeVector2d(s.x, s.y);
        e.endTangent = KaGeVector2d(t.x, t.y);
      }
    }
    return eOk;
  }
  default:
    // An edge of unknown type has an unknown length, so nothing after it could be found; the read
    // of the hatch ends here.
    return eInvalidInput;
  }
}

void dwgOutEdge(KaDbDwgFiler* pFiler, const KaDbHatch::Edge& e)
{
  pFiler->wrUInt8(static_cast<KaUInt8>(e.type));
  switch (e.type)
  {
  case KaDbHatch::kLine:
    wrPoint2dRaw(pFiler, e.start);
    wrPoint2dRaw(pFiler, e.end);
    break;
  case KaDbHatch::kCirArc:
  case KaDbHatch::kEllArc:
    wrPoint2dRaw(pFiler, e.center);
    if (e.type == KaDbHatch::kEllArc)
      wrPoint2dRaw(pFiler, KaGePoint2d(e.majorAxis.x, e.majorAxis.y));
    pFiler->wrDouble(e.radius);
    pFiler->wrDouble(e.startAngle);
    pFiler->wrDouble(e.endAngle);
    pFiler->wrBool(e.ccw);
    break;
  case KaDbHatch::kSpline:
  {
    // A weight per point when rational (1 where the list is short).
    const bool rational = e.rational || !e.weights.empty();
    pFiler->wrInt32(e.degree);
    pFiler->wrBool(rational);
    pFiler->wrBool(e.periodic);
    pFiler->wrInt32(static_cast<KaInt32>(e.knots.size()));
    pFiler->wrInt32(static_cast<KaInt32>(e.controlPoints.size()));
    for (double k : e.knots)
      pFiler->wrDouble(k);
    for (std::size_t i = 0; i < e.controlPoints.size(); ++i)
    {
      // With 4 points and the weights 1 and 0.5, the points are written with 1, 0.5, 1 and 1. The
      // flag above was written from the same condition, so the reader knows that weights are
      // there.
      wrPoint2dRaw(pFiler, e.controlPoints[i]);
      if (rational)
        pFiler->wrDouble(i < e.weights.size() ? e.weights[i] : 1.0);
    }
    if (pFiler->dwgVersion() >= KaDb::kDHL_2010)
    {
      // The count is written even when it is 0, because the reader expects it from this version
      // on.
      pFiler->wrInt32(static_cast<KaInt32>(e.fitPoints.size()));
      for (const KaGePoint2d& point : e.fitPoints)
        wrPoint2dRaw(pFiler, point);
      if (!e.fitPoints.empty())
      {
        wrPoint2dRaw(pFiler, KaGePoint2d(e.startTangent.x, e.startTangent.y));
        wrPoint2dRaw(pFiler, KaGePoint2d(e.endTangent.x, e.endTangent.y));
      }
    }
    break;
  }
  default:
    break;
  }
}

bool anyDerived(const KaDbHatchImpl* p)
{
  // Files have no flag for the pixel size. Reader and writer both ask this after the loops are
  // known and so come to the same answer.
  for (const KaDbHatch::Loop& loop : p->m_loops)
    if (loop.type & KaDbHatch::kDerived)
      return true;
  return false;
}

// Reads the stream of dwgOutData, which has two forms. A file implies some parts from other
// fields, such as the pattern from the fill not being solid; a copy in memory has a flag for each
// of them instead. A bad count or edge ends the read with eInvalidInput and leaves what was read
// so far.
KaResult dwgInData(KaDbHatch* pObject, KaDbDwgFiler* pFiler)
{
  KaDbHatchImpl* p = KaDbHatchImpl::getImpl(pObject);
  // Whatever is not a file filer counts as a copy.
  const bool copy = pFiler->filerType() != KaDb::kFileFiler;
  p->m_loops.clear();
  p->m_lines.clear();
  p->m_seeds.clear();
  p->m_gradientColors.clear();
  // Copies in memory carry whether the gradient groups came from a DXF file, so DXF writes them as read.
  const bool gradientData = copy ? pFiler->rdBool() : true;
  if (pFiler->dwgVersion() >= KaDb::kDHL_2004)
  {
    // Files do not say whether gradient groups were present, so from a file this becomes true.
    p->m_hasGradientData = gradientData;
    p->m_gradientFlag = pFiler->rdInt32();
    p->m_gradientReserved = pFiler->rdInt32();
    p->m_gradientAngle = pFiler->rdDouble();
    p->m_gradientShift = pFiler->rdDouble();
    p->m_gradientOneColor = pFiler->rdInt32();
    p->m_gradientTint = pFiler->rdDouble();
    const KaInt32 colors = pFiler->rdInt32();
    if (!countOk(colors))
      return eInvalidInput;
    for (KaInt32 i = 0; i < colors; ++i)
    {
      KaDbHatch::GradientColor c;
      c.value = pFiler->rdDouble();
      c.colorIndex = pFiler->rdInt16();
      // The top byte tells what the word holds: 0xC2 means that the low 24 bits are an rgb value,
      // so 0xC2FF8000 gives 0xFF8000. With another top byte there is no rgb, and the index read
      // before it counts alone.
      const KaUInt32 word = static_cast<KaUInt32>(pFiler->rdInt32());
      // The two low bits say which of two strings follow. Their text is not kept, but they must be
      // read or all later values would be off.
      const KaUInt8 names = pFiler->rdUInt8();
      if (names & 1)
        pFiler->rdString();
      if (names & 2)
        pFiler->rdString();
      c.rgb = (word >> 24) == 0xC2 ? static_cast<KaInt32>(word & 0xFFFFFF) : -1;
      p->m_gradientColors.push_back(c);
    }
    p->m_gradientName = pFiler->rdString();
  }
  p->m_elevation = pFiler->rdDouble();
  p->m_normal = kaEntityReadNormal(pFiler->rdVector3d(), pObject->objectId());
  p->m_patternName = pFiler->rdString();
  p->m_solidFill = pFiler->rdBool();
  p->m_associative = pFiler->rdBool();
  const KaInt32 loops = pFiler->rdInt32();
  if (!countOk(loops))
    return eInvalidInput;
  for (KaInt32 i = 0; i < loops; ++i)
  {
    KaDbHatch::Loop loop;
    loop.type = pFiler->rdInt32();
    // The branch depends on the type just read, as in dwgOutData: edges, or vertices with flags.
    if (!(loop.type & KaDbHatch::kPolyline))
    {
      const KaInt32 edges = pFiler->rdInt32();
      if (!countOk(edges))
        return eInvalidInput;
      for (KaInt32 k = 0; k < edges; ++k)
      {
        KaDbHatch::Edge e;
        if (const KaResult res = dwgInEdge(pFiler, e); res != eOk)
          return res;
        loop.edges.push_back(std::move(e));
      }
    }
    else
    {
      loop.hasBulges = pFiler->rdBool();
      loop.closed = pFiler->rdBool();
      const KaInt32 n = pFiler->rdInt32();
      if (!countOk(n))
        return eInvalidInput;
      for (KaInt32 k = 0; k < n; ++k)
      {
        loop.vertices.push_back(rdPoint2dRaw(pFiler));
        // The bulge is in the stream only if the loop has bulges; a 0 is stored otherwise, so that
        // there is one bulge per vertex either way.
        loop.bulges.push_back(loop.hasBulges ? pFiler->rdDouble() : 0.0);
      }
    }
    const KaInt32 sources = pFiler->rdInt32();
    if (!countOk(sources))
      return eInvalidInput;
    for (KaInt32 k = 0; k < sources; ++k)
      loop.sources.push_back(pFiler->rdSoftPointerId());
    p->m_loops.push_back(std::move(loop));
  }
  p->m_style = pFiler->rdInt16();
  p->m_patternType = pFiler->rdInt16();
  // In a file the pattern follows exactly when the fill is not solid, so the value of m_solidFill
  // read above is needed here. A copy has its own flag.
  p->m_hasPatternData = copy ? pFiler->rdBool() : !p->m_solidFill;
  if (p->m_hasPatternData)
  {
    p->m_patternAngle = pFiler->rdDouble();
    p->m_patternScale = pFiler->rdDouble();
    p->m_patternDouble = pFiler->rdBool();
    const KaInt16 lines = pFiler->rdInt16();
    for (KaInt16 i = 0; i < lines; ++i)
    {
      KaHatchPatternManager::Line line;
      line.angle = pFiler->rdDouble();
      line.base.x = pFiler->rdDouble();
      line.base.y = pFiler->rdDouble();
      line.offset.x = pFiler->rdDouble();
      line.offset.y = pFiler->rdDouble();
      const KaInt16 dashes = pFiler->rdInt16();
      for (KaInt16 k = 0; k < dashes; ++k)
        line.dashes.push_back(pFiler->rdDouble());
      p->m_lines.push_back(std::move(line));
    }
  }
  // The pixel size goes with derived loops in files; copies keep it always.
  p->m_hasPixelSize = copy ? pFiler->rdBool() : anyDerived(p);
  if (p->m_hasPixelSize)
    p->m_pixelSize = pFiler->rdDouble();
  const KaInt32 seeds = pFiler->rdInt32();
  if (!countOk(seeds))
    return eInvalidInput;
  for (KaInt32 i = 0; i < seeds; ++i)
    p->m_seeds.push_back(rdPoint2dRaw(pFiler));
  return eOk;
}

// Writes the sequence that dwgInData reads. A change to one needs the same change to the other, in
// the form for files as well as the form for copies.
void dwgOutData(const KaDbHatch* pObject, KaDbDwgFiler* pFiler)
{
  const KaDbHatchImpl* p = KaDbHatchImpl::getImpl(pObject);
  const bool copy = pFiler->filerType() != KaDb::kFileFiler;
  // The first of three flags that only copies have; the others stand before the pattern and the
  // pixel size.
  if (copy)
    pFiler->wrBool(p->m_hasGradientData);
  if (pFiler->dwgVersion() >= KaDb::kDHL_2004)
  {
    pFiler->wrInt32(p->m_gradientFlag);
    pFiler->wrInt32(p->m_gradientReserved);
    pFiler->wrDouble(p->m_gradientAngle);
    pFiler->wrDouble(p->m_gradientShift);
    pFiler->wrInt32(p->m_gradientOneColor);
    pFiler->wrDouble(p->m_gradientTint);
    pFiler->wrInt32(static_cast<KaInt32>(p->m_gradientColors.size()));
    for (const KaDbHatch::GradientColor& c : p->m_gradientColors)
    {
      pFiler->wrDouble(c.value);
      pFiler->wrInt16(c.colorIndex);
      // Packs the colour for the top-byte test in dwgInData: rgb 0xFF8000 becomes 0xC2FF8000, and
      // index 5 without rgb becomes 0xC3000005.
      const KaUInt32 word = c.rgb >= 0 ? (0xC2000000u | static_cast<KaUInt32>(c.rgb))
                                       : (0xC3000000u | static_cast<KaUInt16>(c.colorIndex));
      pFiler->wrInt32(static_cast<KaInt32>(word));
      // No names follow: both bits that would announce a string are clear.
      pFiler->wrUInt8(0);
    }
    pFiler->wrString(p->m_gradientName);
  }
  pFiler->wrDouble(p->m_elevation);
  pFiler->wrVector3d(p->m_normal);
  pFiler->wrString(p->m_patternName);
  pFiler->wrBool(p->m_solidFill);
  pFiler->wrBool(p->m_associative);
  pFiler->wrInt32(static_cast<KaInt32>(p->m_loops.size()));
  for (const KaDbHatch::Loop& loop : p->m_loops)
  {
    pFiler->wrInt32(loop.type);
    if (!(loop.type & KaDbHatch::kPolyline))
    {
      pFiler->wrInt32(static_cast<KaInt32>(loop.edges.size()));
      for (const KaDbHatch::Edge& e : loop.edges)
        dwgOutEdge(pFiler, e);
    }
    else
    {
      pFiler->wrBool(loop.hasBulges);
      pFiler->wrBool(loop.closed);
      pFiler->wrInt32(static_cast<KaInt32>(loop.vertices.size()));
      for (std::size_t i = 0; i < loop.vertices.size(); ++i)
      {
        wrPoint2dRaw(pFiler, loop.vertices[i]);
        // The same condition as in the reader: without the flag no bulges are written, whatever
        // the list holds.
        if (loop.hasBulges)
          pFiler->wrDouble(i < loop.bulges.size() ? loop.bulges[i] : 0.0);
      }
    }
    pFiler->wrInt32(static_cast<KaInt32>(loop.sources.size()));
    for (const KaDbObjectId& id : loop.sources)
      pFiler->wrSoftPointerId(id);
  }
  pFiler->wrInt16(p->m_style);
  pFiler->wrInt16(p->m_patternType);
  // Files hold the pattern of pattern fills only; copies keep what a solid fill read from DXF had.
  const bool pattern = copy ? p->m_hasPatternData || !p->m_solidFill : !p->m_solidFill;
  // A copy writes the flag, so no pattern line is lost. A file cannot hold the pattern of a solid
  // fill, and the loss is logged if there were lines.
  if (copy)
    pFiler->wrBool(pattern);
  else if (p->m_solidFill && p->m_hasPatternData && !p->m_lines.empty())
    kaEntityWarn(pObject, L"HATCH", KaString().format(L"%d pattern lines of its solid fill left out, DWG keeps the "
                                                      L"pattern of pattern fills only",
                                                      static_cast<int>(p->m_lines.size())));
  if (pattern)
  {
    pFiler->wrDouble(p->m_patternAngle);
    pFiler->wrDouble(p->m_patternScale);
    pFiler->wrBool(p->m_patternDouble);
    pFiler->wrInt16(static_cast<KaInt16>(p->m_lines.size()));
    for (const KaHatchPatternManager::Line& line : p->m_lines)
    {
      pFiler->wrDouble(line.angle);
      pFiler->wrDouble(line.base.x);
      pFiler->wrDouble(line.base.y);
      pFiler->wrDouble(line.offset.x);
      pFiler->wrDouble(line.offset.y);
      pFiler->wrInt16(static_cast<KaInt16>(line.dashes.size()));
      for (double d : line.dashes)
        pFiler->wrDouble(d);
    }
  }
  // For a file this follows from the loops written above; a copy writes the flag, so that a pixel
  // size without derived loops is kept too.
  const bool pixel = copy ? p->m_hasPixelSize : anyDerived(p);
  if (copy)
    pFiler->wrBool(pixel);
  if (pixel)
    pFiler->wrDouble(p->m_pixelSize);
  pFiler->wrInt32(static_cast<KaInt32>(p->m_seeds.size()));
  for (const KaGePoint2d& seed : p->m_seeds)
    wrPoint2dRaw(pFiler, seed);
}
} // namespace

template <>
struct KaDbClassDescription<KaDbHatch>
{
  using Base = KaDbEntity;
  using Impl = KaDbHatchImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr bool kDxfReadApart = true;
  // All data form one step after the marker, because what comes next depends on values filed
  // earlier: the version, the loop type, the counts.
  static constexpr auto kSteps = std::tuple(kaMarker(L"AcDbHatch"),
                                            kaCustom<KaDbHatch>("data", dwgInData, dwgOutData, dxfInData, dxfOutData));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_ENTITY_DEFINE_MEMBERS(KaDbHatch, 78, L"AcDbHatch", L"HATCH")
KA_ENTITY_DEFINE_FILING(KaDbHatch)

// ---- Geometry ----

namespace
{
// Segments enough that an arc of the radius strays at most tol from its chords.
int arcSegments(double radius, double sweep, double tol)
{
  // A radius of 0, a negative one or one that is not finite has no arc to divide. The negated
  // comparison also catches NaN.
  if (!(radius > 0.0) || !std::isfinite(radius) || !std::isfinite(sweep))
    return 1;
  // A chord over the angle s strays r * (1 - cos(s / 2)) from its arc, so the largest step is 2 *
  // acos(1 - tol / r). Radius 10 with tol 0.1 gives acos(0.99) = 0.1415 and a step of 0.283, so a
  // full circle needs 22.2 and thus 23 segments.
  const double ratio = std::clamp(1.0 - tol / radius, -1.0, 1.0);
  // A piece a quarter turn at most, so that even a rough chain spans the arc's box.
  const double step = std::clamp(2.0 * std::acos(ratio), 1e-3, std::numbers::pi / 2.0);
  // The sign of the sweep does not matter here. The upper limit of 4096 wins over the tolerance
  // for very fine demands.
  return std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / step)), 1, 4096);
}

void addPoint(Polygon& out, const KaGePoint2d& p)
{
  // Skips a point that repeats the last one within 1e-12 in both coordinates, so edges that share
  // an end do not leave doubled vertices.
  if (out.empty() || std::fabs(out.back().x - p.x) > 1e-12 || std::fabs(out.back().y - p.y) > 1e-12)
    out.push_back(p);
}

// The sweep of an arc of an edge from start to end, counter-clockwise, a whole turn when they meet.
double edgeSweep(double start, double end)
{
  // An arc from 6.0 to 0.5 has the difference -5.5, which wraps to a sweep of about 0.783. A
  // difference of a turn or more is tested before the wrap, which would otherwise fold it away.
  double sweep = end - start;
  if (std::fabs(sweep) >= kTwoPi - 1e-12)
    return kTwoPi;
  sweep = kaEntityNormalAngle(sweep);
  return sweep <= 1e-12 ? kTwoPi : sweep;
}

// Appends the points of one edge to out, both ends included. Edges are simply strung together in
// the order of the loop, and addPoint drops the shared ends.
void flattenEdge(const KaDbHatch::Edge& e, double tol, Polygon& out)
{
  switch (e.type)
  {
  case KaDbHatch::kLine:
    addPoint(out, e.start);
    addPoint(out, e.end);
    return;
  case KaDbHatch::kCirArc:
  case KaDbHatch::kEllArc:
  {
    // A clockwise arc gives the angles of its mirror image: its points are at the negated angles. An
    // elliptic arc's angles are angles from its major axis, not parameters.
    const bool ellipse = e.type == KaDbHatch::kEllArc;
    // Both kinds of arc use one formula, centre + major * cos + minor * sin. A circle gets a major
    // vector of its radius along x and the ratio 1.
    const KaGeVector2d major = ellipse ? e.majorAxis : KaGeVector2d(e.radius, 0.0);
    const double ratio = ellipse ? e.radius : 1.0;
    const KaGeVector2d minor(-major.y * ratio, major.x * ratio);
    // Turns an angle seen from the centre into the parameter of the ellipse. With ratio 0.5, an
    // angle of 45 degrees gives atan2(1.414, 0.707) = 63.4 degrees, and the point (cos, 0.5 * sin)
    // = (0.447, 0.447) does lie at 45 degrees.
    const auto param = [&](double angle) {
      return ellipse && ratio > 0.0 ? std::atan2(std::sin(angle) / ratio, std::cos(angle)) : angle;
    };
    const double start = param(e.startAngle);
    // A whole turn is recognised on the angles as given, since atan2 folds 0 and a full turn onto
    // nearly the same parameter, where rounding would decide the sweep.
    const double sweep = edgeSweep(e.startAngle, e.endAngle) >= kTwoPi ? kTwoPi : edgeSweep(start, param(e.endAngle));
    // The tightest bend of an ellipse has the radius ratio^2 times its major radius, and there a step of
    // the parameter turns the curve by 1 / ratio times as much.
    const double bend = std::clamp(std::fabs(ratio), 1e-3, 1.0);
    // With ratio 0.5 and a major radius of 10 this asks for an arc of radius 2.5 with twice the
    // sweep. The lower limit of 1e-3 keeps very flat ellipses from dividing by almost nothing.
    const int n = arcSegments(major.length() * bend * bend, sweep / bend, tol);
    for (int i = 0; i <= n; ++i)
    {
      // The negation comes last, so start and sweep are worked out the same way for both
      // directions.
      double a = start + sweep * i / n;
      if (!e.ccw)
        a = -a;
      addPoint(out, KaGePoint2d(e.center.x + major.x * std::cos(a) + minor.x * std::sin(a),
                                e.center.y + major.y * std::cos(a) + minor.y * std::sin(a)));
    }
    return;
  }
  case KaDbHatch::kSpline:
  {
    std::vector<KaGePoint3d> points;
    for (const KaGePoint2d& p : e.controlPoints)
      points.emplace_back(p.x, p.y, 0.0);
    // Weights are passed on only if there is one for every control point; otherwise the curve is
    // built without them.
    KaGeNurbCurve3d curve(e.degree, e.knots, points,
                          e.weights.size() == e.controlPoints.size() ? e.weights : std::vector<double>());
    // The fallbacks in turn: a curve through the fit points if the control points make none, then
    // the bare control polygon, so that the loop still has some outline.
    if (!curve.isValid())
    {
      std::vector<KaGePoint3d> fit;
      for (const KaGePoint2d& p : e.fitPoints)
        fit.emplace_back(p.x, p.y, 0.0);
      curve = KaGeNurbCurve3d::interpolate(fit, KaGeVector3d(e.startTangent.x, e.startTangent.y, 0.0),
                                           KaGeVector3d(e.endTangent.x, e.endTangent.y, 0.0), e.degree);
    }
    if (!curve.isValid())
    {
      for (const KaGePoint2d& p : e.controlPoints)
        addPoint(out, p);
      return;
    }
    for (const KaGePoint3d& p : curve.sample(tol))
      addPoint(out, KaGePoint2d(p.x, p.y));
    return;
  }
  default:
    return;
  }
}

// The bulge of a polyline segment as points of its arc (the end point left to the next segment).
void flattenBulge(const KaGePoint2d& a, const KaGePoint2d& b, double bulge, double tol, Polygon& out)
{
  addPoint(out, a);
  const double chord = std::hypot(b.x - a.x, b.y - a.y);
  if (bulge == 0.0 || !std::isfinite(bulge) || chord == 0.0)
    return;
  // A bulge is the tangent of a quarter of the sweep, negative for clockwise. From (0, 0) to (2,
  // 0) with bulge 1, the sweep is half a turn, the radius 1 and the centre (1, 0); the arc runs
  // from the angle pi through (1, -1).
  const double sweep = 4.0 * std::atan(bulge);
  const double radius = chord / (2.0 * std::sin(std::fabs(sweep) / 2.0));
  // The centre lies off the chord's middle, to its left for a positive bulge of less than a half turn.
  const double mx = 0.5 * (a.x + b.x), my = 0.5 * (a.y + b.y);
  // The cosine turns negative once the arc is more than half a turn, which moves the centre to the
  // other side of the chord.
  const double d = radius * std::cos(sweep / 2.0) * (sweep > 0 ? 1.0 : -1.0);
  const double nx = -(b.y - a.y) / chord, ny = (b.x - a.x) / chord;
  const double cx = mx + nx * d;
  const double cy = my + ny * d;
  const double start = std::atan2(a.y - cy, a.x - cx);
  const int n = arcSegments(radius, sweep, tol);
  // Only the points between the ends: a was added above, and b opens the next segment.
  for (int i = 1; i < n; ++i)
  {
    const double t = start + sweep * i / n;
    addPoint(out, KaGePoint2d(cx + radius * std::cos(t), cy + radius * std::sin(t)));
  }
}

// Gives the outline of a loop as one list of points. The polygon is closed by implication: the
// users of the list join the last point to the first, also for an open polyline.
Polygon loopPolygon(const KaDbHatch::Loop& loop, double tol)
{
  Polygon out;
  if (loop.type & KaDbHatch::kPolyline)
  {
    const std::size_t n = loop.vertices.size();
    for (std::size_t i = 0; i < n; ++i)
    {
      const bool last = i + 1 == n;
      const double bulge = loop.hasBulges && i < loop.bulges.size() ? loop.bulges[i] : 0.0;
      // The last vertex of an open polyline has no segment after it, so its bulge is not used. In
      // a closed one its segment runs back to vertex 0.
      if (last && !loop.closed)
        addPoint(out, loop.vertices[i]);
      else
        flattenBulge(loop.vertices[i], loop.vertices[last ? 0 : i + 1], bulge, tol, out);
    }
  }
  else
    for (const KaDbHatch::Edge& e : loop.edges)
      flattenEdge(e, tol, out);
  // A closing point that repeats the first is dropped, since the edge back to the start is
  // implied.
  if (out.size() > 1 && std::fabs(out.front().x - out.back().x) <= 1e-12 && std::fabs(out.front().y - out.back().y) <= 1e-12)
    out.pop_back();
  return out;
}

KaGeExtents3d planeBox(const std::vector<Polygon>& polygons)
{
  // Without a single point the box stays invalid, which the callers test before they use it.
  KaGeExtents3d box;
  for (const Polygon& poly : polygons)
    for (const KaGePoint2d& p : poly)
      box.addPoint(KaGePoint3d(p.x, p.y, 0.0));
  return box;
}

// The lines of a pattern as a hatch of that angle and scale draws them (double: again turned by 90
// degrees).
Pattern placed(const Pattern& pattern, double angle, double scale, bool isDouble)
{
  Pattern out;
  // Two passes for a double pattern, the second a quarter turn further: a family at 45 degrees
  // also gets one at 135. With isDouble false, one pass turns and scales lines that are already
  // placed, as setPatternAngle and setPatternScale need.
  for (int pass = 0; pass < (isDouble ? 2 : 1); ++pass)
  {
    const double turn = angle + (pass ? std::numbers::pi / 2.0 : 0.0);
    const double c = std::cos(turn), s = std::sin(turn);
    for (const KaHatchPatternManager::Line& line : pattern)
    {
      KaHatchPatternManager::Line l;
      l.angle = line.angle + turn;
      // Base and offset turn about the origin of the plane and are then scaled, so the families
      // keep their places to one another. The dashes are only scaled.
      l.base = KaGePoint2d((line.base.x * c - line.base.y * s) * scale, (line.base.x * s + line.base.y * c) * scale);
      l.offset = KaGeVector2d((line.offset.x * c - line.offset.y * s) * scale, (line.offset.x * s + line.offset.y * c) * scale);
      for (double d : line.dashes)
        l.dashes.push_back(d * scale);
      out.push_back(std::move(l));
    }
  }
  return out;
}

bool inside(const Polygon& poly, const KaGePoint2d& q)
{
  // Counts the edges that a ray from q towards +x crosses; an odd number means inside. Testing y
  // with > on one side only makes a vertex at the height of q count once and leaves out level
  // edges, so the division has no zero divisor.
  bool in = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
    if ((poly[i].y > q.y) != (poly[j].y > q.y) &&
        q.x < (poly[j].x - poly[i].x) * (q.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
      in = !in;
  return in;
}

// Polygons that bound the fill, filled even-odd: every loop for the normal style, the outermost two
// levels of nesting for the outer style (islands inside holes stay empty), the outermost level alone for
// the ignore style.
std::vector<Polygon> fillPolygons(const KaDbHatchImpl* p, double tol)
{
  std::vector<Polygon> all;
  for (const KaDbHatch::Loop& loop : p->m_loops)
  {
    Polygon poly = loopPolygon(loop, tol);
    // Fewer than three points enclose no area. This also gives inside() and the front() below a
    // polygon that is not empty.
    if (poly.size() >= 3)
      all.push_back(std::move(poly));
  }
  if (p->m_style == KaDbHatch::kNormal)
    return all;
  // The depth of a polygon is the number of others around it. Three nested squares have the depths
  // 0, 1 and 2: the outer style keeps the first two, the ignore style the first alone.
  const int deepest = p->m_style == KaDbHatch::kOuter ? 1 : 0;
  std::vector<Polygon> kept;
  for (std::size_t i = 0; i < all.size(); ++i)
  {
    int depth = 0;
    // One vertex stands for the whole polygon, which is right as long as the loops do not cross.
    for (std::size_t k = 0; k < all.size(); ++k)
      depth += k != i && inside(all[k], all[i].front());
    if (depth <= deepest)
      kept.push_back(all[i]);
  }
  return kept;
}

// Two end points. A piece of a pattern line may have both in one place (a dot), while
// solidTrapezoids keeps the lower end in a.
struct Segment
{
  KaGePoint2d a, b;
};

// The pieces of the pattern's lines inside the polygons (even-odd); points as zero-length pieces. At
// most limit pieces; false when there were more.
bool patternSegments(const std::vector<Polygon>& polygons, const Pattern& lines, std::size_t limit,
                     std::vector<Segment>& out)
{
  // Works in a frame turned with each family. It finds which parallel lines of the family can meet
  // the polygons, cuts each at the edges, and lays the dashes into the stretches between pairs of
  // cuts.
  const KaGeExtents3d box = planeBox(polygons);
  if (!box.isValid())
    return true;
  for (const KaHatchPatternManager::Line& line : lines)
  {
    const double c = std::cos(line.angle), s = std::sin(line.angle);
    // u along the line, v across it.
    const auto u = [&](const KaGePoint2d& q) { return q.x * c + q.y * s; };
    const auto v = [&](const KaGePoint2d& q) { return -q.x * s + q.y * c; };
    // Splits the offset into the distance between neighbouring lines (step) and the slide of the
    // dashes from line to line (shift). A line at angle 0 with offset (0.5, 2) has step 2 and
    // shift 0.5.
    const double step = -line.offset.x * s + line.offset.y * c;
    const double shift = line.offset.x * c + line.offset.y * s;
    // With no distance between them the lines would all fall on one, and the divisions by step
    // below would fail. Such a family is passed over.
    if (!(std::fabs(step) > 1e-12) || !std::isfinite(step))
      continue;
    double vmin = HUGE_VAL, vmax = -HUGE_VAL;
    for (const Polygon& poly : polygons)
      for (const KaGePoint2d& q : poly)
      {
        vmin = std::min(vmin, v(q));
        vmax = std::max(vmax, v(q));
      }
    const double v0 = v(line.base), u0 = u(line.base);
    double k0 = (vmin - v0) / step, k1 = (vmax - v0) / step;
    if (k0 > k1)
      std::swap(k0, k1);
    // Stops before the loop when a family would need more than a million lines, and before the
    // limits are cast to integers.
    if (k1 - k0 > 1e6)
      return false;
    // Gaps are given as negative lengths, so the length of one repeat is the sum of the absolute
    // values.
    double period = 0.0;
    for (double d : line.dashes)
      period += std::fabs(d);
    std::vector<double> cuts;
    for (long long k = static_cast<long long>(std::ceil(k0)); k <= static_cast<long long>(std::floor(k1)); ++k)
    {
      // Worked out from k each time, not summed up, so that errors do not grow over many lines.
      const double lineV = v0 + k * step;
      const double origin = u0 + k * shift;
      cuts.clear();
      for (const Polygon& poly : polygons)
        for (std::size_t i = 0; i < poly.size(); ++i)
        {
          const KaGePoint2d& a = poly[i];
          const KaGePoint2d& b = poly[(i + 1) % poly.size()];
          const double va = v(a), vb = v(b);
          // An edge is cut when its ends lie on different sides, with a point on the line counted
          // as below. A corner on the line thus counts once where the outline passes through and
          // twice or not at all where it only touches, which keeps the cuts in pairs.
          if ((va <= lineV) == (vb <= lineV))
            continue;
          const double t = (lineV - va) / (vb - va);
          cuts.push_back(u(a) + t * (u(b) - u(a)));
        }
      std::sort(cuts.begin(), cuts.end());
      const auto at = [&](double along) {
        return KaGePoint2d(along * c - lineV * s, along * s + lineV * c);
      };
      // With the cuts sorted, the stretches from cut 0 to 1, 2 to 3 and so on lie inside; those
      // between them are holes or outside. This is the even-odd rule over all polygons together.
      for (std::size_t i = 0; i + 1 < cuts.size(); i += 2)
      {
        const double t0 = cuts[i], t1 = cuts[i + 1];
        // Without dashes, or with dashes that add up to no length, the whole stretch is one piece.
        // A repeat of no length could not advance pos below.
        if (line.dashes.empty() || !(period > 1e-12))
        {
          out.push_back({at(t0), at(t1)});
          if (out.size() > limit)
            return false;
          continue;
        }
        // Dashes repeat from the line's origin.
        double pos = origin + std::floor((t0 - origin) / period) * period;
        // pos begins at the last start of a repeat at or before t0. For dashes 3, -1 from origin 0
        // on the stretch 5 to 10 it is 4, and the pieces are 5 to 7 and 8 to 10. More than a
        // million repeats on one stretch end the work.
        if ((t1 - pos) / period > 1e6)
          return false;
        while (pos < t1)
        {
          for (double d : line.dashes)
          {
            // A positive entry draws, a negative one only advances, and 0 sets a dot.
            const double len = std::fabs(d);
            if (d >= 0.0)
            {
              // Cuts the dash to the stretch. A dash that lies wholly before t0 ends up with a not
              // below b and is dropped.
              const double a = std::max(pos, t0), b = std::min(pos + len, t1);
              if (d == 0.0 ? (pos >= t0 && pos <= t1) : a < b)
              {
                out.push_back({at(d == 0.0 ? pos : a), at(d == 0.0 ? pos : b)});
                if (out.size() > limit)
                  return false;
              }
            }
            pos += len;
            // Leaves the list of dashes early; the same condition then ends the loop around it.
            if (pos >= t1)
              break;
          }
        }
      }
    }
  }
  return true;
}

// The polygons (even-odd) as trapezoids between the heights of their vertices: bottom left, bottom
// right, top left, top right.
bool solidTrapezoids(const std::vector<Polygon>& polygons, std::size_t limit, std::vector<std::array<KaGePoint2d, 4>>& out)
{
  // Cuts the area into level bands at every vertex height. No edge starts or ends inside a band,
  // so its edges can be paired from left to right. A square from 0 to 4 with a square hole from 1
  // to 3 has the bands 0 to 1, 1 to 3 and 3 to 4, and gives 1 + 2 + 1 = 4 trapezoids.
  std::vector<double> ys;
  std::vector<Segment> edges;
  for (const Polygon& poly : polygons)
    for (std::size_t i = 0; i < poly.size(); ++i)
    {
      ys.push_back(poly[i].y);
      const KaGePoint2d& a = poly[i];
      const KaGePoint2d& b = poly[(i + 1) % poly.size()];
      // Level edges bound no band from the side and would divide by zero in xAt. The others are
      // turned to run upwards, which the band test relies on.
      if (a.y != b.y)
        edges.push_back(a.y < b.y ? Segment{a, b} : Segment{b, a});
    }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  struct Cross
  {
    // Where an edge crosses the middle, the bottom and the top of the band.
    double mid, lo, hi;
  };
  std::vector<Cross> cross;
  for (std::size_t s = 0; s + 1 < ys.size(); ++s)
  {
    const double y0 = ys[s], y1 = ys[s + 1], ym = 0.5 * (y0 + y1);
    cross.clear();
    for (const Segment& e : edges)
    {
      // Testing at the middle of the band avoids deciding about edges that only touch its top or
      // bottom.
      if (e.a.y > ym || e.b.y < ym)
        continue;
      const auto xAt = [&](double y) { return e.a.x + (y - e.a.y) / (e.b.y - e.a.y) * (e.b.x - e.a.x); };
      cross.push_back({xAt(ym), xAt(y0), xAt(y1)});
    }
    // Sorted by the middle because two edges that meet in a corner have the same x at the top or
    // bottom of the band, which would leave their order open.
    std::sort(cross.begin(), cross.end(), [](const Cross& a, const Cross& b) { return a.mid < b.mid; });
    // Even-odd again: the fill lies between crossings 0 and 1, 2 and 3, and so on.
    for (std::size_t i = 0; i + 1 < cross.size(); i += 2)
    {
      out.push_back({KaGePoint2d(cross[i].lo, y0), KaGePoint2d(cross[i + 1].lo, y0), KaGePoint2d(cross[i].hi, y1),
                     KaGePoint2d(cross[i + 1].hi, y1)});
      if (out.size() > limit)
        return false;
    }
  }
  return true;
}

// A thousandth of the size of the boundary: how far the R12 fill may stray from curved edges.
double fillTolerance(const KaDbHatchImpl* p)
{
  // The huge tolerance makes arcSegments use quarter turns, enough to tell the size. A boundary
  // with a diagonal of 500 gives a tolerance of 0.5; the lower limit keeps it above 0 for an empty
  // or tiny one.
  std::vector<Polygon> rough;
  for (const KaDbHatch::Loop& loop : p->m_loops)
    rough.push_back(loopPolygon(loop, 1e300));
  const KaGeExtents3d box = planeBox(rough);
  const double size = box.isValid() ? (box.maxPoint() - box.minPoint()).length() : 0.0;
  return std::max(size * 1e-3, 1e-9);
}

// The lines the fill draws: those the hatch holds, else the user-defined family its angle and scale
// make, else the predefined pattern the host's manager knows.
Pattern fillLines(const KaDbHatch* pHatch, const KaDbHatchImpl* p, bool& found)
{
  found = true;
  // Lines held by the hatch are already turned and scaled, so they are returned as they are.
  // Placing them again would apply angle and scale twice.
  if (!p->m_lines.empty())
    return p->m_lines;
  if (p->m_patternType == KaHatchPatternManager::kUserDefined)
  {
    KaHatchPatternManager::Line line;
    line.offset = KaGeVector2d(0.0, 1.0);
    return placed(Pattern{line}, p->m_patternAngle, p->m_patternScale, p->m_patternDouble);
  }
  KaDbDatabase* pDb = pHatch->database();
  if (KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr)
  {
    // An error thrown by the host's manager counts as a pattern it does not know, so found becomes
    // false and the caller goes on.
    try
    {
      if (KaHatchPatternManager* pManager = pHost->patternManager())
      {
        // The manager's lines are placed here with the hatch's own angle and scale.
        Pattern pattern;
        if (pManager->retrievePattern(static_cast<KaHatchPatternManager::Type>(p->m_patternType), p->m_patternName,
                                      pDb->getMEASUREMENT() != 0, pattern) == eOk)
          return placed(pattern, p->m_patternAngle, p->m_patternScale, p->m_patternDouble);
      }
    }
    catch (const KaError&)
    {
    }
  }
  found = false;
  return Pattern();
}
} // namespace

std::vector<std::vector<KaGePoint2d>> KaDbHatchImpl::fillAreas(double tol) const
{
  return fillPolygons(this, tol);
}

bool KaDbHatchImpl::fillPatternPieces(const KaDbHatch* pHatch, const std::vector<std::vector<KaGePoint2d>>& areas,
                                      std::size_t maxLines, std::size_t maxPieces,
                                      std::vector<std::array<KaGePoint2d, 2>>& pieces, bool& found,
                                      const Pattern* pLines) const
{
  found = true;
  // Lines given by the caller take the place of the hatch's own and are used as they stand; an
  // empty list counts as none given.
  const Pattern lines = pLines && !pLines->empty() ? *pLines : fillLines(pHatch, this, found);
  // Every line of a family costs a pass over all edges: count them before cutting any.
  double count = 0.0;
  for (const KaHatchPatternManager::Line& line : lines)
  {
    const double c = std::cos(line.angle), s = std::sin(line.angle);
    const double step = std::fabs(-line.offset.x * s + line.offset.y * c);
    if (!(step > 1e-12) || !std::isfinite(step))
      continue;
    double vmin = HUGE_VAL, vmax = -HUGE_VAL;
    for (const Polygon& poly : areas)
      for (const KaGePoint2d& q : poly)
      {
        vmin = std::min(vmin, -q.x * s + q.y * c);
        vmax = std::max(vmax, -q.x * s + q.y * c);
      }
    if (vmax >= vmin)
      count += (vmax - vmin) / step + 1.0;
  }
  // Written as a negation so that a count that is not a number is refused too. Nothing has been
  // added to pieces at this point.
  if (!(count <= static_cast<double>(maxLines)))
    return false;
  std::vector<Segment> segments;
  // When the limit is passed, the pieces cut so far are still handed over, and false tells the
  // caller that the pattern is not whole.
  const bool complete = patternSegments(areas, lines, maxPieces, segments);
  for (const Segment& s : segments)
    pieces.push_back({s.a, s.b});
  return complete;
}

bool KaDbHatchImpl::fillSolidPieces(const std::vector<std::vector<KaGePoint2d>>& areas, std::size_t maxPieces,
                                    std::vector<std::array<KaGePoint2d, 4>>& pieces)
{
  return solidTrapezoids(areas, maxPieces, pieces);
}

void KaDbHatchImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbEntityImpl::audit(pAudit);
  const wchar_t* name = L"HATCH";
  // Unit length matters because the normal defines the plane's axes. A usable direction is only
  // scaled to length 1; one that is zero or not finite becomes the world z axis.
  if (!kaEntityFinite(m_normal) || m_normal.isZeroLength() || std::fabs(m_normal.length() - 1.0) > 1e-9)
  {
    const bool usable = kaEntityFinite(m_normal) && !m_normal.isZeroLength();
    const KaGeVector3d fixed = usable ? m_normal.normal() : KaGeVector3d(0, 0, 1);
    kaEntityAuditFinding(pAudit, m_id, name, L"normal " + kaEntityText(m_normal),
                         KaString(usable ? L"not unit length" : L"not a direction"), L"set to " + kaEntityText(fixed));
    if (pAudit->fixErrors())
      m_normal = fixed;
  }
  kaEntityAuditReal(pAudit, m_id, name, L"elevation", m_elevation, -1e300, 1e300, 0.0);
  // Angle and scale of the pattern are looked at only where the fill is not solid.
  if (!m_solidFill)
  {
    kaEntityAuditReal(pAudit, m_id, name, L"pattern angle", m_patternAngle, -1e9, 1e9, 0.0);
    if (!(std::isfinite(m_patternScale) && m_patternScale > 0.0))
    {
      kaEntityAuditFinding(pAudit, m_id, name, L"pattern scale " + kaEntityText(m_patternScale),
                           KaString(L"not a positive number"), KaString(L"set to 1"));
      if (pAudit->fixErrors())
        m_patternScale = 1.0;
    }
  }
  if (m_style < KaDbHatch::kNormal || m_style > KaDbHatch::kIgnore)
  {
    kaEntityAuditFinding(pAudit, m_id, name, KaString().format(L"hatch style %d", m_style),
                         KaString(L"not 0, 1 or 2"), KaString(L"set to 0 (normal)"));
    if (pAudit->fixErrors())
      m_style = KaDbHatch::kNormal;
  }
  if (m_patternType < KaHatchPatternManager::kUserDefined || m_patternType > KaHatchPatternManager::kCustomDefined)
  {
    kaEntityAuditFinding(pAudit, m_id, name, KaString().format(L"pattern type %d", m_patternType),
                         KaString(L"not 0, 1 or 2"), KaString(L"set to 1 (predefined)"));
    if (pAudit->fixErrors())
      m_patternType = KaHatchPatternManager::kPreDefined;
  }
  // Loops that bound nothing are removed; a loop with a bad number is left to the user.
  for (std::size_t i = m_loops.size(); i-- > 0;)
  {
    // The index runs backwards, so erasing a loop does not shift those still to be checked, and
    // the numbers in the findings are those from before the audit.
    KaDbHatch::Loop& loop = m_loops[i];
    const bool polyline = (loop.type & KaDbHatch::kPolyline) != 0;
    // What counts as empty depends on the kind of loop: two vertices are enough for a polyline,
    // since with bulges they can enclose an area, and one edge for a loop of edges, such as a full
    // circle.
    const bool empty = polyline ? loop.vertices.size() < 2 : loop.edges.empty();
    bool finite = true;
    for (const KaGePoint2d& v : loop.vertices)
      finite = finite && std::isfinite(v.x) && std::isfinite(v.y);
    for (double b : loop.bulges)
      finite = finite && std::isfinite(b);
    for (const KaDbHatch::Edge& e : loop.edges)
      finite = finite && std::isfinite(e.start.x) && std::isfinite(e.start.y) && std::isfinite(e.end.x) &&
               std::isfinite(e.end.y) && std::isfinite(e.center.x) && std::isfinite(e.center.y) &&
               std::isfinite(e.radius) && std::isfinite(e.startAngle) && std::isfinite(e.endAngle) &&
               e.type >= KaDbHatch::kLine && e.type <= KaDbHatch::kSpline;
    if (!empty && finite)
    {
      // The loop itself is sound, so only its list of bulges is brought to the number of vertices:
      // missing ones become 0 and extra ones are cut off.
      if (polyline && loop.bulges.size() != loop.vertices.size())
      {
        kaEntityAuditFinding(pAudit, m_id, name, KaString().format(L"loop %d bulges", static_cast<int>(i)),
                             KaString(L"not one per vertex"), KaString(L"missing bulges set to 0"));
        if (pAudit->fixErrors())
          loop.bulges.resize(loop.vertices.size(), 0.0);
      }
      continue;
    }
    kaEntityAuditFinding(pAudit, m_id, name, KaString().format(L"loop %d", static_cast<int>(i)),
                         KaString(empty ? L"bounds nothing" : L"has numbers that are not finite or an unknown edge"),
                         KaString(L"removed"));
    if (pAudit->fixErrors())
      m_loops.erase(m_loops.begin() + static_cast<std::ptrdiff_t>(i));
  }
  for (std::size_t i = m_lines.size(); i-- > 0;)
  {
    // Pattern lines go backwards for the same reason as the loops.
    const KaHatchPatternManager::Line& line = m_lines[i];
    bool finite = std::isfinite(line.angle) && std::isfinite(line.base.x) && std::isfinite(line.base.y) &&
                  std::isfinite(line.offset.x) && std::isfinite(line.offset.y);
    for (double d : line.dashes)
      finite = finite && std::isfinite(d);
    if (finite)
      continue;
    kaEntityAuditFinding(pAudit, m_id, name, KaString().format(L"pattern line %d", static_cast<int>(i)),
                         KaString(L"has numbers that are not finite"), KaString(L"removed"));
    if (pAudit->fixErrors())
      m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

KaDbHatch::KaDbHatch() : KaDbEntity(new KaDbHatchImpl)
{
}

double KaDbHatch::elevation() const
{
  assertReadEnabled();
  return KaDbHatchImpl::getImpl(this)->m_elevation;
}

void KaDbHatch::setElevation(double elevation)
{
  assertWriteEnabled();
  KaDbHatchImpl::getImpl(this)->m_elevation = elevation;
}

KaGeVector3d KaDbHatch::normal() const
{
  assertReadEnabled();
  return KaDbHatchImpl::getImpl(this)->m_normal;
}

KaResult KaDbHatch::setNormal(const KaGeVector3d& normal)
{
  return kaEntitySetNormal(this, KaDbHatchImpl::getImpl(this)->m_normal, normal);
}

bool KaDbHatch::associative() const
{
  assertReadEnabled();
  return KaDbHatchImpl::getImpl(this)->m_associative;
}

void KaDbHatch::setAssociative(bool associative)
{
  assertWriteEnabled();
  KaDbHatchImpl::getImpl(this)->m_associative = associative;
}

const std::vector<KaDbHatch::Loop>& KaDbHatch::loops() const
{
  assertReadEnabled();
  // A reference to the hatch's own list: appending, removing or reading loops can invalidate it
  // and references to its elements.
  return KaDbHatchImpl::getImpl(this)->m_loops;
}

KaResult KaDbHatch::appendLoop(const Loop& loop)
{
  // A loop is checked before write access is asserted, so a refused one leaves the hatch as it
  // was. A polyline needs two vertices, and one bulge per vertex if it says it has bulges; other
  // loops need an edge.
  const bool polyline = (loop.type & kPolyline) != 0;
  if (polyline ? loop.vertices.size() < 2 || (loop.hasBulges && loop.bulges.size() != loop.vertices.size())
               : loop.edges.empty())
    return eInvalidInput;
  assertWriteEnabled();
  Loop copy = loop;
  // The stored polyline gets one bulge per vertex even if the caller gave none, as the readers do
  // it too.
  if (polyline)
    copy.bulges.resize(copy.vertices.size(), 0.0);
  KaDbHatchImpl::getImpl(this)->m_loops.push_back(std::move(copy));
  return eOk;
}

void KaDbHatch::removeLoops()
{
  assertWriteEnabled();
  KaDbHatchImpl::getImpl(this)->m_loops.clear();
}

bool KaDbHatch::isSolidFill() const
{
  assertReadEnabled();
  return KaDbHatchImpl::getImpl(this)->m_solidFill;
}

KaString KaDbHatch::patternName() const
{
  assertReadEnabled();
  return KaDbHatchImpl::getImpl(this)->m_patternName;
}

int KaDbHatch::patternType() const
{
  assertReadEnabled();
  return KaDbHatchImpl::getImpl(this)->m_patternType;
}

double KaDbHatch::patternAngle() const
{
  assertReadEnabled();
  return KaDbHatchImpl::getImpl(this)->m_patternAngle;
}

double KaDbHatch::patternScale() const
{
  assertReadEnabled();
  return KaDbHatchImpl::getImpl(this)->m_patternScale;
}

bool KaDbHatch::patternDouble() const
{
  assertReadEnabled();
  return KaDbHatchImpl::getImpl(this)->m_patternDouble;
}

int KaDbHatch::hatchStyle() const
{
  assertReadEnabled();
  return KaDbHatchImpl::getImpl(this)->m_style;
}

void KaDbHatch::setHatchStyle(int style)
{
  assertWriteEnabled();
  KaDbHatchImpl::getImpl(this)->m_style = static_cast<KaInt16>(style);
}

KaResult KaDbHatch::setPattern(int type, const KaString& name)
{
  if (type < KaHatchPatternManager::kUserDefined || type > KaHatchPatternManager::kCustomDefined)
    return eInvalidInput;
  assertWriteEnabled();
  KaDbHatchImpl* p = KaDbHatchImpl::getImpl(this);
  p->m_patternType = static_cast<KaInt16>(type);
  p->m_patternName = name;
  // SOLID, in capitals or not, is a solid fill only as a predefined pattern; a user-defined or
  // custom pattern of that name still draws lines.
  p->m_solidFill = type == KaHatchPatternManager::kPreDefined && name.iCompare(L"SOLID") == 0;
  if (p->m_solidFill)
  {
    p->m_lines.clear();
    return eOk;
  }
  // The old lines must be out of the way first, since fillLines would return them instead of
  // looking for the new pattern. Type and name are set above because it reads them from the
  // record.
  const Pattern kept = std::move(p->m_lines);
  p->m_lines.clear();
  bool found = false;
  Pattern lines = fillLines(this, p, found);
  // A pattern the host does not know still gives eOk: the new name is stored with the former
  // lines.
  p->m_lines = found ? std::move(lines) : kept;
  return eOk;
}

KaResult KaDbHatch::setPatternAngle(double angle)
{
  if (!std::isfinite(angle))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbHatchImpl* p = KaDbHatchImpl::getImpl(this);
  // The lines turn with the pattern.
  const double turn = angle - p->m_patternAngle;
  // The held lines are turned by the difference alone, about the origin of the plane: going from
  // 30 to 45 degrees turns them by 15.
  p->m_lines = placed(p->m_lines, turn, 1.0, false);
  p->m_patternAngle = angle;
  return eOk;
}

KaResult KaDbHatch::setPatternScale(double scale)
{
  if (!(scale > 0.0) || !std::isfinite(scale))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbHatchImpl* p = KaDbHatchImpl::getImpl(this);
  // The held lines already contain the old scale, so they are multiplied by the ratio: going from
  // 2 to 3 scales them by 1.5.
  p->m_lines = placed(p->m_lines, 0.0, scale / p->m_patternScale, false);
  p->m_patternScale = scale;
  return eOk;
}

void KaDbHatch::setPatternDouble(bool isDouble)
{
  assertWriteEnabled();
  // Sets the flag alone. Lines already held stay as they are; the flag counts when fillLines next
  // makes lines, for instance in setPattern.
  KaDbHatchImpl::getImpl(this)->m_patternDouble = isDouble;
}

const KaHatchPatternManager::Pattern& KaDbHatch::patternLines() const
{
  assertReadEnabled();
  return KaDbHatchImpl::getImpl(this)->m_lines;
}

void KaDbHatch::setPatternLines(const KaHatchPatternManager::Pattern& lines)
{
  assertWriteEnabled();
  KaDbHatchImpl::getImpl(this)->m_lines = lines;
}

bool KaDbHatch::isGradient() const
{
  assertReadEnabled();
  return KaDbHatchImpl::getImpl(this)->m_gradientFlag != 0;
}

KaString KaDbHatch::gradientName() const
{
  assertReadEnabled();
  return KaDbHatchImpl::getImpl(this)->m_gradientName;
}

const std::vector<KaDbHatch::GradientColor>& KaDbHatch::gradientColors() const
{
  assertReadEnabled();
  return KaDbHatchImpl::getImpl(this)->m_gradientColors;
}

double KaDbHatch::gradientAngle() const
{
  assertReadEnabled();
  return KaDbHatchImpl::getImpl(this)->m_gradientAngle;
}

double KaDbHatch::gradientShift() const
{
  assertReadEnabled();
  return KaDbHatchImpl::getImpl(this)->m_gradientShift;
}

double KaDbHatch::gradientTint() const
{
  assertReadEnabled();
  return KaDbHatchImpl::getImpl(this)->m_gradientTint;
}

bool KaDbHatch::gradientOneColor() const
{
  assertReadEnabled();
  return KaDbHatchImpl::getImpl(this)->m_gradientOneColor != 0;
}

KaResult KaDbHatch::setGradient(const KaString& name, const std::vector<GradientColor>& colors, double angle,
                                double shift, bool oneColor, double tint)
{
  if (name.isEmpty() || colors.empty() || !std::isfinite(angle) || !std::isfinite(shift) || !std::isfinite(tint))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbHatchImpl* p = KaDbHatchImpl::getImpl(this);
  // The gradient is laid over a solid fill named SOLID without lines. Versions that cannot hold
  // the gradient therefore still have a complete solid hatch to write.
  p->m_gradientFlag = 1;
  p->m_gradientName = name;
  p->m_gradientColors = colors;
  p->m_gradientAngle = angle;
  p->m_gradientShift = shift;
  p->m_gradientOneColor = oneColor ? 1 : 0;
  p->m_gradientTint = tint;
  p->m_hasGradientData = true;
  p->m_solidFill = true;
  p->m_patternName = L"SOLID";
  p->m_lines.clear();
  return eOk;
}

void KaDbHatch::removeGradient()
{
  assertWriteEnabled();
  // Name, colours and the solid fill stay; only the flag that turns the gradient on is cleared.
  KaDbHatchImpl::getImpl(this)->m_gradientFlag = 0;
}

const std::vector<KaGePoint2d>& KaDbHatch::seedPoints() const
{
  assertReadEnabled();
  return KaDbHatchImpl::getImpl(this)->m_seeds;
}

void KaDbHatch::setSeedPoints(const std::vector<KaGePoint2d>& points)
{
  assertWriteEnabled();
  KaDbHatchImpl::getImpl(this)->m_seeds = points;
}

double KaDbHatch::pixelSize() const
{
  assertReadEnabled();
  return KaDbHatchImpl::getImpl(this)->m_pixelSize;
}

void KaDbHatch::setPixelSize(double size)
{
  assertWriteEnabled();
  KaDbHatchImpl* p = KaDbHatchImpl::getImpl(this);
  p->m_pixelSize = size;
  // With the flag the value is written to DXF even when it is 0. A DWG file holds it only if a
  // loop is marked as derived.
  p->m_hasPixelSize = true;
}

std::vector<std::vector<KaGePoint2d>> KaDbHatch::loopPolygons(double tol) const
{
  assertReadEnabled();
  std::vector<Polygon> out;
  // One polygon per loop in the same order, empty ones included, so the indices match those of
  // loops().
  for (const Loop& loop : KaDbHatchImpl::getImpl(this)->m_loops)
    out.push_back(loopPolygon(loop, tol));
  return out;
}

namespace
{
// A 2D affine map of the hatch's plane: point = m * (x, y) + t.
struct PlaneMap
{
  // a and c are the image of the x axis, b and d that of the y axis. Points get the shift as well;
  // directions such as axes, tangents and offsets must go through vector() without it.
  double a, b, c, d, tx, ty;
  KaGePoint2d point(const KaGePoint2d& p) const { return KaGePoint2d(a * p.x + b * p.y + tx, c * p.x + d * p.y + ty); }
  KaGeVector2d vector(const KaGeVector2d& v) const { return KaGeVector2d(a * v.x + b * v.y, c * v.x + d * v.y); }
  KaGePoint2d pointNoShift(const KaGePoint2d& p) const { return KaGePoint2d(a * p.x + b * p.y, c * p.x + d * p.y); }
};

// The file version name of a version (AC1015, ...).
KaString fileVersionName(KaDb::DwgVersion version)
{
  if (version <= KaDb::kDHL_R12)
    return KaString(kaEntityDxfVersionName(version));
  static const std::pair<int, const wchar_t*> kNames[] = {{KaDb::kDHL_R13, L"AC1012"},  {KaDb::kDHL_R14, L"AC1014"},
                                                          {KaDb::kDHL_2000, L"AC1015"}, {KaDb::kDHL_2004, L"AC1018"},
                                                          {KaDb::kDHL_2007, L"AC1021"}, {KaDb::kDHL_2010, L"AC1024"},
                                                          {KaDb::kDHL_2013, L"AC1027"}};
  // Takes the first entry not older than the version, so the table must stay in rising order.
  // Versions after its last entry get the name below.
  for (const auto& [v, name] : kNames)
    if (version <= v)
      return KaString(name);
  return KaString(L"AC1032");
}

double angleOf(const KaGeVector2d& v)
{
  return std::atan2(v.y, v.x);
}
} // namespace

KaResult KaDbHatch::subTransformBy(const KaGeMatrix3d& xform)
{
  // Arcs and the pattern stay what they are only under a uniform scale (mirrors included).
  double scale = 0.0;
  // A scale that differs by direction would turn a circle into an ellipse, so it is refused before
  // anything is changed.
  if (!kaEntityUniformScale(xform, scale))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbEntityImpl::transformContextData(this, xform);
  KaDbHatchImpl* p = KaDbHatchImpl::getImpl(this);
  const KaGeMatrix3d toWorld = kaEntityOcsToWorld(p->m_normal);
  KaGeVector3d normal = p->m_normal;
  normal.transformBy(xform);
  normal.normalize();
  const bool mirror = xform.det() < 0.0;
  if (mirror)
    normal = -normal; // the plane's own axes keep their hand: the loops mirror inside it
  // The columns of the matrix are unit vectors at right angles, so its transpose is its inverse
  // and leads from the world into the new plane.
  const KaGeMatrix3d toPlane = kaEntityOcsToWorld(normal).transpose();
  // The plane map: old plane point -> world -> moved -> new plane.
  const auto mapped = [&](double x, double y) {
    KaGePoint3d q(x, y, p->m_elevation);
    q.transformBy(toWorld);
    q.transformBy(xform);
    q.transformBy(toPlane);
    return q;
  };
  // The images of the origin and of the two unit points fix the whole map. A quarter turn about
  // the normal sends (1, 0) to (0, 1) and (0, 1) to (-1, 0), so a = 0, b = -1, c = 1, d = 0.
  const KaGePoint3d o = mapped(0, 0), ex = mapped(1, 0), ey = mapped(0, 1);
  PlaneMap m{ex.x - o.x, ey.x - o.x, ex.y - o.y, ey.y - o.y, o.x, o.y};
  const double det2 = m.a * m.d - m.b * m.c;
  const bool flips = det2 < 0.0;
  // The angle by which the x axis of the plane turns; a quarter turn gives atan2(1, 0) = 90
  // degrees.
  const double turn = std::atan2(m.c, m.a);
  for (Loop& loop : p->m_loops)
  {
    for (KaGePoint2d& v : loop.vertices)
      v = m.point(v);
    // A map with a negative determinant reverses the sense of turning, and the sign of a bulge is
    // that sense.
    if (flips)
      for (double& bulge : loop.bulges)
        bulge = -bulge;
    for (Edge& e : loop.edges)
    {
      e.start = m.point(e.start);
      e.end = m.point(e.end);
      switch (e.type)
      {
      case kCirArc:
      case kEllArc:
      {
        e.center = m.point(e.center);
        if (e.type == kEllArc)
        {
          // The minor axis follows the major one: a flip of the plane reverses the parameters' sense.
          e.majorAxis = m.vector(e.majorAxis);
          if (flips)
            e.ccw = !e.ccw;
          break;
        }
        // A point at angle a goes to turn + a, or turn - a under a flip; clockwise arcs keep negated angles.
        e.radius *= scale;
        // The sweep is saved and added again after the start has been wrapped, so a full circle
        // keeps its whole turn.
        const double length = e.endAngle - e.startAngle;
        const double sign = (e.ccw ? 1.0 : -1.0) * (flips ? -1.0 : 1.0);
        // Under a quarter turn a counter-clockwise start of 30 degrees becomes 120. A clockwise
        // one of 30 stands for the point at -30; it becomes -60, wrapped 300, and so the point at
        // 60, which is -30 turned by 90.
        e.startAngle = kaEntityNormalAngle(e.startAngle + sign * turn);
        e.endAngle = e.startAngle + length;
        if (flips)
          e.ccw = !e.ccw;
        break;
      }
      case kSpline:
        for (KaGePoint2d& q : e.controlPoints)
          q = m.point(q);
        for (KaGePoint2d& q : e.fitPoints)
          q = m.point(q);
        e.startTangent = m.vector(e.startTangent);
        e.endTangent = m.vector(e.endTangent);
        break;
      default:
        break;
      }
    }
  }
  for (KaGePoint2d& seed : p->m_seeds)
    seed = m.point(seed);
  for (KaHatchPatternManager::Line& line : p->m_lines)
  {
    // The direction is mapped as a vector and measured again. The base takes the shift as well, so
    // the pattern moves along with the boundary instead of staying in place.
    const KaGeVector2d dir = m.vector(KaGeVector2d(std::cos(line.angle), std::sin(line.angle)));
    line.angle = kaEntityNormalAngle(angleOf(dir));
    line.base = m.point(line.base);
    line.offset = m.vector(line.offset);
    for (double& d : line.dashes)
      d *= scale;
  }
  // Kept in step with the held lines, so that a later setPatternScale works out the right ratio.
  p->m_patternScale *= scale;
  p->m_patternAngle = kaEntityNormalAngle(p->m_patternAngle + (flips ? -turn : turn));
  p->m_pixelSize *= scale;
  // The new plane is parallel to the moved one, so the height of the mapped origin is that of all
  // points.
  p->m_elevation = o.z;
  p->m_normal = normal;
  return eOk;
}

KaResult KaDbHatch::subGetGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  const KaDbHatchImpl* p = KaDbHatchImpl::getImpl(this);
  std::vector<Polygon> polygons;
  // Two passes, because the tolerance depends on the size and the size is not known before the
  // first: a boundary with a diagonal of 1000 is then followed to within 0.001.
  for (const Loop& loop : p->m_loops)
    polygons.push_back(loopPolygon(loop, 1e300)); // rough: its size only
  const KaGeExtents3d plane = planeBox(polygons);
  // A hatch without a single boundary point has no extents.
  if (!plane.isValid())
    return eInvalidExtents;
  // Fine enough: flattened with a millionth of the boundary's size.
  const double size = (plane.maxPoint() - plane.minPoint()).length();
  polygons.clear();
  for (const Loop& loop : p->m_loops)
    polygons.push_back(loopPolygon(loop, std::max(size * 1e-6, 1e-12)));
  const KaGeMatrix3d toWorld = kaEntityOcsToWorld(p->m_normal);
  KaGeExtents3d box;
  for (const Polygon& poly : polygons)
    for (const KaGePoint2d& q : poly)
    {
      // The box is built from the points in world coordinates. Turning the corners of the plane's
      // box instead would give too large a box for a tilted hatch.
      KaGePoint3d w(q.x, q.y, p->m_elevation);
      box.addPoint(w.transformBy(toWorld));
    }
  extents = box;
  return eOk;
}

KaSmartPtr<KaDbObject> KaDbHatch::decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                                   bool& exchangeXData)
{
  KaDbHatchImpl* p = KaDbHatchImpl::getImpl(this);
  const KaString versionName = fileVersionName(version);
  // Versions after R12 hold a hatch as such, so only what they drop is logged here and the base
  // class does the rest. R12 gets a block in place of the hatch.
  if (version > KaDb::kDHL_R12)
  {
    if (version < KaDb::kDHL_2004 && p->m_gradientFlag != 0)
      kaEntityWarn(this, L"HATCH", L"gradient \"" + p->m_gradientName + L"\" written as a solid fill, " + versionName +
                                       L" cannot hold gradients");
    if (version < KaDb::kDHL_2010)
    {
      // Counts the fit points of splines that also have control points, as their shape survives
      // without the fit points.
      int fit = 0;
      for (const Loop& loop : p->m_loops)
        for (const Edge& e : loop.edges)
          if (e.type == kSpline && !e.controlPoints.empty())
            fit += static_cast<int>(e.fitPoints.size());
      if (fit)
        kaEntityWarn(this, L"HATCH", KaString().format(L"%d fit points of spline edges left out, ", fit) + versionName +
                                         L" keeps their control points only");
    }
    return KaDbEntity::decomposeForSave(version, replacementId, exchangeXData);
  }
  KaDbDatabase* pDb = database();
  // Without a database there is no block table to put the fill in.
  if (!pDb)
    return KaDbEntity::decomposeForSave(version, replacementId, exchangeXData);
  // The insert carries the hatch's own data besides its outline.
  exchangeXData = false;
  // From here on the drawing itself changes, as r12Block adds a record to its block table.
  return r12Block(version);
}

KaSmartPtr<KaDbObject> KaDbHatch::r12Block(KaDb::DwgVersion version)
{
  KaDbHatchImpl* p = KaDbHatchImpl::getImpl(this);
  KaDbDatabase* pDb = database();
  const KaString versionName(kaEntityDxfVersionName(version));
  const KaString why = L", DXF " + versionName + L" cannot hold it";
  // Bounds the number of entities the block may get. Work that reaches the bound is cut short,
  // which the log line mentions.
  constexpr std::size_t kLimit = 200000;
  const double tol = fillTolerance(p);
  const std::vector<Polygon> polygons = fillPolygons(p, tol);
  const KaGeMatrix3d toWorld = kaEntityOcsToWorld(p->m_normal);
  const auto world = [&](const KaGePoint2d& q) {
    KaGePoint3d w(q.x, q.y, p->m_elevation);
    return w.transformBy(toWorld);
  };
  std::vector<KaDbEntityPtr> fill;
  KaString what;
  bool complete = true;
  // A gradient has no counterpart among these entities and is drawn as a solid fill.
  if (p->m_solidFill || p->m_gradientFlag != 0)
  {
    std::vector<std::array<KaGePoint2d, 4>> pieces;
    complete = solidTrapezoids(polygons, kLimit, pieces);
    for (const auto& piece : pieces)
    {
      KaDbSolidPtr pSolid = KaDbSolid::createObject();
      pSolid->setNormal(p->m_normal);
      // solidTrapezoids gives the corners as bottom left, bottom right, top left, top right. That
      // is the order a SOLID wants, whose third and fourth points run crosswise; points taken
      // around the outline would draw a bow tie.
      for (KaUInt16 i = 0; i < 4; ++i)
        pSolid->setPointAt(i, world(piece[i]));
      fill.push_back(KaDbEntityPtr(pSolid));
    }
    what = KaString().format(L"%d SOLIDs", static_cast<int>(fill.size()));
    if (p->m_gradientFlag != 0)
      what += L" (its gradient \"" + p->m_gradientName + L"\" as a solid fill)";
  }
  else
  {
    bool found = false;
    const Pattern lines = fillLines(this, p, found);
    // An unknown pattern still yields an insert: its block stays empty, but the hatch's data
    // remain attached to it.
    if (!found)
    {
      kaEntityWarn(this, L"HATCH", L"pattern \"" + p->m_patternName +
                                       L"\" has no lines in the drawing and the host does not know it: written as "
                                       L"an insert of an empty block" + why);
    }
    std::vector<Segment> segments;
    complete = patternSegments(polygons, lines, kLimit, segments);
    int lineCount = 0, pointCount = 0;
    for (const Segment& s : segments)
    {
      const KaGePoint3d a = world(s.a), b = world(s.b);
      // A dot of the pattern comes as a piece whose ends fall together. It is written as a POINT,
      // since a LINE of no length would show nothing useful.
      if (a.distanceTo(b) == 0.0)
      {
        KaDbPointPtr pPoint = KaDbPoint::createObject();
        pPoint->setPosition(a);
        fill.push_back(KaDbEntityPtr(pPoint));
        ++pointCount;
      }
      else
      {
        KaDbLinePtr pLine = KaDbLine::createObject();
        pLine->setStartPoint(a);
        pLine->setEndPoint(b);
        fill.push_back(KaDbEntityPtr(pLine));
        ++lineCount;
      }
    }
    what = KaString().format(L"%d LINEs", lineCount);
    if (pointCount)
      what += KaString().format(L" and %d POINTs", pointCount);
    what += L" of its pattern \"" + p->m_patternName + L"\"";
  }
  if (!complete)
    what += KaString().format(L", cut off at %d pieces", static_cast<int>(kLimit));
  // The block: anonymous, at the origin, its fill in world coordinates and the hatch's properties.
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pDb->getBlockTableId().openObject(KaDb::kForWrite).get());
  // Without a block table the null result leaves the hatch out, and the log says so.
  if (pTable.isNull())
  {
    kaEntityWarn(this, L"HATCH", L"left out, the drawing has no block table to hold its fill as a block" + why);
    return KaSmartPtr<KaDbObject>();
  }
  KaDbBlockTableRecordPtr pRecord = KaDbBlockTableRecord::createObject();
  // The name of an anonymous block begins with an asterisk. The record is added to the table
  // before its entities are appended.
  pRecord->setName(KaString(L"*X"));
  const KaDbObjectId recordId = pTable->add(pRecord.get());
  // The fill takes the insert's properties: layer 0, colour and linetype by block (R12 has no lineweights).
  for (KaDbEntityPtr& pEntity : fill)
  {
    pRecord->appendKaDbEntity(pEntity.get());
    pEntity->setLayer(pDb->getLayerZeroId());
    pEntity->setColorIndex(0);
    pEntity->setLinetype(pDb->getLinetypeByBlockId());
  }
  // Read back from the record after it has been added, so the log shows the name it has in the
  // drawing.
  KaString blockName = pRecord->getName();
  KaDbBlockReferencePtr pInsert = KaDbBlockReference::createObject();
  // The insert takes over the hatch's own layer, colour and the like, which the fill then follows
  // by block. Its position is not set, as the fill is already in world coordinates.
  pInsert->setPropertiesFrom(this);
  pInsert->setBlockTableRecord(recordId);
  // The hatch's own data go with the insert, which carries the outline to make the hatch again from.
  if (KaResBufPtr pOwn = xData(); !pOwn.isNull())
    pInsert->setXData(pOwn.get());
  // Has to come after the hatch's own data were set, because it looks for an "ACAD" part among
  // them to add the outline to.
  if (KaResBufPtr pSection = r12Section(); !pSection.isNull())
  {
    KaResBufPtr pAcad = pInsert->xData(L"ACAD");
    if (pAcad.isNull())
      pAcad = KaResBuf::newRb(1001, KaString(L"ACAD"));
    // The section goes between the 1001 "ACAD" item and the items that followed it. Its end must
    // be tied to the old items before the 1001 is tied to the section, or the old items would be
    // lost.
    KaResBufPtr pLast = pSection;
    while (!pLast->next().isNull())
      pLast = pLast->next();
    pLast->setNext(pAcad->next().get());
    pAcad->setNext(pSection.get());
    try
    {
      pInsert->setXData(pAcad.get());
    }
    catch (const KaError&)
    {
      // No room beside the hatch's own "ACAD" data: the insert is written without its outline.
      kaEntityWarn(this, L"HATCH", L"its outline left out of the insert's data, no room beside its own" + why);
    }
  }
  kaEntityWarn(this, L"HATCH", L"written as an INSERT of the anonymous block \"" + blockName + L"\" of " + what + why);
  return KaSmartPtr<KaDbObject>(pInsert);
}

namespace
{
// The form of the section: its name, a tag that tells it from the sections other programs write, and the
// room it may take of the 16 kB an application's extended data has (the rest is left to others).
const wchar_t kHatchSection[] = L"HATCH";
// fromR12Section refuses a section whose first text is not this tag.
const wchar_t kOutlineTag[] = L"OUTLINE";
// Compared with the estimate that r12Section keeps in room.
constexpr std::size_t kSectionRoom = 12000;

KaResBufPtr chained(std::vector<KaResBufPtr>& items)
{
  // Links the items in the order of the list and returns the first, which leads to the rest; an
  // empty list gives null.
  for (std::size_t i = 1; i < items.size(); ++i)
    items[i - 1]->setNext(items[i].get());
  return items.empty() ? KaResBufPtr() : items.front();
}

// The items of a section from its name to its closing brace, each checked for its type as read.
class SectionReader
{
public:
  // Borrows the chain, which must outlive the reader. Callers join the calls with ||, so the first
  // item of the wrong type ends the reading.
  explicit SectionReader(const KaResBuf* p) : m_p(p) {}
  bool take(int code)
  {
    // Moves on only if the item has the code asked for; at the end of the chain or on another code
    // the position stays.
    if (!m_p || m_p->restype() != code)
      return false;
    m_last = m_p;
    m_p = m_p->next().get();
    return true;
  }
  bool text(KaString& out)
  {
    if (!take(1000))
      return false;
    out = m_last->getString();
    return true;
  }
  bool int16(int& out)
  {
    if (!take(1070))
      return false;
    out = m_last->getInt16();
    return true;
  }
  bool real(double& out)
  {
    if (!take(1040))
      return false;
    out = m_last->getDouble();
    // A number that is not finite fails like a wrong type, so no such value gets into the hatch.
    return std::isfinite(out);
  }
  bool point(KaGePoint2d& out)
  {
    if (!take(1010))
      return false;
    const KaGePoint3d q = m_last->getPoint3d();
    // The outline lies in the plane of the hatch, so z is dropped; the elevation is an item of its
    // own.
    out.set(q.x, q.y);
    return std::isfinite(q.x) && std::isfinite(q.y);
  }
  bool brace(const wchar_t* which)
  {
    return take(1002) && m_last->getString() == which;
  }

private:
  const KaResBuf* m_p;
  const KaResBuf* m_last = nullptr;
};

// The item that opens the section (1000 "HATCH" then 1002 "{"), or null.
const KaResBuf* sectionStart(const KaResBuf* pAcadData)
{
  // The name must be followed directly by a 1002 item, so a plain text "HATCH" among other data is
  // not taken for a section.
  for (const KaResBuf* p = pAcadData; p; p = p->next().get())
    if (p->restype() == 1000 && p->getString() == kHatchSection && p->next() && p->next()->restype() == 1002)
      return p;
  return nullptr;
}
} // namespace

KaResBufPtr KaDbHatch::r12Section() const
{
  assertReadEnabled();
  const KaDbHatchImpl* p = KaDbHatchImpl::getImpl(this);
  // Builds the chain that fromR12Section reads item by item, so order and types here must match
  // that function. Null means that the outline does not fit.
  std::vector<KaResBufPtr> items;
  items.push_back(KaResBuf::newRb(1000, KaString(kHatchSection)));
  items.push_back(KaResBuf::newRb(1002, KaString(L"{")));
  items.push_back(KaResBuf::newRb(1000, KaString(kOutlineTag)));
  items.push_back(KaResBuf::newRb(1000, p->m_patternName));
  items.push_back(KaResBuf::newRb(1070, static_cast<KaInt16>(p->m_patternType)));
  items.push_back(KaResBuf::newRb(1040, p->m_patternAngle));
  items.push_back(KaResBuf::newRb(1040, p->m_patternScale));
  // Bit 1 says that the fill is solid, which includes a gradient, and bit 2 that the pattern is
  // double: a double pattern fill gives 2.
  items.push_back(KaResBuf::newRb(1070, static_cast<KaInt16>((p->m_solidFill || p->m_gradientFlag != 0 ? 1 : 0) |
                                                             (p->m_patternDouble ? 2 : 0))));
  items.push_back(KaResBuf::newRb(1070, static_cast<KaInt16>(p->m_style)));
  items.push_back(KaResBuf::newRb(1040, p->m_elevation));
  for (int i = 0; i < 3; ++i)
    items.push_back(KaResBuf::newRb(1040, p->m_normal[i]));
  items.push_back(KaResBuf::newRb(1070, static_cast<KaInt16>(p->m_loops.size())));
  // An estimate of the space taken: the fixed items with the pattern name first, then 8 for each
  // loop and 26 for each point. A name of 5 letters starts at 183, so a hatch of one loop fits
  // with up to 454 points (183 + 8 + 454 * 26 = 11,995).
  std::size_t room = 4 + p->m_patternName.getLength() + 11 * 10 + 64;
  std::vector<Polygon> polygons;
  for (const Loop& loop : p->m_loops)
    polygons.push_back(loopPolygon(loop, 1e300));
  const KaGeExtents3d plane = planeBox(polygons);
  const double size = plane.isValid() ? (plane.maxPoint() - plane.minPoint()).length() : 0.0;
  // Curves followed within a thousandth of the hatch's size: close at any zoom a drawing of that version shows.
  const double tol = std::max(size * 1e-3, 1e-9);
  // The number of loops is filed in 16 bits with a sign.
  if (p->m_loops.size() > 32767)
    return KaResBufPtr();
  for (std::size_t i = 0; i < p->m_loops.size(); ++i)
  {
    const Polygon poly = loopPolygon(p->m_loops[i], tol);
    room += 8 + poly.size() * 26;
    // Tested before the items of the loop are added. It also keeps the number of points well
    // within the 16 bits it is filed in. One loop too many gives up the whole outline, not just a
    // part.
    if (room > kSectionRoom)
      return KaResBufPtr();
    // The polyline bit is taken out here and set again on reading, as every loop is filed as a
    // plain polygon. Arcs, splines and bulges come back as straight pieces.
    items.push_back(KaResBuf::newRb(1070, static_cast<KaInt16>(p->m_loops[i].type & ~kPolyline)));
    items.push_back(KaResBuf::newRb(1070, static_cast<KaInt16>(poly.size())));
    for (const KaGePoint2d& q : poly)
      items.push_back(KaResBuf::newRb(1010, KaGePoint3d(q.x, q.y, 0.0)));
  }
  items.push_back(KaResBuf::newRb(1002, KaString(L"}")));
  return chained(items);
}

// Makes a new hatch from the section, or returns null if the section is missing or any item has
// the wrong type or value. Fill and boundary come back; source ids, seeds and the gradient itself
// are not in the section.
KaDbHatchPtr KaDbHatch::fromR12Section(const KaResBuf* pAcadData)
{
  const KaResBuf* pStart = sectionStart(pAcadData);
  if (!pStart)
    return KaDbHatchPtr();
  SectionReader in(pStart->next().get());
  KaString tag, name;
  int type = 0, flags = 0, style = 0, loops = 0;
  double angle = 0.0, scale = 1.0, elevation = 0.0;
  KaGeVector3d normal;
  // Reads in the very order in which r12Section writes. The items are taken one after the other as
  // the condition is evaluated from left to right, so the order of the terms matters.
  if (!in.brace(L"{") || !in.text(tag) || tag != kOutlineTag || !in.text(name) || !in.int16(type) || !in.real(angle) ||
      !in.real(scale) || !in.int16(flags) || !in.int16(style) || !in.real(elevation) || !in.real(normal.x) ||
      !in.real(normal.y) || !in.real(normal.z) || !in.int16(loops) || loops < 0)
    return KaDbHatchPtr();
  // A normal close to zero gives no direction, and a scale that is not positive would spoil the
  // pattern.
  if (type < KaHatchPatternManager::kUserDefined || type > KaHatchPatternManager::kCustomDefined || !(scale > 0.0) ||
      normal.length() < 1e-12)
    return KaDbHatchPtr();
  KaDbHatchPtr pHatch = KaDbHatch::createObject();
  KaDbHatchImpl* p = KaDbHatchImpl::getImpl(pHatch.get());
  for (int i = 0; i < loops; ++i)
  {
    int loopType = 0, count = 0;
    if (!in.int16(loopType) || !in.int16(count) || count < 0)
      return KaDbHatchPtr();
    Loop loop;
    // The loop is marked as a polyline because the section holds vertices and no edges.
    loop.type = (loopType & ~kPolyline) | kPolyline;
    for (int k = 0; k < count; ++k)
    {
      KaGePoint2d q;
      // A count larger than the points really present fails here, when an item of another type or
      // the end of the chain comes.
      if (!in.point(q))
        return KaDbHatchPtr();
      loop.vertices.push_back(q);
    }
    // One bulge per vertex, as the other readers keep it.
    loop.bulges.assign(loop.vertices.size(), 0.0);
    p->m_loops.push_back(std::move(loop));
  }
  // The closing brace must follow the last loop directly, so a section with extra items is refused
  // too.
  if (!in.brace(L"}"))
    return KaDbHatchPtr();
  p->m_patternName = name;
  p->m_patternType = static_cast<KaInt16>(type);
  p->m_patternAngle = angle;
  p->m_patternScale = scale;
  p->m_solidFill = (flags & 1) != 0;
  p->m_patternDouble = (flags & 2) != 0;
  // A style out of range does not refuse the section; it falls back to normal.
  p->m_style = static_cast<KaInt16>(style >= kNormal && style <= kIgnore ? style : kNormal);
  p->m_elevation = elevation;
  p->m_normal = normal.normal();
  return pHatch;
}

KaResBufPtr KaDbHatch::withoutR12Section(const KaResBuf* pAcadData, bool& found)
{
  // Returns a copy of the data without the first such section and leaves the chain it was given
  // unchanged. found tells whether there was one to take out; without it the copy holds every
  // item.
  found = false;
  const KaResBuf* pStart = sectionStart(pAcadData);
  std::vector<KaResBufPtr> items;
  int depth = 0;
  for (const KaResBuf* q = pAcadData; q; q = q->next().get())
  {
    if (q == pStart)
    {
      found = true;
      // The name, then the braces to the one that closes the section.
      for (q = q->next().get(); q; q = q->next().get())
      {
        // Counts the braces, so that pairs nested inside the section do not end it early: "{",
        // "{", "}", "}" gives 1, 2, 1, 0.
        if (q->restype() == 1002)
          depth += q->getString() == L"{" ? 1 : -1;
        if (depth <= 0)
          break;
      }
      // The chain ended before the closing brace: everything after the name was part of the
      // section.
      if (!q)
        break;
      // q stands on the closing brace here, and the step of the outer loop moves past it.
      continue;
    }
    KaResBufPtr pCopy = KaResBuf::newRb(q->restype());
    pCopy->copyFrom(q);
    items.push_back(pCopy);
  }
  return chained(items);
}

void KaDbHatchImpl::dxfOutPatternLines(KaDbDxfFiler* pFiler, const std::vector<KaHatchPatternManager::Line>& lines)
{
  // The count and the order of the groups are what case 78 of dxfInData and readPatternLine
  // expect: 53 opens a line, and 79 must come before the dashes it counts.
  pFiler->wrInt16(78, static_cast<KaInt16>(lines.size()));
  for (const KaHatchPatternManager::Line& line : lines)
  {
    pFiler->wrAngle(53, kaEntityDegrees(line.angle));
    pFiler->wrDouble(43, line.base.x);
    pFiler->wrDouble(44, line.base.y);
    pFiler->wrDouble(45, line.offset.x);
    pFiler->wrDouble(46, line.offset.y);
    pFiler->wrInt16(79, static_cast<KaInt16>(line.dashes.size()));
    for (double d : line.dashes)
      pFiler->wrDouble(49, d);
  }
}
