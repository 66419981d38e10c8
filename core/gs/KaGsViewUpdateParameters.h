#ifndef KA_GS_VIEW_UPDATE_PARAMETERS_H
#define KA_GS_VIEW_UPDATE_PARAMETERS_H

#include "KaGePoint3d.h"
#include "KaGeVector3d.h"
#include "KaRootExport.h"

class KaGsView;

// The camera a view had when its map drawables were last brought up to date, and whether they were the
// two-dimensional ones.
class KA_EXPORT KaGsViewUpdateParameters
{
public:
  // The view's camera; the two-dimensional flag is left alone.
  void set(const KaGsView* pView);
  // The camera unchanged, compared exactly.
  bool isUpToDate(const KaGsView* pView) const;
  bool is2DOptimized() const { return m_2d; }
  void set2DOptimized(bool flag) { m_2d = flag; }

private:
  KaGePoint3d m_position;
  KaGePoint3d m_target;
  KaGeVector3d m_up;
  double m_fieldWidth = 0.0;
  double m_fieldHeight = 0.0;
  bool m_2d = false;
  bool m_perspective = false;
};

#endif
