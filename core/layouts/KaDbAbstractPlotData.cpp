/*
 * Copies plot data between two objects that may be of different kinds: the source is read through
 * its own extension, found with queryX, and the destination is written through this one.
 */
#include "KaDbAbstractPlotData.h"
#include "KaError.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbAbstractPlotData, KaRxObject, KA_RX_NO_CONSTRUCTOR);

void KaDbAbstractPlotData::setProps(KaRxObject* pDestination, const KaRxObject* pSource) const
{
  if (!pSource)
    throw KaError(eNullObjectPointer);
  // queryX hands over a reference, which the smart pointer takes without adding another.
  KaSmartPtr<KaDbAbstractPlotData> pFrom(pSource->queryX(KaDbAbstractPlotData::desc()), kKaRxObjAttach);
  if (pFrom.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"the source has no plot data"));
  // One kind of scale is copied, the one the source has in use.
  if (pFrom->useStandardScale(pSource))
    setStandardScale(pDestination, pFrom->standardScale(pSource));
  else
    setCustomScale(pDestination, pFrom->customScale(pSource));
  setStyleSheet(pDestination, pFrom->styleSheet(pSource));
  const KaDbObjectId styleId = pFrom->shadePlotId(pSource);
  setShadePlot(pDestination, pFrom->shadePlot(pSource), styleId);
  setPlotHiddenLines(pDestination, pFrom->plotHiddenLines(pSource));
  setPlotTransparency(pDestination, pFrom->plotTransparency(pSource));
  setPlotLineweights(pDestination, pFrom->plotLineweights(pSource));
}
