#ifndef KA_SAVE_PE_WRITE_ENABLER_H
#define KA_SAVE_PE_WRITE_ENABLER_H

#include "KaDbObject.h"

// Makes an object open for read writable for the life of the guard; one already writable is left alone.
class KA_EXPORT SavePeWriteEnabler
{
public:
  explicit SavePeWriteEnabler(KaRxObject* pObject);
  ~SavePeWriteEnabler();
  SavePeWriteEnabler(const SavePeWriteEnabler&) = delete;
  SavePeWriteEnabler& operator=(const SavePeWriteEnabler&) = delete;

private:
  KaDbObjectPtr m_pUpgraded;
};

#endif
