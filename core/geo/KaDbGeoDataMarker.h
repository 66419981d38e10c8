#ifndef KA_DB_GEO_DATA_MARKER_H
#define KA_DB_GEO_DATA_MARKER_H

#include "KaGiDrawable.h"
#include "KaRxMembers.h"

class KaGsModel;
class KaGsView;

// The pin that marks a drawing's geographic location in a view: drawn at the design point of the drawing's
// geographic data, sized to the view, nothing when the drawing has none. It remembers the one view it is
// shown in and leaves it when destroyed.
class KA_EXPORT KaDbGeoDataMarker : public KaGiDrawable
{
public:
  KA_DECLARE_MEMBERS(KaDbGeoDataMarker);

  // The draw flag the marker's geometry carries.
  static constexpr unsigned kMarkerDrawFlag = 0x200000;

  KaDbGeoDataMarker();
  ~KaDbGeoDataMarker() override;

  // Shows the marker in the view (with the model given), leaving the view it was shown in; the same view
  // again changes nothing.
  void setView(KaGsView* pView, KaGsModel* pModel);
  void clearView();
  KaGsView* getView() const;

  unsigned setAttributes(KaGiDrawableTraits* pTraits) const override;
  bool worldDraw(KaGiWorldDraw* pWd) const override;
  // The pin, or in plain views (regeneration type 2) a line and an arrow, red, scaled to the smaller side
  // of the view's part of the device. Without a view the device size is unknown: nothing is drawn.
  void viewportDraw(KaGiViewportDraw* pVd) const override;

private:
  KaSmartPtr<KaGsView> m_pView;
};

#endif
