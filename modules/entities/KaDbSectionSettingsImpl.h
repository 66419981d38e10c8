#ifndef KA_DB_SECTION_SETTINGS_IMPL_H
#define KA_DB_SECTION_SETTINGS_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"
#include "KaResBuf.h"

#include <vector>

class KaDbSectionSettings;

// The record of a SECTIONSETTINGS, filed as KaDbClassDescription<KaDbSectionSettings> says.
class KaDbSectionSettingsImpl : public KaDbObjectImpl
{
public:
  static KaDbSectionSettingsImpl* getImpl(const KaDbSectionSettings* pObject);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler*, int) { return false; }

  std::vector<KaResBufPtr> m_data; // one buffer each, not chained
};

#endif
