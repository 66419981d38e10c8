// Starts the core library as a host program does, reports what it registered and published, and ends it.
#include "KaError.h"
#include "KaRxInit.h"
#include "KaViVezaClassTable.h"
#include "KaViVezaModule.h"

#include <cstdio>

// Returns 0 only when every table row is registered, every looked-up name is present and the
// library reports itself ended; a KaError also gives 1.
int main()
{
  // Declared outside the try block, so it outlives both the start and the end of the library that
  // is handed its address.
  KaRxSystemServices services;
  try
  {
    kaInitializeViVeza(&services);
    std::size_t registered = 0;
    for (const KaViVezaClassTable::Row& row : KaViVezaClassTable::allRows())
      if (*KaViVezaClassTable::slot(row))
        ++registered;
    std::printf("core classes registered: %zu of %zu\n", registered, KaViVezaClassTable::allRows().size());
    const wchar_t* const published[] = {L"DaRodudo", L"KaRxEvent", L"KaApLongTransactionManager"};
    bool ok = registered == KaViVezaClassTable::allRows().size();
    for (const wchar_t* name : published)
    {
      const bool has = karxSysRegistry()->has(name);
      // The lookup is made before it is combined with ok, so a missing name does not stop the
      // later ones from being reported.
      ok = ok && has;
      std::printf("system registry %-28ls %s\n", name, has ? "present" : "MISSING");
    }
    const bool hasManager = karxServiceDictionary()->has(ANNOTATION_SCALE_REACTOR_MANAGER);
    ok = ok && hasManager;
    std::printf("service dictionary %-25ls %s\n", ANNOTATION_SCALE_REACTOR_MANAGER.c_str(),
                hasManager ? "present" : "MISSING");
    // The registry and dictionary are queried before this call, while the library is running; the
    // check after it needs the library ended.
    kaUninitializeViVeza();
    std::printf("core ended: %s\n", karxIsInitialized() ? "NO" : "yes");
    ok = ok && !karxIsInitialized();
    std::puts(ok ? "self-check passed" : "self-check FAILED");
    return ok ? 0 : 1;
  }
  catch (const KaError& e)
  {
    std::fprintf(stderr, "self-check failed: %s\n", e.what());
    return 1;
  }
}
