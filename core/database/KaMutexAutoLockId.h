#ifndef KA_MUTEX_AUTO_LOCK_ID_H
#define KA_MUTEX_AUTO_LOCK_ID_H

#include "KaMutex.h"
#include "KaNonCopyable.h"
#include "KaRootExport.h"

class KaDbDatabase;
class KaDbStub;
class KaMutexPool;

// Scoped lock of one object's mutex from its database's pool; taken only while several threads read
// the database (mode 2) and the stub does not opt out.
class KA_EXPORT KaMutexAutoLockId : KaNonCopyable
{
public:
  KaMutexAutoLockId(KaDbStub* pStub, KaDbDatabase* pDb);
  ~KaMutexAutoLockId();

private:
  KaDbStub* m_pStub = nullptr;
  KaMutex* m_pMutex = nullptr;
  KaMutexPool* m_pPool = nullptr;
};

#endif
