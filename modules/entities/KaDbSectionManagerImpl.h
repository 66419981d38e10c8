/*
 * Holds what a section manager stores: an update flag and an ordered list of soft pointers, which
 * refer to the sections without owning them.
 */
#ifndef KA_DB_SECTION_MANAGER_IMPL_H
#define KA_DB_SECTION_MANAGER_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"

#include <vector>

class KaDbSectionManager;

// The record of a SECTIONMANAGER, filed as KaDbClassDescription<KaDbSectionManager> says.
class KaDbSectionManagerImpl : public KaDbObjectImpl
{
public:
  static KaDbSectionManagerImpl* getImpl(const KaDbSectionManager* pObject);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  // Kept as the 16-bit number that is filed; zero means no full update.
  KaInt16 m_fullUpdate = 0;
  std::vector<KaDbSoftPointerId> m_sections;
};

#endif
