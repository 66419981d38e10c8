#include "KaDbAbstractViewportDataForDbViewTabRec.h"
#include "KaError.h"
#include "KaExtensionTarget.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbAbstractViewportDataForDbViewTabRec, KaDbAbstractViewportDataForAbstractViewTabRec,
                           KA_RX_NO_CONSTRUCTOR);

KaGsView* KaDbAbstractViewportDataForDbViewTabRec::gsView(const KaRxObject* pViewport) const
{
  kaExtensionWaitsFor(pViewport, L"KaDbViewTableRecord", L"gsView");
}
