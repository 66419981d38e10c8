#ifndef KA_DB_DATABASE_HELPER_H
#define KA_DB_DATABASE_HELPER_H

#include "KaDbDatabase.h"

#include <cstddef>

// The concrete class every database object is an instance of; its memory comes from the allocation library.
class KA_EXPORT KaDbDatabaseHelper : public KaDbDatabase
{
public:
  KaDbDatabaseHelper() = default;
  ~KaDbDatabaseHelper() override = default;

  static void* operator new(std::size_t nBytes);
  static void operator delete(void* p);
};

#endif
