#include "KaDbLeader.h"

#include "KaCmColor.h"
#include "KaDbArrowheadDraw.h"
#include "KaDimVarOverrides.h"
#include "KaError.h"
#include "KaGeExtents3d.h"
#include "KaGeNurbCurve3d.h"
#include "KaGiWorldDraw.h"

#include <algorithm>
#include <vector>

bool KaDbLeader::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  std::vector<KaGePoint3d> points;
  for (int i = 0; i < numVertices(); ++i)
    points.push_back(vertexAt(i));
  const KaGeVector3d n = normal();
  // The line and its arrow in the dimension line's colour and lineweight (DIMCLRD, DIMLWD); by block, the
  // leader's own.
  KaCmColor lineColor(KaCmEntityColor::kByBlock);
  KaDb::LineWeight lineWeightOfStyle = KaDb::kLnWtByBlock;
  try
  {
    lineColor = kadbGetDimclrd(dimensionStyle(), this);
    lineWeightOfStyle = kadbGetDimlwd(dimensionStyle(), this);
  }
  catch (const KaError&)
  {
  }
  if (!lineColor.entityColor().isByBlock())
    pWd->subEntityTraits().setTrueColor(lineColor.entityColor());
  if (lineWeightOfStyle != KaDb::kLnWtByBlock)
    pWd->subEntityTraits().setLineWeight(lineWeightOfStyle);
  // A splined leader runs on the cubic curve through its vertices, followed within the drawer's deviation,
  // else a thousandth of its size.
  std::vector<KaGePoint3d> drawn = points;
  if (isSplined() && points.size() > 2)
    if (const KaGeNurbCurve3d curve = KaGeNurbCurve3d::interpolate(points); curve.isValid())
    {
      const KaGeExtents3d box = curve.extents();
      const double deviation = pWd->deviation();
      drawn = curve.sample(deviation > 0.0 ? deviation
                                           : std::max((box.maxPoint() - box.minPoint()).length() * 1e-3, 1e-9),
                           2000);
    }
  if (!drawn.empty())
    pWd->geometry().polyline(int(drawn.size()), drawn.data(), &n);
  if (!hasArrowHead() || points.size() < 2 || drawn.size() < 2)
    return true;
  // The leader arrow of its style and overrides, sized DIMASZ × DIMSCALE; a leader outside a drawing has
  // the defaults.
  double size = 0.18, scale = 1.0;
  KaDbObjectId arrow;
  try
  {
    size = kadbGetDimasz(dimensionStyle(), this);
    scale = kadbGetDimscale(dimensionStyle(), this);
    arrow = kadbGetDimldrblk(dimensionStyle(), this);
  }
  catch (const KaError&)
  {
  }
  // DIMSCALE 0 scales to the paper-space viewport, which a drawing of the entity alone does not know.
  if (!(scale > 0.0))
    scale = 1.0;
  size *= scale;
  // As a dimension does, an arrow that does not fit twice on its segment is left out.
  if (points[0].distanceTo(points[1]) < 2.0 * size)
    return true;
  KaDbArrowheadDraw::draw(pWd, arrow, drawn[0], drawn[1] - drawn[0], size, n);
  return true;
}
