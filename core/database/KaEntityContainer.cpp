/*
 * Supplies the defaults of an entity list, with the position and last-entity searches built on the
 * derived class's entNext. The other defaults report that placing, piecewise listing and partial
 * undo are not supported.
 */
#include "KaEntityContainer.h"
#include "KaDbDwgFiler.h"

KaEntityContainer::~KaEntityContainer() = default;

int KaEntityContainer::getEntityPosition(const KaDbObjectId& id) const
{
  auto* pSelf = const_cast<KaEntityContainer*>(this);
  int count = 0;
  // The count starts at 0, so the third live entity gives 2; a null id matches nothing and gives
  // -1.
  for (KaDbObjectId at = pSelf->entNext(KaDbObjectId()); !at.isNull(); at = pSelf->entNext(at), ++count)
    if (at == id)
      return count;
  return -1;
}

KaDbObjectId KaEntityContainer::entLast()
{
  KaDbObjectId last;
  for (KaDbObjectId at = entNext(KaDbObjectId()); !at.isNull(); at = entNext(at))
    last = at;
  return last;
}

void KaEntityContainer::insertEntityAt(int, const KaDbObjectId&) {}

std::ptrdiff_t KaEntityContainer::ownedPlaces() const
{
  return -1;
}

std::size_t KaEntityContainer::ownedIdsPiece(KaDbObjectIdArray&, std::size_t from, std::size_t) const
{
  return from;
}

KaResult KaEntityContainer::writePartialUndo(KaDbDwgFiler*) const
{
  return eNotApplicable;
}

void KaEntityContainer::readPartialUndo(KaDbDwgFiler* pFiler)
{
  // What a writer that could not say wrote in its place: a count of ids, passed over.
  const KaInt32 count = pFiler->rdInt32();
  // Each id is read only to move the filer past it.
  for (KaInt32 i = 0; i < count; ++i)
    static_cast<void>(pFiler->rdHardOwnershipId());
}
