// The plot-area computation of the layouts reads the view data of viewports through their abstract view
// protocol extension, which sits above the layouts: installed here, where both are in reach.
#include "KaDbAbstractViewportData.h"
#include "KaDbObject.h"
#include "KaDbPlotViewAccess.h"

namespace
{
KaSmartPtr<KaDbAbstractViewportData> viewDataOf(const KaDbObject* pView)
{
  return KaSmartPtr<KaDbAbstractViewportData>(pView ? pView->queryX(KaDbAbstractViewportData::desc()) : nullptr,
                                              kKaRxObjAttach);
}

const KaDbPlotViewAccess g_access{
    [](const KaDbObject* pView, double& width, double& height) {
      const KaSmartPtr<KaDbAbstractViewportData> pData = viewDataOf(pView);
      if (pData.isNull())
        return false;
      width = pData->fieldWidth(pView);
      height = pData->fieldHeight(pView);
      return true;
    },
    [](const KaDbObject* pView, KaGeExtents3d& extents) {
      const KaSmartPtr<KaDbAbstractViewportData> pData = viewDataOf(pView);
      return !pData.isNull() && pData->viewExtents(pView, extents);
    },
};

struct Installer
{
  Installer() { kadbSetPlotViewAccess(&g_access); }
  ~Installer() { kadbSetPlotViewAccess(nullptr); }
} const g_installer;
} // namespace
