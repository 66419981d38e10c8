#ifndef KA_DB_PLOT_VIEW_ACCESS_H
#define KA_DB_PLOT_VIEW_ACCESS_H

#include "KaGeExtents3d.h"
#include "KaRootExport.h"

class KaDbObject;

// What the plot-area computation asks of the object that shows the plotted view (a viewport entity, a
// viewport record or a view record), whose view data the viewports above this layer answer: the composition
// root installs it when the core starts.
struct KaDbPlotViewAccess
{
  // The field width and height; false for an object without view data.
  bool (*field)(const KaDbObject* pView, double& width, double& height);
  // The world extents of what the object shows; false when nothing has extents.
  bool (*extents)(const KaDbObject* pView, KaGeExtents3d& extents);
};

KA_EXPORT void kadbSetPlotViewAccess(const KaDbPlotViewAccess* pAccess);
// Null while none is installed.
KA_EXPORT const KaDbPlotViewAccess* kadbPlotViewAccess();

#endif
