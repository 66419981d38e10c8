#ifndef KA_GS_GEO_DRAWABLES_H
#define KA_GS_GEO_DRAWABLES_H

#include "KaGsModel.h"
#include "KaGsViewUpdateParameters.h"
#include "KaSmartPtr.h"

#include <map>

class KaDbDatabase;
class KaDbGeoDataChunks;
class KaDbGeoDataMarker;
class KaDbGeoDataProvidersString;
class KaGiContextForDbDatabase;
class KaGiDrawable;
class KaGsDevice;
class KaGsView;

// A layout helper's drawables of the drawing's geographic data: the location marker in the active view,
// and in every view whose viewport asks for a map the map images and the providers' text, which live in
// overlay models of their own (beneath or over the drawing, never picked).
class KA_EXPORT KaGsGeoDrawables
{
public:
  // Throws 255 when a drawable's class is not registered.
  KaGsGeoDrawables();
  KaGsGeoDrawables(const KaGsGeoDrawables&) = delete;
  KaGsGeoDrawables& operator=(const KaGsGeoDrawables&) = delete;
  ~KaGsGeoDrawables();

  // What the helper says of its device for one update. The skipped views (the paper helper's overall
  // view and its helper-space view) show neither the marker nor map data.
  struct Setting
  {
    KaGsDevice* pDevice = nullptr; // the helper's views, and where the overlay models come from
    KaGsView* pActiveView = nullptr;
    KaGsModel* pModel = nullptr; // the helper's own model, the marker's
    KaDbDatabase* pDb = nullptr;
    bool plotGeneration = false;
    const KaGsView* pSkip1 = nullptr;
    const KaGsView* pSkip2 = nullptr;

    // What every helper knows of itself; plot generation is the context's.
    static Setting of(KaGsDevice* pDevice, KaGsView* pActiveView, KaGsModel* pModel, KaDbDatabase* pDb,
                      const KaGiContextForDbDatabase* pContext);
  };

  // Brings the marker and the map data of every view up to date.
  void updateGeoDrawables(const Setting& setting);
  // Takes the marker and every map drawable off the views.
  void eraseGeoDrawables();

  // A view's viewport asks for a map: its GEOMAPMODE variable, in the viewport's extension dictionary, is
  // not 0.
  static bool viewportShowsMap(const KaGsView* pView);

  KaDbGeoDataMarker* marker() const;
  KaDbGeoDataChunks* chunks2D() const;
  KaDbGeoDataChunks* chunks3D() const;
  KaDbGeoDataProvidersString* providersString() const;
  // Null until first needed.
  KaGsModel* imageModel3D() const { return m_pImages3D.get(); }
  KaGsModel* textModel() const { return m_pText.get(); }
  KaGsModel* imageModel2D() const { return m_pImages2D.get(); }
  // The views that show map data, and whether theirs are the two-dimensional images.
  bool showsMap(const KaGsView* pView, bool* pTwoD = nullptr) const;
  int numMapViews() const { return int(m_views.size()); }

private:
  struct MapView
  {
    KaGsViewUpdateParameters params;
    KaSmartPtr<KaGsView> pHold; // a view that left the device stays valid until its entry goes
  };

  void createOverlay(KaGsModelPtr& pModel, KaGsDevice* pDevice, int renderType);
  void clearViewWithGeo(KaGsView* pView, bool twoD);
  void clearAllViews();
  // The model the drawable was added with is told that it changed.
  static void invalidateDrawable(const KaGiDrawable* pDrawable, KaGsModel* pModel);

  KaSmartPtr<KaDbGeoDataMarker> m_pMarker;
  KaSmartPtr<KaDbGeoDataChunks> m_pChunks2D;
  KaSmartPtr<KaDbGeoDataChunks> m_pChunks3D;
  KaSmartPtr<KaDbGeoDataProvidersString> m_pProviders;
  std::map<const KaGsView*, MapView> m_views;
  KaGsModelPtr m_pImages3D;
  KaGsModelPtr m_pText;
  KaGsModelPtr m_pImages2D;
  KaGsModel* m_pMarkerModel = nullptr;
};

#endif
