/*
 * Pairs karxAlloc with karxFree for database objects, so both operators must change together.
 */
#include "KaDbDatabaseHelper.h"

#include "KaAlloc.h"

#include <new>

void* KaDbDatabaseHelper::operator new(std::size_t nBytes)
{
  for (;;)
  {
    if (void* p = karxAlloc(nBytes))
      return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler)
      throw std::bad_alloc();
    // A handler that returns gets the allocation tried again.
    handler();
  }
}

void KaDbDatabaseHelper::operator delete(void* p)
{
  karxFree(p);
}
