#ifndef KA_SYS_VAR_INFO_H
#define KA_SYS_VAR_INFO_H

#include "KaRxObject.h"
#include "KaSmartPtr.h"

class KaDbDatabase;
class KaResBuf;

// One entry of the system-variable dictionary: how a variable is read from and written to a database,
// and how its value turns between the stored form and the hand-written form. A null setter makes the
// variable read-only; a null mapType means the two forms are the same. Made through KaRxObjectImpl.
class KA_EXPORT KaSysVarInfo : public KaRxObject
{
public:
  // A new result buffer with the database's value in its stored form; null for a null database.
  using Getter = KaSmartPtr<KaResBuf> (*)(const KaDbDatabase* pDb);
  // Writes the value the buffer holds; nothing for a null database.
  using Setter = void (*)(KaDbDatabase* pDb, const KaResBuf* pValue);
  // Direction 1: hand-written form to stored form; any other: back.
  using MapType = void (*)(KaDbDatabase* pDb, KaResBuf* pValue, int direction);

  Getter getter = nullptr;
  Setter setter = nullptr;
  MapType mapType = nullptr;
};

#endif
