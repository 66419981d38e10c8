/*
 * Keeps the views, palette, background and size a device is given, and counts updates and models
 * instead of drawing. Adding a view or resizing makes the device invalid until the next update.
 * Views share the device's size rectangle, and the state saved through a filer is read back in the
 * same order.
 */
#include "KaGsRecordingDevice.h"
#include "KaGiContext.h"
#include "KaGsFiler.h"
#include "KaGsRecordingModel.h"
#include "KaGsRecordingView.h"
#include "KaRxObjectImpl.h"

#include <algorithm>

KaSmartPtr<KaGsRecordingDevice> KaGsRecordingDevice::createObject()
{
  return KaRxObjectImpl<KaGsRecordingDevice>::createObject();
}

KaGiContext* KaGsRecordingDevice::userGiContext() const
{
  return m_pContext.get();
}

void KaGsRecordingDevice::setUserGiContext(KaGiContext* pContext)
{
  m_pContext = KaSmartPtr<KaGiContext>(static_cast<const KaGiContext*>(pContext));
}

KaSmartPtr<KaGsView> KaGsRecordingDevice::createView(const KaGsClientViewInfo* pInfo,
                                                     bool /*enableLayerVisibilityPerView*/)
{
  // The view gets the shared size pointer, so later resizes reach it. It is not shown until
  // addView or insertView puts it in the list.
  return KaRxObjectImpl<KaGsRecordingView, KaGsView>::createObject(pInfo ? *pInfo : KaGsClientViewInfo(), m_pSize);
}

void KaGsRecordingDevice::addView(KaGsView* pView)
{
  insertView(numViews(), pView);
}

void KaGsRecordingDevice::insertView(int index, KaGsView* pView)
{
  if (!pView)
    return;
  // Out-of-range positions go to the nearest end: -3 inserts first, 99 last.
  index = std::clamp(index, 0, numViews());
  m_views.insert(m_views.begin() + index, KaSmartPtr<KaGsView>(pView));
  m_valid = false;
}

bool KaGsRecordingDevice::eraseView(KaGsView* pView)
{
  // Compares by identity and removes the first match; a view added twice keeps its other entry.
  auto it = std::find_if(m_views.begin(), m_views.end(), [pView](const KaSmartPtr<KaGsView>& p) { return p.get() == pView; });
  if (it == m_views.end())
    return false;
  m_views.erase(it);
  return true;
}

bool KaGsRecordingDevice::eraseView(int index)
{
  if (index < 0 || index >= numViews())
    return false;
  m_views.erase(m_views.begin() + index);
  return true;
}

KaGsView* KaGsRecordingDevice::viewAt(int index) const
{
  return index >= 0 && index < numViews() ? m_views[index].get() : nullptr;
}

void KaGsRecordingDevice::setLogicalPalette(const std::uint32_t* pColors, int count)
{
  // A negative count is taken as 0 and empties the palette.
  m_palette.assign(pColors, pColors + std::max(count, 0));
}

const std::uint32_t* KaGsRecordingDevice::getLogicalPalette(int& count) const
{
  count = int(m_palette.size());
  // Points into the device's own storage, so it holds only until the palette is next set.
  return m_palette.data();
}

void KaGsRecordingDevice::update()
{
  ++m_updates;
  m_valid = true;
}

// Writes through the shared pointer rather than replacing it, as the views hold the same
// rectangle.
void KaGsRecordingDevice::onSize(const KaGsDCRect& rect)
{
  *m_pSize = rect;
  m_sizes.push_back(rect);
  m_valid = false;
}

KaGsModelPtr KaGsRecordingDevice::createModel()
{
  if (!m_makesModels)
    return nullptr;
  ++m_modelsMade;
  // The model carries the device kind of this moment; isModelCompatible compares it with the kind
  // then in force.
  return std::make_shared<KaGsRecordingModel>(m_deviceKind);
}

bool KaGsRecordingDevice::isModelCompatible(const KaGsModel* pModel) const
{
  // A null model or one of another class fails the cast and is not compatible.
  const auto* pRecording = dynamic_cast<const KaGsRecordingModel*>(pModel);
  return pRecording && pRecording->deviceKind() == m_deviceKind;
}

bool KaGsRecordingDevice::saveDeviceState(KaGsFiler* pFiler) const
{
  // No filer, or one that declines the section, counts as success with nothing written.
  if (!pFiler)
    return true;
  if (!pFiler->wantsSection(kStateSection))
    return true;
  pFiler->wrSectionBegin(kStateSection);
  pFiler->wrUInt32(m_background);
  pFiler->wrUInt32(std::uint32_t(m_views.size()));
  pFiler->wrSectionEnd();
  return true;
}

bool KaGsRecordingDevice::loadDeviceState(KaGsFiler* pFiler)
{
  if (!pFiler)
    return false;
  // The caller may already have opened the section; then rdSectionBegin is not called, as it would
  // move on to the next one.
  std::uint32_t section = pFiler->currentSection();
  if (section != kStateSection && !pFiler->rdSectionBegin(section))
    return true; // nothing of the device was kept
  if (section != kStateSection)
  {
    pFiler->skipSection();
    return true;
  }
  // Both values go into locals first, so a failed read leaves the background unchanged. The view
  // count is read but not applied; rdSectionEnd succeeds only when the whole section was consumed.
  std::uint32_t background = 0, views = 0;
  if (!pFiler->rdUInt32(background) || !pFiler->rdUInt32(views) || !pFiler->rdSectionEnd())
    return false;
  m_background = background;
  return true;
}
