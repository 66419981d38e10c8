/*
 * Keeps one block of bytes with a changed flag. Both setters end in the same place and raise the
 * flag, while loading with the drawing clears it.
 */
#include "KaTraceStorage.h"

#include "KaError.h"
#include "KaRxInit.h"
#include "KaRxObjectImpl.h"
#include "KaRxSystemServices.h"
#include "KaStreamBuf.h"
#include "KaViVezaClassTable.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaTraceStorage, KaRxObject, {
  KaSmartPtr<KaTraceStorage> p = KaRxObjectImpl<KaTraceStorage>::createObject();
  return KaRxObjectPtr(p.get());
});

void KaTraceStorage::setTraceStorageData(const KaBinaryData& data)
{
  m_data = data;
  m_modified = true;
}

void KaTraceStorage::setTraceStorageData(const KaString& path)
{
  // Filled apart from the member, so a throw while opening or reading leaves the old bytes and
  // flag untouched.
  KaBinaryData data;
  if (!path.isEmpty())
  {
    KaRxSystemServices* pSystem = karxSystemServices();
    KaSmartPtr<KaStreamBuf> pStream =
        pSystem ? pSystem->createFile(path, Zev::kFileRead, Zev::kShareDenyNo, Zev::kOpenExisting)
                : KaSmartPtr<KaStreamBuf>();
    if (pStream.isNull())
      throw KaError(eCantOpenFile, path);
    const KaUInt64 length = pStream->length();
    // Tested before the cast to 32 bits, which would turn a length of 4294967296 into 0.
    if (length > 0xFFFFFFFFu)
      throw KaError(eOutOfMemory, path);
    data.resize(static_cast<KaUInt32>(length));
    if (length)
      pStream->getBytes(data.begin(), static_cast<KaUInt32>(length));
  }
  setTraceStorageData(data);
}

void KaTraceStorage::onDrawingLoading(const KaBinaryData& data)
{
  m_data = data;
  m_modified = false;
}
