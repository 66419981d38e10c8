/*
 * Completes a read drawing by running the database's initialize, with the measurement it already
 * has, while the loading flag is up.
 */
#include "KaDbLoadCompletion.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"

void kaCompleteLoad(KaDbDatabase* pDb)
{
  const KaDbDatabaseFiling filing(pDb);
  const bool wasLoading = pDb->isDatabaseLoading();
  filing.setLoading(true);
  try
  {
    pDb->initialize(pDb->getMEASUREMENT());
  }
  catch (...)
  {
    filing.setLoading(wasLoading);
    throw;
  }
  filing.setLoading(wasLoading);
}
