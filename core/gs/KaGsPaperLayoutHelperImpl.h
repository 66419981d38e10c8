#ifndef KA_GS_PAPER_LAYOUT_HELPER_IMPL_H
#define KA_GS_PAPER_LAYOUT_HELPER_IMPL_H

#include "KaDbDatabaseReactor.h"
#include "KaDbGsLinkReactorsHelper.h"
#include "KaGePoint2d.h"
#include "KaGePoint3d.h"
#include "KaGsGeoDrawables.h"
#include "KaGsLayoutHelperInt.h"
#include "KaGsPaperLayoutHelper.h"

#include <cstdint>
#include <utility>
#include <vector>

class KaDbDatabase;
class KaDbLayout;
class KaDbObject;
class KaGiContextForDbDatabase;

// A paper layout on a caller's device. Each view of a viewport keeps its rectangle on the sheet and its
// clip loops; before the device draws, the sheet's scales go to the overall view and each viewport view
// is placed on the device by the overall view's camera, with its linetype, lineweight and clip. Once
// linked (attachLinkReactors) the helper follows the drawing: new, changed, erased and unerased
// viewports and the layout's active viewport.
class KA_EXPORT KaGsPaperLayoutHelperImpl : public KaGsPaperLayoutHelper
{
public:
  // Bits of a view's flag word.
  enum ViewFlags : std::uint32_t
  {
    kOff = 0x001,
    kPriority = 0x010,
    kInBounds = 0x020,
    kShown = 0x040,
    kResync = 0x080,
    kClipPending = 0x100
  };
  // Viewport flags of the client view infos the helper makes.
  enum ViewportFlags : std::uint32_t
  {
    kViewportView = 0x01,
    kHelperSpaceView = 0x0E
  };

  // Decides before each update which viewport views are drawn: off viewports never; views outside the
  // device, smaller than a minimum or beyond MAXACTVP by the switches of the screen or the plot branch.
  // Views are shown or hidden only when their state changes.
  class KA_EXPORT ViewportsFilter
  {
  public:
    enum BranchFlags : std::uint32_t
    {
      kOutsideOn = 0x001,
      kOutsideHidden = 0x002,
      kTooSmallOn = 0x004,
      kTooSmallHidden = 0x008,
      kLimitOn = 0x010,
      kLimitHidden = 0x020,
      kInitial = 0x040,
      kRecompute = 0x080,
      kSomePriority = 0x100,
      kSomeNotInBounds = 0x200
    };
    // Bits of a view's flag word that the filter sets.
    enum ClientFlags : std::uint32_t
    {
      kClientOff = 0x001,
      kClientOutside = 0x002,
      kClientTooSmall = 0x004,
      kClientBeyondLimit = 0x008,
      kClientPriority = 0x010,
      kClientInBounds = 0x020,
      kClientShown = 0x040,
      kClientResync = 0x080
    };
    // filter 1 outside, 2 too small (value: the minimum size), 4 MAXACTVP; branch mask 1 screen, 2 plot;
    // mode 0 off, 1 and 2 mark only, 3 mark and hide.
    void setViewportFilter(int filter, int branchMask, int mode, unsigned value);
    bool getFlag(int branchMask, std::uint32_t bits) const;
    void setFlag(int branchMask, std::uint32_t bits, bool on);
    void setRecompute() { setFlag(3, kRecompute, true); }
    void setupFilters(int count, const KaGsDevice* pDevice, bool plot, int maxActVp);
    void filterView(int index, KaGsView* pView, std::uint32_t* pClient);
    void executeViewsFiltration();

  private:
    struct Branch
    {
      std::uint32_t flags;
      unsigned minSize;
    };
    std::uint32_t& current() { return m_branches[m_plot ? 1 : 0].flags; }
    bool filtrationPass(bool forward, std::uint32_t mustHave, std::uint32_t mustLack, std::uint32_t countIf,
                        std::uint32_t countUnless, int limit, int& counter);

    Branch m_branches[2] = {{0xFF, 10}, {0xCC, 10}};
    KaGsDCRectDouble m_device;
    int m_maxActVp = 0;
    bool m_plot = false;
    std::vector<std::pair<KaGsView*, std::uint32_t*>> m_views;
  };

  // What the helper keeps of one view, in the order of the device's views.
  struct ViewInfo
  {
    std::uint32_t flags = 0;
    KaGePoint2d lowerLeft;
    KaGePoint2d upperRight;
    KaDbObjectId clipEntity;
    int loops = 0;
    std::vector<int> counts;
    std::vector<KaGePoint3d> points;
  };

  static KaSmartPtr<KaGsPaperLayoutHelperImpl> createObject(KaGsDevice* pDevice, const KaDbObjectId& layoutId);

  KaGsPaperLayoutHelperImpl(KaGsDevice* pDevice, const KaDbObjectId& layoutId);
  ~KaGsPaperLayoutHelperImpl() override;

  KaDbObjectId layoutId() const override { return m_layoutId; }
  KaGsView* activeView() const override { return m_pDevice->viewAt(m_activeView); }
  bool makeViewActive(KaGsView* pView) override;
  KaGsModel* gsModel() override { return m_binding.gsModel(); }
  KaGsDevice* underlyingDevice() const override { return m_pDevice.get(); }
  bool setActiveViewport(const KaDbObjectId& viewportId) override;
  // Viewport views only: the sheet view when none is under the point (and the helper-space view never).
  bool setActiveViewport(const KaGePoint2d& screenPoint) override;

  KaGsView* overallView() const override { return m_pDevice->viewAt(m_overallView); }
  void makeViewOverall(KaGsView* pView) override;
  void initGsView(KaGsView* pView, const KaDbViewport* pViewport) override;
  KaGsViewPtr addViewport(const KaDbViewport* pViewport) override;
  KaGsViewPtr insertViewport(int index, const KaDbViewport* pViewport) override;

  void initGsView(int index, const KaDbViewport* pViewport);
  // -1 when the view is not one of the device's.
  int viewportIndex(const KaGsView* pView) const;
  // Null past the last view.
  const ViewInfo* viewInfo(int index) const;
  bool viewPsCoordinates(int index, KaGePoint2d& lowerLeft, KaGePoint2d& upperRight) const;
  void setViewPsCoordinates(int index, const KaGePoint2d& lowerLeft, const KaGePoint2d& upperRight);
  // Loops in paper space; 0 loops clears them.
  void setViewportClipRegion(int index, int loops, const int* pCounts, const KaGePoint3d* pPoints);
  void setViewportFilter(int filter, int branchMask, int mode, unsigned value) override
  {
    m_filter.setViewportFilter(filter, branchMask, mode, value);
  }
  ViewportsFilter& viewportsFilter() { return m_filter; }
  // The view drawing the sheet over the viewports; null while none was needed.
  KaGsView* helperSpaceView() const { return m_pHelperView.get(); }

  // Follows the drawing from now on: each view's viewport through a link reactor on it, which names the
  // view; the layout, its viewports without a view and MAXACTVP through a watch on the drawing.
  void attachLinkReactors();
  void detachLinkReactors();
  bool linkReactorsAttached() const { return m_pLinkedDb != nullptr; }
  const KaDbGsLinkReactorList& linkReactors() const { return m_linkReactors; }
  // Takes in the layout's viewports that have no view yet and follows its active viewport; true when
  // something changed.
  bool layoutChanged(const KaDbLayout* pLayout, bool maxActVpChanged);
  // MAXACTVP of the drawing taken over; true when it differs from the one before. False while not linked
  // or without a layout.
  bool MAXACTVPChanged(bool flag);
  // After a viewport view changed, came or went: MAXACTVP and the layout's viewports taken over.
  void updateViewportsState(KaGsView* pView);
  // The views' flag words, one a view; restored over the first views, each keeping its current shown bit.
  void storeFlags(std::vector<std::uint32_t>& flags) const;
  void restoreFlags(const std::vector<std::uint32_t>& flags);

  // Lineweight to device units of the view: 0 when a plot leaves lineweights out.
  static double calcLwScale(const KaGsView* pView, const KaDbDatabase* pDb, const KaDbLayout* pLayout, bool plot);

  KaGiContext* userGiContext() const override { return m_pDevice->userGiContext(); }
  void setUserGiContext(KaGiContext* pContext) override { m_pDevice->setUserGiContext(pContext); }
  KaSmartPtr<KaGsView> createView(const KaGsClientViewInfo* pInfo, bool enableLayerVisibilityPerView) override
  {
    return m_pDevice->createView(pInfo, enableLayerVisibilityPerView);
  }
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
  // Scales, places, clips and shows the views (Algorithms of the paper update), then lets the device draw.
  void update() override;
  // The marker and map drawables of the drawing's geographic data, as the last update left them.
  const KaGsGeoDrawables& geoDrawables() const { return m_geo; }
  // The device's new size, and the viewport views placed anew on it.
  void onSize(const KaGsDCRect& rect) override;
  void getSize(KaGsDCRect& rect) const override { m_pDevice->getSize(rect); }
  // The helper's section (active view, the layout's active viewport and MAXACTVP as last taken over, the
  // overall view), then the device's.
  bool saveDeviceState(KaGsFiler* pFiler) const override;
  bool loadDeviceState(KaGsFiler* pFiler) override;
  KaDbObjectId activeViewportTakenOver() const { return m_activeViewport; }
  int maxActVp() const { return m_maxActVp; }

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
    void objectErased(const KaDbDatabase* pDb, const KaDbObject* pObject, bool erased) override;
    void goodbye(const KaDbDatabase* pDb) override;
    // The new limit taken over, and viewports the layout has that no view shows yet taken in.
    void headerSysVar_MAXACTVP_Changed(const KaDbDatabase* pDb) override;

    KaGsPaperLayoutHelperImpl* m_pOwner = nullptr;
  };

  KaGiContextForDbDatabase* context() const;
  KaDbDatabase* database() const;
  int indexOfViewport(const KaDbObjectId& viewportId) const;
  bool isViewportView(int index) const;
  // The viewport shown by the view names it as its graphics view (null unlinks it when it named it).
  void linkView(KaGsView* pView, bool link);
  void createHelperSpaceView(KaGiContextForDbDatabase* pContext, KaGsView* pOverall, const KaDbLayout* pLayout,
                             bool first);
  void setViewsParams(KaGiContextForDbDatabase* pContext, KaGsView* pOverall, bool psltscale, double lineweightScale);
  void placeView(int index, KaGsView* pView, const KaGeMatrix3d& worldToDevice);
  bool hasLinkReactorOn(const KaDbObjectId& id) const;
  void viewportModified(const KaDbViewport* pViewport);
  void viewportErased(const KaDbViewport* pViewport, bool erased);
  void clipEntityModified(const KaDbObjectId& entityId);

  KaGsDevicePtr m_pDevice;
  KaDbObjectId m_layoutId;
  int m_activeView = 0;
  ViewportsFilter m_filter;
  std::vector<ViewInfo> m_viewInfos;
  KaGsViewPtr m_pHelperView;
  std::vector<KaDbObjectId> m_knownViewports;
  KaDbObjectId m_activeViewport;
  int m_maxActVp = 0;
  int m_overallView = 0;
  bool m_drawViewportsFirst = false;
  bool m_inLayoutChanged = false;
  DatabaseLink m_link;
  KaDbDatabase* m_pLinkedDb = nullptr;
  KaDbGsLinkReactorList m_linkReactors;
  KaGsGeoDrawables m_geo;
  // Last: let go of first, while the device is still held.
  KaGsLayoutHelperInt m_binding;
};

#endif
