#ifndef KA_GS_MODEL_LAYOUT_HELPER_IMPL_H
#define KA_GS_MODEL_LAYOUT_HELPER_IMPL_H

#include "KaDbDatabaseReactor.h"
#include "KaDbGsLinkReactorsHelper.h"
#include "KaGsGeoDrawables.h"
#include "KaGsLayoutHelperInt.h"
#include "KaGsModelLayoutHelper.h"

class KaDbDatabase;
class KaDbObject;
class KaDbViewportTable;
class KaGiContextForDbDatabase;

// Model space on a caller's device: the device's views are the active viewport records' views, and
// each update first gives them the drawing's lineweight display.
class KA_EXPORT KaGsModelLayoutHelperImpl : public KaGsModelLayoutHelper
{
public:
  static KaSmartPtr<KaGsModelLayoutHelperImpl> createObject(KaGsDevice* pDevice, const KaDbObjectId& layoutId);

  KaGsModelLayoutHelperImpl(KaGsDevice* pDevice, const KaDbObjectId& layoutId);
  ~KaGsModelLayoutHelperImpl() override;

  KaDbObjectId layoutId() const override { return m_layoutId; }
  KaGsView* activeView() const override;
  bool makeViewActive(KaGsView* pView) override;
  KaGsModel* gsModel() override { return m_binding.gsModel(); }
  KaGsDevice* underlyingDevice() const override { return m_pDevice.get(); }
  bool setActiveViewport(const KaDbObjectId& viewportId) override;
  bool setActiveViewport(const KaGePoint2d& screenPoint) override;

  KaGiContext* userGiContext() const override { return m_pDevice->userGiContext(); }
  void setUserGiContext(KaGiContext* pContext) override { m_pDevice->setUserGiContext(pContext); }
  KaSmartPtr<KaGsView> createView(const KaGsClientViewInfo* pInfo, bool enableLayerVisibilityPerView) override
  {
    return m_pDevice->createView(pInfo, enableLayerVisibilityPerView);
  }
  // Once linked, a view added names its viewport record as it goes on the device, and one erased lets go
  // of it.
  void addView(KaGsView* pView) override;
  void insertView(int index, KaGsView* pView) override;
  bool eraseView(KaGsView* pView) override;
  bool eraseView(int index) override;
  void eraseAllViews() override;
  int numViews() const override { return m_pDevice->numViews(); }
  KaGsView* viewAt(int index) const override { return m_pDevice->viewAt(index); }
  void setBackgroundColor(std::uint32_t color) override { m_pDevice->setBackgroundColor(color); }
  std::uint32_t getBackgroundColor() const override { return m_pDevice->getBackgroundColor(); }
  void setLogicalPalette(const std::uint32_t* pColors, int count) override { m_pDevice->setLogicalPalette(pColors, count); }
  const std::uint32_t* getLogicalPalette(int& count) const override { return m_pDevice->getLogicalPalette(count); }
  void invalidate() override { m_pDevice->invalidate(); }
  bool isValid() const override { return m_pDevice->isValid(); }
  // Applies the drawing's lineweight display when it changed, then lets the device draw.
  void update() override;
  // The marker and map drawables of the drawing's geographic data, as the last update left them.
  const KaGsGeoDrawables& geoDrawables() const { return m_geo; }
  void onSize(const KaGsDCRect& rect) override { m_pDevice->onSize(rect); }
  void getSize(KaGsDCRect& rect) const override { m_pDevice->getSize(rect); }
  // The helper's section (active view, lineweight display as last applied, viewport table), then the device's.
  bool saveDeviceState(KaGsFiler* pFiler) const override;
  bool loadDeviceState(KaGsFiler* pFiler) override;
  bool lineweightDisplayApplied() const { return m_lwDisplay; }

  // Follows the drawing from now on (unless the drawing context disables it): each view its viewport
  // record through a link reactor on the record, which names the view; the active view the viewport
  // table's active record.
  void attachLinkReactors();
  void detachLinkReactors();
  bool linkReactorsAttached() const { return m_pLinkedDb != nullptr; }
  // The view of the table's active record becomes active; false when it already was.
  bool viewportTableRecordModified(const KaDbViewportTable* pTable);
  double lineweightDisplayScaleApplied() const { return m_lwDisplayScale; }

protected:
  KaDbDatabase* boundDatabase() const override { return m_binding.database(); }

private:
  // The helper's watch on its drawing while linked.
  class DatabaseLink : public KaDbDatabaseReactor
  {
  public:
    void addRef() override {}
    void release() override {}
    long numRefs() const override { return 1; }
    void objectModified(const KaDbDatabase* pDb, const KaDbObject* pObject) override;
    void goodbye(const KaDbDatabase* pDb) override;

    KaGsModelLayoutHelperImpl* m_pOwner = nullptr;
  };

  void linkView(KaGsView* pView, bool link);
  KaDbDatabase* database() const;
  KaGiContextForDbDatabase* context() const;

  KaGsDevicePtr m_pDevice;
  KaDbObjectId m_layoutId;
  int m_activeView = 0;
  bool m_lwDisplay = false;
  double m_lwDisplayScale = 0.55;
  KaDbObjectId m_viewportTable;
  DatabaseLink m_link;
  KaDbDatabase* m_pLinkedDb = nullptr;
  KaGsGeoDrawables m_geo;
  KaDbGsLinkReactorList m_linkReactors;
  // Last: let go of first, while the device is still held.
  KaGsLayoutHelperInt m_binding;
};

#endif
