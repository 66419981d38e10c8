#ifndef KA_DB_VISUAL_SELECTION_H
#define KA_DB_VISUAL_SELECTION_H

#include "KaArray.h"
#include "KaDbObjectId.h"
#include "KaDbSelectionMethod.h"
#include "KaGePoint3d.h"

// The method of the members a visual selection adds: the mode, the points as given and the viewport
// they were given in. One is made per selection and shared by its members.
class KA_EXPORT KaDbVisualSelection : public KaDbSelectionMethod
{
public:
  enum Mode
  {
    kPoint = 0,       // one point (a PICKBOX square around it) or two corners
    kBox = 1,         // two corners: a window dragged to the right, else a crossing
    kWindow = 2,      // entirely inside
    kCrossing = 3,    // inside or crossing the boundary
    kFence = 4,       // crossing the fence line
    kWPoly = 5,       // entirely inside the polygon
    kCPoly = 6,       // inside or crossing the polygon
  };
  enum Flags
  {
    kEnableSubents = 1,
    kPickThroughViewports = 2,
    kNestedEntities = 4,
  };

  KaDbVisualSelection(const KaDbObjectId& viewport, const KaArray<KaGePoint3d>& points, Mode mode)
      : m_viewport(viewport), m_points(points), m_mode(mode)
  {
  }

  KaDbObjectId viewport() const { return m_viewport; }
  const KaArray<KaGePoint3d>& points() const { return m_points; }
  Mode mode() const { return m_mode; }

private:
  KaDbObjectId m_viewport;
  KaArray<KaGePoint3d> m_points;
  Mode m_mode;
};

#endif
