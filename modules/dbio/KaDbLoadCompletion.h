#ifndef KA_DB_LOAD_COMPLETION_H
#define KA_DB_LOAD_COMPLETION_H

class KaDbDatabase;

// What every drawing has and a file just read did not bring, made as part of the load (validation off);
// the loading state is put back whatever happens.
void kaCompleteLoad(KaDbDatabase* pDb);

#endif
