#ifndef KA_UPGRADE_OPEN_NOT_CLOSE_H
#define KA_UPGRADE_OPEN_NOT_CLOSE_H

#include "KaDbObject.h"

// Write access for a scope: an object open for read is upgraded, and at the end announces its change
// and goes back to read; one already open for write is left as it was.
class KA_EXPORT KaUpgradeOpenNotClose
{
public:
  explicit KaUpgradeOpenNotClose(KaDbObject* pObject);
  ~KaUpgradeOpenNotClose();
  KaUpgradeOpenNotClose(const KaUpgradeOpenNotClose&) = delete;
  KaUpgradeOpenNotClose& operator=(const KaUpgradeOpenNotClose&) = delete;

private:
  KaDbObject* m_pObject;
  bool m_upgraded = false;
};

#endif
