#include "KaDbAbstractViewportDataForDbViewport.h"
#include "KaError.h"
#include "KaExtensionTarget.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbAbstractViewportDataForDbViewport, KaDbAbstractViewportData, KA_RX_NO_CONSTRUCTOR);

KaGsView* KaDbAbstractViewportDataForDbViewport::gsView(const KaRxObject* pViewport) const
{
  kaCheckExtensionTarget(pViewport, L"KaDbViewport");
  throw KaError(eNotImplementedYet, KaString(L"gsView waits for KaDbViewport and its graphics view"));
}
