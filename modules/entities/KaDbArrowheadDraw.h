#ifndef KA_DB_ARROWHEAD_DRAW_H
#define KA_DB_ARROWHEAD_DRAW_H

#include "KaDbObjectId.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

class KaGiWorldDraw;

// How leaders and multileaders draw the arrowhead at the start of a line: the arrow block (drawn with its
// origin on the tip, its -X axis back along the line, at the size as its scale), or with no block the
// closed filled triangle, a size long and a third of it wide.
class KaDbArrowheadDraw
{
public:
  // back runs from the tip toward the rest of the line; nothing is drawn for a size that is not positive
  // or a back that has no length.
  static void draw(KaGiWorldDraw* pWd, const KaDbObjectId& arrowBlock, const KaGePoint3d& tip,
                   const KaGeVector3d& back, double size, const KaGeVector3d& normal);
};

#endif
