#ifndef KA_DB_CHANGES_FLUSHER_H
#define KA_DB_CHANGES_FLUSHER_H

#include "KaRootExport.h"

class KaDbDatabase;

// What the database asks of the announcer of changes made inside transactions (TransChangesFlusher):
// made through the factory the core module installs at start-up, owned by the database while it lives.
class KA_EXPORT KaDbChangesFlusher
{
public:
  using Factory = KaDbChangesFlusher* (*)(KaDbDatabase* pDb);
  static void setFactory(Factory factory);
  // A new flusher of the database, not yet initialised; the caller owns it.
  static KaDbChangesFlusher* create(KaDbDatabase* pDb);

  virtual ~KaDbChangesFlusher() = default;
  // Follows the database and takes over its resident objects, front to back.
  virtual void init() = 0;
  // False when nothing waits; otherwise announces every waiting object, oldest first.
  virtual bool flush() = 0;
};

#endif
