/*
 * Makes state filers and registers their maker on the device class as a protocol extension. Each
 * filer takes its own copy of the declined sections, so declineSection affects only filers made
 * after it. A null stream gives a null filer.
 */
#include "KaGsRecordingFilerCreator.h"

#include "KaGsDevice.h"
#include "KaGsRecordingFiler.h"
#include "KaRxObjectImpl.h"

KaGsFilerPtr KaGsRecordingFilerCreator::createFiler(KaStreamBuf* pStream, int mode, KaRxObject* pDatabase)
{
  if (!pStream)
    return KaGsFilerPtr();
  return KaRxObjectImpl<KaGsRecordingFiler, KaGsFiler>::createObject(pStream, mode, pDatabase, m_declined);
}

KaGsRecordingFilerCreator* KaGsRecordingFilerCreator::install()
{
  KaSmartPtr<KaGsRecordingFilerCreator> pCreator = KaRxObjectImpl<KaGsRecordingFilerCreator>::createObject();
  KaGsDevice::desc()->addX(KaGsFilerCreatorPE::desc(), pCreator.get());
  return pCreator.get();
}

void KaGsRecordingFilerCreator::uninstall()
{
  KaGsDevice::desc()->delX(KaGsFilerCreatorPE::desc());
}
