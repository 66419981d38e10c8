#include "KaDbAbstractPlotDataForDbViewport.h"
#include "KaDbViewport.h"
#include "KaError.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbAbstractPlotDataForDbViewport, KaDbAbstractPlotData, KA_RX_NO_CONSTRUCTOR);

KaString KaDbAbstractPlotDataForDbViewport::plotStyleSheet(const KaRxObject* pObject) const
{
  const auto* p = dynamic_cast<const KaDbViewport*>(pObject);
  if (!p)
    throw KaError(eNotThatKindOfClass, KaString(L"not a viewport"));
  return p->plotStyleSheet();
}
