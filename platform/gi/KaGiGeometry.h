#ifndef KA_GI_GEOMETRY_H
#define KA_GI_GEOMETRY_H

#include "KaGeMatrix3d.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

class KaGiAbstractClipBoundary;
class KaGiDrawable;
struct KaGiClipBoundary;

// Where a drawable's geometry goes. Coordinates are in the current model space, which
// pushModelTransform composes with what is pushed already.
class KaGiGeometry
{
public:
  virtual ~KaGiGeometry() = default;

  virtual bool polyline(int count, const KaGePoint3d* points, const KaGeVector3d* pNormal = nullptr) = 0;
  virtual bool polygon(int count, const KaGePoint3d* points) = 0;
  // A mesh of rows × columns vertices, given row by row, without edge, face or vertex data. A drawer with
  // no mesh of its own gets one quadrilateral per cell (and, like them, true when the drawing is to stop).
  virtual bool mesh(int rows, int columns, const KaGePoint3d* pVertices)
  {
    for (int r = 0; r + 1 < rows; ++r)
      for (int c = 0; c + 1 < columns; ++c)
      {
        const KaGePoint3d cell[4] = {pVertices[r * columns + c], pVertices[r * columns + c + 1],
                                     pVertices[(r + 1) * columns + c + 1], pVertices[(r + 1) * columns + c]};
        if (polygon(4, cell))
          return true;
      }
    return false;
  }
  virtual bool circle(const KaGePoint3d& center, double radius, const KaGeVector3d& normal) = 0;
  // From startVector (in the plane of normal) counterclockwise about normal by sweepAngle.
  virtual bool circularArc(const KaGePoint3d& center, double radius, const KaGeVector3d& normal,
                           const KaGeVector3d& startVector, double sweepAngle) = 0;
  // Lines without end: through both points both ways, and from basePoint on through throughPoint. A
  // drawer with no use for them draws nothing and answers false.
  virtual bool xline(const KaGePoint3d& /*firstPoint*/, const KaGePoint3d& /*secondPoint*/) { return false; }
  virtual bool ray(const KaGePoint3d& /*basePoint*/, const KaGePoint3d& /*throughPoint*/) { return false; }
  virtual bool pushModelTransform(const KaGeMatrix3d& xform) = 0;
  virtual bool popModelTransform() = 0;
  // Another drawable (a block's entity) drawn under the current transform.
  virtual bool draw(const KaGiDrawable* pDrawable) = 0;
  // What is drawn next is clipped to the boundary (and, given, to the other form of boundary too) until the
  // matching pop. A drawer that does not clip answers false and draws unclipped.
  virtual bool pushClipBoundary(KaGiClipBoundary* /*pBoundary*/) { return false; }
  virtual bool pushClipBoundary(KaGiClipBoundary* pBoundary, KaGiAbstractClipBoundary* /*pClipInfo*/)
  {
    return pushClipBoundary(pBoundary);
  }
  virtual void popClipBoundary() {}
  // The drawables drawn next, up to the end of the drawing of the current one, are its attributes.
  virtual bool startAttributesSegment() { return false; }
};

#endif
