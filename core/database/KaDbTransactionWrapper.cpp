#include "KaDbTransactionWrapper.h"

#include "KaDbDatabase.h"

KaDbTransactionWrapper::KaDbTransactionWrapper(KaDbDatabase* pDb)
{
  if (!pDb)
    return;
  pDb->startTransaction();
  m_pDb = pDb;
}

KaDbTransactionWrapper::~KaDbTransactionWrapper()
{
  if (m_pDb.isNull())
    return;
  try
  {
    m_pDb->abortTransaction();
  }
  catch (...)
  {
    // A destructor runs while another error may be unwinding: that error is the one to report.
  }
}

void KaDbTransactionWrapper::endTransaction()
{
  if (m_pDb.isNull())
    return;
  KaSmartPtr<KaDbDatabase> pDb = m_pDb;
  m_pDb.release();
  pDb->endTransaction();
}
