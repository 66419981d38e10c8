#include "KaDbEntityImpl.h"

void KaDbEntityImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbObjectImpl::audit(pAudit);
}
