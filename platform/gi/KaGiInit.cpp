/*
 * Defines the class descriptor pointers of the graphics interface classes and registers those
 * classes as one list. The table holds the address of each pointer together with the class name
 * and the name of its base. A use count shared by the three functions makes the first initialize
 * register the list and the matching last uninitialize remove it, so the calls must be paired.
 */
#include "KaGiInit.h"
#include "KaGiContext.h"
#include "KaGiContextualColors.h"
#include "KaGiDefaultContext.h"
#include "KaGiDisplayStyle.h"
#include "KaGiDrawable.h"
#include "KaGiEdgeStyle.h"
#include "KaGiFaceStyle.h"
#include "KaGiRasterImage.h"
#include "KaGiRasterImageLoaderPE.h"
#include "KaGiToneOperatorParameters.h"
#include "KaGiVisualStyle.h"
#include "KaGsDevice.h"
#include "KaGsFilerCreatorPE.h"
#include "KaGsView.h"

KaRxClass* KaGiDrawable::g_pDesc = nullptr;
KaRxClass* KaGiContext::g_pDesc = nullptr;
KaRxClass* KaGiDefaultContext::g_pDesc = nullptr;
KaRxClass* KaGiFaceStyle::g_pDesc = nullptr;
KaRxClass* KaGiEdgeStyle::g_pDesc = nullptr;
KaRxClass* KaGiDisplayStyle::g_pDesc = nullptr;
KaRxClass* KaGiVisualStyle::g_pDesc = nullptr;
KaRxClass* KaGsDevice::g_pDesc = nullptr;
KaRxClass* KaGsView::g_pDesc = nullptr;
KaRxClass* KaGsFiler::g_pDesc = nullptr;
KaRxClass* KaGiContextualColors::g_pDesc = nullptr;
KaRxClass* KaGsFilerCreatorPE::g_pDesc = nullptr;
KaRxClass* KaGiRasterImageLoaderPE::g_pDesc = nullptr;
KaRxClass* KaGiRasterImage::g_pDesc = nullptr;
KaRxClass* KaGiToneOperatorParameters::g_pDesc = nullptr;
KaRxClass* KaGiPhotographicExposureParameters::g_pDesc = nullptr;

namespace
{
int s_initCount = 0;

// The graphics-system device interface is registered here too: nothing starts that library on its own.
const KaRxClassSpec kClasses[] = {
    {&KaGiDrawable::g_pDesc, L"KaGiDrawable", L"KaRxObject"},
    {&KaGiContext::g_pDesc, L"KaGiContext", L"KaRxObject"},
    {&KaGiDefaultContext::g_pDesc, L"KaGiDefaultContext", L"KaGiContext"},
    {&KaGiFaceStyle::g_pDesc, L"KaGiFaceStyle", L"KaRxObject"},
    {&KaGiEdgeStyle::g_pDesc, L"KaGiEdgeStyle", L"KaRxObject"},
    {&KaGiDisplayStyle::g_pDesc, L"KaGiDisplayStyle", L"KaRxObject"},
    {&KaGiVisualStyle::g_pDesc, L"KaGiVisualStyle", L"KaRxObject"},
    {&KaGsDevice::g_pDesc, L"KaGsDevice", L"KaRxObject"},
    {&KaGsView::g_pDesc, L"KaGsView", L"KaRxObject"},
    {&KaGsFiler::g_pDesc, L"KaGsFiler", L"KaRxObject"},
    {&KaGiContextualColors::g_pDesc, L"KaGiContextualColors", L"KaRxObject"},
    {&KaGsFilerCreatorPE::g_pDesc, L"KaGsFilerCreatorPE", L"KaRxObject"},
    {&KaGiRasterImageLoaderPE::g_pDesc, L"KaGiRasterImageLoaderPE", L"KaRxObject"},
    {&KaGiRasterImage::g_pDesc, L"KaGiRasterImage", L"KaRxObject"},
    // Exposure settings of views.
    {&KaGiToneOperatorParameters::g_pDesc, L"KaGiToneOperatorParameters", L"KaRxObject"},
    {&KaGiPhotographicExposureParameters::g_pDesc, L"KaGiPhotographicExposureParameters", L"KaGiToneOperatorParameters"},
};
} // namespace

void kagiInitialize()
{
  // The count rises before registration runs, so kagiIsInitialized already answers true while the
  // list is being registered.
  if (s_initCount++ == 0)
    karxRegisterClassList(kClasses);
}

void kagiUninitialize()
{
  // Testing the count first keeps a surplus call from taking it below 0, where the next initialize
  // would not see 0 and would skip registration. After two initializes, the first call here goes
  // from 2 to 1 and keeps the classes; the second reaches 0 and unregisters them.
  if (s_initCount > 0 && --s_initCount == 0)
    karxUnregisterClassList(kClasses);
}

bool kagiIsInitialized()
{
  return s_initCount > 0;
}
