/*
 * Records which properties of an externally referenced layer the host has changed, and answers
 * questions about them. The record is a chain in the layer's extended data: a 1001 item with the
 * application name, then a 1071 item with the mask. addXRefLayerOverride sets bits in it, the
 * remove methods clear them and the has methods read them. A layer with no mask is compared
 * property by property with its source layer instead, which works only once setXrefDatabaseQuery
 * has installed a query. A mask of 0 is therefore not the same as no mask.
 */
#include "KaXRefLayerPropertyOverride.h"

#include "KaDbDatabase.h"
#include "KaDbLayerTable.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbSymbolTableIterator.h"
#include "KaDbStub.h"
#include "KaDbSymbolTableRecordImpl.h"
#include "KaDbRegAppTable.h"
#include "KaDbRegAppTableRecord.h"
#include "KaError.h"
#include "KaResBuf.h"

#include <atomic>

namespace
{
const wchar_t* const kApp = L"AcXRefLayerPropertyOverride";
std::atomic<bool> s_recording{true};
// While this is null, sourceLayer finds nothing and layers without a mask show no overrides.
std::atomic<KaXRefLayerPropertyOverride::XrefDatabaseQuery> s_xrefDatabaseOf{nullptr};

// The 1071 item right after the application's name, or null.
KaResBufPtr maskOf(const KaDbObject* pLayer)
{
  KaResBufPtr pChain = pLayer->xData(kApp);
  KaResBufPtr pMask = pChain.isNull() ? KaResBufPtr() : pChain->next();
  return !pMask.isNull() && pMask->restype() == 1071 ? pMask : KaResBufPtr();
}

KaSmartPtr<KaDbLayerTableRecord> openLayer(const KaDbObjectId& id, KaDb::OpenMode mode)
{
  return KaDbLayerTableRecord::cast(id.openObject(mode).get());
}

// The layer of the referenced drawing that a dependent layer stands for; null when none is loaded. Only a
// layer the load forwards to the host's stands for one. Looked up by the name after the bar, a forwarded
// record would answer with the host's name; so the drawing's layer forwarding to this one is taken, and
// opened past its forwarding (as it forwards, it would be the host's layer itself).
KaSmartPtr<KaDbLayerTableRecord> sourceLayer(const KaDbLayerTableRecord* pLayer)
{
  // Copied once, so that the null test and the call use the same pointer even if another thread
  // installs a new one in between.
  const KaXRefLayerPropertyOverride::XrefDatabaseQuery query = s_xrefDatabaseOf;
  if (!pLayer->isDependent() || !query)
    return KaSmartPtr<KaDbLayerTableRecord>();
  KaDbDatabase* pXrefDb = query(KaDbSymbolTableRecordImpl::xRefBlockId(pLayer));
  if (!pXrefDb)
    return KaSmartPtr<KaDbLayerTableRecord>();
  KaSmartPtr<KaDbSymbolTable> pTable = KaDbSymbolTable::cast(pXrefDb->getLayerTableId().openObject().get());
  if (pTable.isNull())
    return KaSmartPtr<KaDbLayerTableRecord>();
  auto* pTarget = static_cast<KaDbStub*>(pLayer->objectId());
  KaDbStub* pStub = nullptr;
  for (KaSmartPtr<KaDbSymbolTableIterator> it = pTable->newIterator(); !it->done() && !pStub; it->step())
  {
    auto* p = static_cast<KaDbStub*>(it->getRecordId());
    if (p && p->isSet(kStubRedirected) && p->redirectionTarget() == pTarget)
      pStub = p;
  }
  if (!pStub)
    return KaSmartPtr<KaDbLayerTableRecord>();
  // With the flag down, the id opens the referenced drawing's own record. The flag must go up
  // again on both paths, or the stub would no longer lead to the host's layer.
  pStub->setFlags(kStubRedirected, false);
  KaSmartPtr<KaDbLayerTableRecord> pSource;
  try
  {
    pSource = openLayer(KaDbObjectId(pStub), KaDb::kForRead);
  }
  catch (...)
  {
    pStub->setFlags(kStubRedirected, true);
    throw;
  }
  pStub->setFlags(kStubRedirected, true);
  return pSource;
}

// Object ids belong to one database, so ByBlock, ByLayer and Continuous are matched by their role
// in each drawing. Any other pair of unequal ids counts as different; names are not compared.
bool linetypesDiffer(const KaDbLayerTableRecord* pHost, const KaDbLayerTableRecord* pSource)
{
  const KaDbObjectId host = pHost->linetypeObjectId(), source = pSource->linetypeObjectId();
  if (host == source)
    return false;
  KaDbDatabase* pHostDb = pHost->database();
  KaDbDatabase* pSourceDb = pSource->database();
  if ((host == pHostDb->getLinetypeByBlockId() && source == pSourceDb->getLinetypeByBlockId()) ||
      (host == pHostDb->getLinetypeByLayerId() && source == pSourceDb->getLinetypeByLayerId()))
    return false;
  if (source == pSourceDb->getLinetypeContinuousId())
    return host != pHostDb->getLinetypeContinuousId();
  return true;
}

bool differs(const KaDbLayerTableRecord* pHost, const KaDbLayerTableRecord* pSource, int type)
{
  using O = KaXRefLayerPropertyOverride;
  switch (type)
  {
  case O::kOn: return pHost->isOff() != pSource->isOff();
  case O::kFrozen: return pHost->isFrozen() != pSource->isFrozen();
  case O::kLocked: return pHost->isLocked() != pSource->isLocked();
  case O::kPlotable: return pHost->isPlottable() != pSource->isPlottable();
  case O::kColor: return !(pHost->color() == pSource->color());
  case O::kLinetype: return linetypesDiffer(pHost, pSource);
  case O::kLineweight: return pHost->lineWeight() != pSource->lineWeight();
  case O::kTransparency: return !(pHost->transparency() == pSource->transparency());
  case O::kPlotStyle: return pHost->plotStyleName() != pSource->plotStyleName();
  case O::kNewViewportFrozen: return pHost->VPDFLT() != pSource->VPDFLT();
  case O::kDescription: return pHost->description() != pSource->description();
  default: return false;
  }
}

// Every live layer of the drawing.
template <class Visit>
void forEachLayer(KaDbDatabase* pDb, Visit visit)
{
  KaSmartPtr<KaDbSymbolTable> pTable = KaDbSymbolTable::cast(pDb->getLayerTableId().safeOpenObject().get());
  for (KaSmartPtr<KaDbSymbolTableIterator> it = pTable->newIterator(); !it->done(); it->step())
    visit(it->getRecordId());
}

// Builds a new two-item chain instead of editing the stored one, so it serves a layer that had
// none as well. Frozen (bit 1) and colour (bit 4) together make a mask of 2 + 16 = 18.
void storeMask(KaDbObject* pLayer, KaInt32 mask)
{
  KaDbDatabase* pDb = pLayer->database();
  // Extended data may only use an application name that the drawing's table holds, so this comes
  // before setXData.
  kadbRegisterApplication(pDb, KaString(kApp));
  KaResBufPtr pChain = KaResBuf::newRb(1001, KaString(kApp));
  pChain->setNext(KaResBuf::newRb(1071, mask).get());
  pLayer->setXData(pChain.get());
}
} // namespace

void KaXRefLayerPropertyOverride::setXrefDatabaseQuery(XrefDatabaseQuery pQuery)
{
  s_xrefDatabaseOf = pQuery;
}

bool KaXRefLayerPropertyOverride::isXRefLayerPropertyOverrideRecordingEnabled()
{
  return s_recording;
}

void KaXRefLayerPropertyOverride::enableXRefLayerPropertyOverrideRecording()
{
  s_recording = true;
}

void KaXRefLayerPropertyOverride::disableXRefLayerPropertyOverrideRecording()
{
  s_recording = false;
}

void KaXRefLayerPropertyOverride::addXRefLayerOverride(const KaDbObjectId& layerId, int type)
{
  if (KaDbObjectPtr pLayer = layerId.safeOpenObject(KaDb::kForWrite); !pLayer.isNull())
    addXRefLayerOverride(pLayer.get(), type);
}

bool KaXRefLayerPropertyOverride::hasXRefLayerOverride(const KaDbObjectId& layerId, int type)
{
  KaSmartPtr<KaDbLayerTableRecord> pLayer = openLayer(layerId, KaDb::kForRead);
  if (pLayer.isNull())
    return false;
  // A recorded mask settles the question even when the layer's values differ from the source. Mask
  // 18 answers true for type 4 (18 & 16) and false for type 0 (18 & 1).
  if (KaResBufPtr pMask = maskOf(pLayer.get()); !pMask.isNull())
    return (pMask->getInt32() & (1 << type)) != 0;
  KaSmartPtr<KaDbLayerTableRecord> pSource = sourceLayer(pLayer.get());
  return !pSource.isNull() && differs(pLayer.get(), pSource.get(), type);
}

bool KaXRefLayerPropertyOverride::hasAnyXRefLayerOverrides(const KaDbObjectId& layerId)
{
  KaSmartPtr<KaDbLayerTableRecord> pLayer = openLayer(layerId, KaDb::kForRead);
  if (pLayer.isNull())
    return false;
  if (KaResBufPtr pMask = maskOf(pLayer.get()); !pMask.isNull())
    return pMask->getInt32() != 0;
  KaSmartPtr<KaDbLayerTableRecord> pSource = sourceLayer(pLayer.get());
  if (pSource.isNull())
    return false;
  // The bound is kTypeCount, so a new enumerator is tried here at once but needs its own case in
  // differs to be noticed.
  for (int type = kOn; type < kTypeCount; ++type)
    if (differs(pLayer.get(), pSource.get(), type))
      return true;
  return false;
}

bool KaXRefLayerPropertyOverride::hasAnyXRefLayerOverrides(KaDbDatabase* pDb)
{
  bool any = false;
  // Once any is true the short circuit skips the test of further layers, though the walk itself
  // goes on to the end.
  forEachLayer(pDb, [&](const KaDbObjectId& id) { any = any || hasAnyXRefLayerOverrides(id); });
  return any;
}

// Clears the bit only where a mask exists: 18 without type 4 becomes 2. Clearing the last bit
// leaves a mask of 0, so the layer is not compared with its source again. Without a mask nothing
// is stored, and hasXRefLayerOverride can still answer true by comparison.
void KaXRefLayerPropertyOverride::removeXRefLayerOverride(const KaDbObjectId& layerId, int type)
{
  KaDbObjectPtr pLayer = layerId.safeOpenObject(KaDb::kForWrite);
  if (KaResBufPtr pMask = maskOf(pLayer.get()); !pMask.isNull())
    storeMask(pLayer.get(), pMask->getInt32() & ~(1 << type));
}

void KaXRefLayerPropertyOverride::removeXRefLayerOverride(KaDbDatabase* pDb, int type)
{
  forEachLayer(pDb, [&](const KaDbObjectId& id) { removeXRefLayerOverride(id, type); });
}

void KaXRefLayerPropertyOverride::removeXRefLayerOverrides(const KaDbObjectId& layerId)
{
  KaDbObjectPtr pLayer = layerId.safeOpenObject(KaDb::kForWrite);
  // Stored even when the layer had no mask, since the recorded 0 is what keeps later tests from
  // comparing with the source layer.
  storeMask(pLayer.get(), 0);
}

void KaXRefLayerPropertyOverride::removeXRefLayerOverrides(KaDbDatabase* pDb)
{
  forEachLayer(pDb, [&](const KaDbObjectId& id) { removeXRefLayerOverrides(id); });
}

// The type becomes a shift count without a check, so it must be one of the enumerators.
void KaXRefLayerPropertyOverride::addXRefLayerOverride(KaDbObject* pLayer, int type)
{
  KaDbDatabase* pDb = pLayer->database();
  // Only adding heeds the recording switch; the remove methods write whatever its state.
  if (!s_recording || !pDb || pDb->isDatabaseLoading() || pDb->isDatabaseConverting())
    return;
  KaResBufPtr pChain = pLayer->xData(kApp);
  if (pChain.isNull())
  {
    kadbRegisterApplication(pDb, KaString(kApp));
    pChain = KaResBuf::newRb(1001, KaString(kApp));
  }
  KaResBufPtr pMask = pChain->next();
  // Bits accumulate: a mask of 2 with type 4 added becomes 18. From the first recorded bit on, the
  // mask alone answers for the other types too.
  if (!pMask.isNull() && pMask->restype() == 1071)
    pMask->setInt32(pMask->getInt32() | (1 << type));
  else
    pChain->setNext(KaResBuf::newRb(1071, static_cast<KaInt32>(1 << type)).get());
  pLayer->setXData(pChain.get());
}


void kadbRegisterApplication(KaDbDatabase* pDb, const KaString& name)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  // Opened for read and upgraded only when the name is missing, so a repeated call needs no write
  // access to the table.
  KaDbRegAppTablePtr pTable = KaDbRegAppTable::cast(pDb->getRegAppTableId().safeOpenObject(KaDb::kForRead).get());
  if (pTable.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"the application-id table"));
  if (pTable->has(name))
    return;
  pTable->upgradeOpen();
  KaSmartPtr<KaDbRegAppTableRecord> pApp = KaDbRegAppTableRecord::createObject();
  pApp->setName(name);
  pTable->add(pApp.get());
}
