#ifndef KA_DB_OBJECT_BEING_READ_H
#define KA_DB_OBJECT_BEING_READ_H

#include "KaRootExport.h"

class KaDbObject;

// The object whose fields this thread is reading from a DXF file, for the value types read with it (a
// colour repaired on the way names its object). Scopes nest: an object read inside another's reading
// is named while it lasts, its owner again afterwards.
class KA_EXPORT KaDbObjectBeingRead
{
public:
  explicit KaDbObjectBeingRead(KaDbObject* pObject);
  ~KaDbObjectBeingRead();
  KaDbObjectBeingRead(const KaDbObjectBeingRead&) = delete;
  KaDbObjectBeingRead& operator=(const KaDbObjectBeingRead&) = delete;

  // Null outside any reading.
  static KaDbObject* current();

private:
  KaDbObject* m_pPrevious;
};

#endif
