#ifndef KA_DB_APP_INFO_HISTORY_DATA_STRUCTURE_H
#define KA_DB_APP_INFO_HISTORY_DATA_STRUCTURE_H

#include "KaDbAppInfoDataStructure.h"

// The history block of application information: two leading GUIDs, then the layout of the current
// block.
class KA_EXPORT KaDbAppInfoHistoryDataStructure : public KaDbAppInfoDataStructure
{
public:
  KaDbAppInfoHistoryDataStructure();
  ~KaDbAppInfoHistoryDataStructure() override;

  KaDbAppInfoHistoryDataStructure& read(KaStreamBuf* pStream);

  const KaGUID& firstGuid() const { return m_firstGuid; }
  const KaGUID& secondGuid() const { return m_secondGuid; }

private:
  KaGUID m_firstGuid;
  KaGUID m_secondGuid;
};

#endif
