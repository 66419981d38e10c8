#ifndef KA_FILE_DEPENDENCY_INFO_H
#define KA_FILE_DEPENDENCY_INFO_H

#include "KaRefCounter.h"
#include "KaRxMembers.h"
#include "KaRxObject.h"
#include "KaString.h"

// One outside file a drawing depends on: the name an object gave, where it was found, and what the last
// check of the file saw. Counted by the objects that name it.
class KA_EXPORT KaFileDependencyInfo : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaFileDependencyInfo);

  KaFileDependencyInfo() = default;
  KaFileDependencyInfo(const KaFileDependencyInfo&) = delete;
  KaFileDependencyInfo& operator=(const KaFileDependencyInfo&) = delete;

  // All twelve fields, index and reference count included.
  void copyFrom(const KaRxObject* pSource) override;

  KaString m_fileName;
  KaString m_foundFileName;
  KaString m_foundFolder;
  KaString m_fingerprintGuid;
  KaString m_versionGuid;
  KaString m_feature;
  bool m_modified = false;
  bool m_affectsGraphics = false;
  KaUInt32 m_index = 0;
  KaInt32 m_timeStamp = 0;
  KaInt32 m_fileSize = 0;
  KaRefCounter m_referenceCount{0};
};

using KaFileDependencyInfoPtr = KaSmartPtr<KaFileDependencyInfo>;

#endif
