#ifndef KA_ENTITY_CONTAINER_H
#define KA_ENTITY_CONTAINER_H

#include "KaArray.h"
#include "KaClrMemAllocator.h"
#include "KaDbObjectId.h"

#include <cstddef>

class KaDbDwgFiler;

using KaDbObjectIdArray = KaArray<KaDbObjectId, KaClrMemAllocator<KaDbObjectId>>;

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
  // The entity a walk by entNext from the first ends on; null when none is listed or all are erased.
  virtual KaDbObjectId entLast();
  // The id's place among the entities that are not erased; -1 when it is not listed.
  virtual int getEntityPosition(const KaDbObjectId& id) const;
  // Puts the id at that place (counted as above); past the end it is appended. A list that cannot take
  // an entity at a place keeps its order.
  virtual void insertEntityAt(int position, const KaDbObjectId& id);
  // For an owner whose owned ids end with its live entities (a block), what its ownedIds gives, a piece at a
  // time: from place 0 its ids before the entities too, then the live entities of at most `most` places from
  // `from`; the place after the piece. ownedPlaces() is the count of places, -1 for owners that give their
  // owned ids whole.
  virtual std::ptrdiff_t ownedPlaces() const;
  virtual std::size_t ownedIdsPiece(KaDbObjectIdArray& owned, std::size_t from, std::size_t most) const;
  // The list as an undo record keeps it, every slot (erased ones too), so that an undo of a hand-over
  // gives the owner back the list it had; 4 (nothing written) for a list that cannot say, whose writer then
  // writes an empty count, which the default reading passes over.
  virtual KaResult writePartialUndo(KaDbDwgFiler* pFiler) const;
  virtual void readPartialUndo(KaDbDwgFiler* pFiler);
};

#endif
