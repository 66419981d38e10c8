#ifndef KA_ENTITY_CONTAINER_H
#define KA_ENTITY_CONTAINER_H

#include "KaDbObjectId.h"

// The list of entities a block table record or a complex entity owns.
class KA_EXPORT KaEntityContainer
{
public:
  virtual ~KaEntityContainer();

  // The first entity that is not erased for a null id, else the next one after id that is not erased;
  // null at the end and for an id that is not in the list.
  virtual KaDbObjectId entNext(const KaDbObjectId& id) = 0;
  // The same over every listed entity, erased ones included.
  virtual KaDbObjectId entNextWithErased(const KaDbObjectId& id) = 0;
  // The id's place among the entities that are not erased; -1 when it is not listed.
  virtual int getEntityPosition(const KaDbObjectId& id) const;
  // Puts the id at that place (counted as above); past the end it is appended. A list that cannot take
  // an entity at a place keeps its order.
  virtual void insertEntityAt(int position, const KaDbObjectId& id);
};

#endif
