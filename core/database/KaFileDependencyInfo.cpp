/*
 * Registers the dependency record as a class that can be created at run time and copies one
 * record's fields into another.
 */
#include "KaFileDependencyInfo.h"

#include "KaRxObjectImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaFileDependencyInfo, KaRxObject, {
  KaSmartPtr<KaFileDependencyInfo> p = KaRxObjectImpl<KaFileDependencyInfo>::createObject();
  return KaRxObjectPtr(p.get());
});

void KaFileDependencyInfo::copyFrom(const KaRxObject* pSource)
{
  KaFileDependencyInfoPtr pFrom = cast(pSource);
  // A source of another class is refused here, before any field has changed.
  if (pFrom.isNull())
    throw KaError(eNotThatKindOfClass);
  m_fileName = pFrom->m_fileName;
  m_foundFileName = pFrom->m_foundFileName;
  m_foundFolder = pFrom->m_foundFolder;
  m_fingerprintGuid = pFrom->m_fingerprintGuid;
  m_versionGuid = pFrom->m_versionGuid;
  m_feature = pFrom->m_feature;
  m_modified = pFrom->m_modified;
  m_affectsGraphics = pFrom->m_affectsGraphics;
  m_index = pFrom->m_index;
  m_timeStamp = pFrom->m_timeStamp;
  m_fileSize = pFrom->m_fileSize;
  // The cast copies the count as a plain number; the two counters stay independent afterwards.
  m_referenceCount = static_cast<int>(pFrom->m_referenceCount);
}
