#include "KaDbAbstractViewportDataForDbVpTabRec.h"
#include "KaError.h"
#include "KaExtensionTarget.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbAbstractViewportDataForDbVpTabRec, KaDbAbstractViewportDataForAbstractViewTabRec,
                           KA_RX_NO_CONSTRUCTOR);

KaGsView* KaDbAbstractViewportDataForDbVpTabRec::gsView(const KaRxObject* pViewport) const
{
  kaCheckExtensionTarget(pViewport, L"KaDbViewportTableRecord");
  throw KaError(eNotImplementedYet, KaString(L"gsView waits for KaDbViewportTableRecord and its graphics view"));
}
