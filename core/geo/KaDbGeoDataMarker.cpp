/*
 * Draws the location pin in one remembered view, scaled by that view's device size. setView
 * registers the marker with the view and clearView takes it out again; viewportDraw reads the size
 * from the remembered view, not from its argument. The geographic data is found and opened anew at
 * each draw, so nothing about the position is cached here.
 */
#include "KaDbGeoDataMarker.h"
#include "KaCmEntityColor.h"
#include "KaDbDatabase.h"
#include "KaDbGeoData.h"
#include "KaDbGeoDataMarkerMeshGen.h"
#include "KaGiViewportDraw.h"
#include "KaGsDCRectDouble.h"
#include "KaGsView.h"
#include "KaRxObjectImpl.h"

#include <algorithm>
#include <cmath>

KA_RX_DEFINE_TABLE_MEMBERS(KaDbGeoDataMarker, KaGiDrawable,
                           return KaRxObjectPtr(KaRxObjectImpl<KaDbGeoDataMarker>::createObject().get()););

namespace
{
// Puts the draw flags back as they were when the drawing ends.
class DrawFlagsRestorer
{
public:
  DrawFlagsRestorer(KaGiSubEntityTraits& traits, unsigned add) : m_traits(traits), m_old(traits.drawFlags())
  {
    // Flags are written, and later restored, only when add brings in a bit not yet set.
    m_changed = (m_old | add) != m_old;
    if (m_changed)
      m_traits.setDrawFlags(m_old | add);
  }
  ~DrawFlagsRestorer()
  {
    if (m_changed)
      m_traits.setDrawFlags(m_old);
  }
  DrawFlagsRestorer(const DrawFlagsRestorer&) = delete;
  DrawFlagsRestorer& operator=(const DrawFlagsRestorer&) = delete;

private:
  KaGiSubEntityTraits& m_traits;
  unsigned m_old;
  bool m_changed = false;
};
} // namespace

KaDbGeoDataMarker::KaDbGeoDataMarker() = default;

KaDbGeoDataMarker::~KaDbGeoDataMarker()
{
  clearView();
}

void KaDbGeoDataMarker::setView(KaGsView* pView, KaGsModel* pModel)
{
  // This also covers null while no view is held; for the same view a different model is ignored.
  if (pView == m_pView.get())
    return;
  clearView();
  m_pView = pView;
  if (pView)
    pView->add(this, pModel);
}

void KaDbGeoDataMarker::clearView()
{
  if (m_pView.isNull())
    return;
  // Forgotten first: the view's erase may release the last reference to this marker.
  KaSmartPtr<KaGsView> pView = m_pView;
  // The local pointer keeps the view alive for the erase below once the member is empty.
  m_pView = KaSmartPtr<KaGsView>();
  pView->erase(this);
}

KaGsView* KaDbGeoDataMarker::getView() const
{
  return m_pView.get();
}

unsigned KaDbGeoDataMarker::setAttributes(KaGiDrawableTraits*) const
{
  return kDrawableNone;
}

bool KaDbGeoDataMarker::worldDraw(KaGiWorldDraw*) const
{
  return false;
}

void KaDbGeoDataMarker::viewportDraw(KaGiViewportDraw* pVd) const
{
  if (!pVd || m_pView.isNull())
    return;
  KaDbObjectId id;
  // Leaving here comes before the flags and the transform are touched, so nothing has to be
  // undone.
  if (kadbGetGeoDataObjId(KaDbDatabase::cast(pVd->context()), id) != eOk)
    return;
  KaDbGeoDataPtr pGeo = KaDbGeoData::cast(id.openObject(KaDb::kForRead).get());
  if (pGeo.isNull())
    return;
  DrawFlagsRestorer flags(pVd->subEntityTraits(), kMarkerDrawFlag);
  KaGsDCRectDouble device;
  m_pView->getViewport(device);
  const double size = std::min(std::fabs(device.m_max.x - device.m_min.x), std::fabs(device.m_max.y - device.m_min.y));
  KaGiGeometry& geometry = pVd->geometry();
  // The scaling acts first, about the origin where the pin's tip lies, so the tip lands on the
  // design point at every size. A smaller side of 787.5 gives scale 1 and a pin 63 high; 1575
  // gives 2 and 126.
  geometry.pushModelTransform(KaGeMatrix3d::translation(pGeo->designPoint() - KaGePoint3d::kOrigin) *
                              KaGeMatrix3d::scaling(size / 31.5 / 25.0));
  KaGiSubEntityTraits& traits = pVd->subEntityTraits();
  traits.setTrueColor(KaCmEntityColor(255, 0, 0));
  using Mesh = KaDbGeoDataMarkerMeshGen;
  if (pVd->regenType() == KaGiWorldDraw::kStandardDisplay)
  {
    // The line starts at the arrow's tip and runs to five times the arrow's height, 5 × 18.9 =
    // 94.5.
    const KaGePoint3d line[2] = {KaGePoint3d(0, 0, 0), KaGePoint3d(0, 0, 94.5)};
    geometry.polyline(2, line);
    geometry.mesh(Mesh::kArrowRows, Mesh::kArrowColumns, Mesh::meshArrow());
  }
  else
  {
    // The head takes the red set above, so it must be drawn before the colour turns grey for the
    // tube and cone.
    geometry.mesh(Mesh::kCylinderRows, Mesh::kCylinderColumns, Mesh::meshCylinder());
    traits.setTrueColor(KaCmEntityColor(200, 200, 200));
    geometry.mesh(Mesh::kTubeRows, Mesh::kTubeColumns, Mesh::meshTube());
    geometry.mesh(Mesh::kConeRows, Mesh::kConeColumns, Mesh::meshCone());
  }
  geometry.popModelTransform();
}
