#include "KaXRefLayerPropertyOverride.h"

#include "KaDbDatabase.h"
#include "KaDbRegAppTable.h"
#include "KaDbRegAppTableRecord.h"
#include "KaError.h"
#include "KaResBuf.h"

#include <atomic>

namespace
{
const wchar_t* const kApp = L"AcXRefLayerPropertyOverride";
std::atomic<bool> s_recording{true};
} // namespace

void KaXRefLayerPropertyOverride::enableRecording(bool on)
{
  s_recording = on;
}

bool KaXRefLayerPropertyOverride::isRecording()
{
  return s_recording;
}

void KaXRefLayerPropertyOverride::addXRefLayerOverride(KaDbObject* pLayer, int kind)
{
  KaDbDatabase* pDb = pLayer->database();
  if (!s_recording || !pDb || pDb->isDatabaseLoading() || pDb->isDatabaseConverting())
    return;
  KaResBufPtr pChain = pLayer->xData(kApp);
  if (pChain.isNull())
  {
    kadbRegisterApplication(pDb, KaString(kApp));
    pChain = KaResBuf::newRb(1001, KaString(kApp));
  }
  KaResBufPtr pMask = pChain->next();
  if (!pMask.isNull() && pMask->restype() == 1071)
    pMask->setInt32(pMask->getInt32() | (1 << kind));
  else
    pChain->setNext(KaResBuf::newRb(1071, static_cast<KaInt32>(1 << kind)).get());
  pLayer->setXData(pChain.get());
}

bool KaXRefLayerPropertyOverride::hasXRefLayerOverride(const KaDbObject* pLayer, int kind)
{
  KaResBufPtr pChain = pLayer->xData(kApp);
  KaResBufPtr pMask = pChain.isNull() ? KaResBufPtr() : pChain->next();
  return !pMask.isNull() && pMask->restype() == 1071 && (pMask->getInt32() & (1 << kind)) != 0;
}

void kadbRegisterApplication(KaDbDatabase* pDb, const KaString& name)
{
  if (!pDb)
    throw KaError(eNoDatabase);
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
