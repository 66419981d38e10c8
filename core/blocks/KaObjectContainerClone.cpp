// Copies of an entity list for a copied owner.
#include "KaObjectContainer.h"

#include "KaDbObject.h"
#include "KaDbObjectImpl.h"
#include "KaDbObjectNames.h"

void KaObjectContainer::copyContentFrom(const KaObjectContainer& source)
{
  // Clone first: a source that cannot be copied leaves this list as it was.
  std::vector<KaDbObjectPtr> copies;
  copies.reserve(source.slotCount());
  for (const Slot& slot : source.slots())
  {
    KaDbObjectPtr pEntity = slot.object();
    if (pEntity.isNull())
    {
      if (slot.id().isNull() || slot.id().isErased())
        continue;
      pEntity = slot.id().openObject(KaDb::kForRead);
      if (pEntity.isNull())
        continue;
    }
    KaDbObjectPtr pCopy = KaDbObject::cast(pEntity->clone().get());
    if (pCopy.isNull())
      throw KaError(eNotApplicable, kaDbGetObjectName(pEntity.get()) + L" cannot be copied");
    copies.push_back(pCopy);
  }
  if (m_pList)
    m_pList->slots.clear();
  m_resident = false;
  dropCopiedSequenceEnd();
  for (const KaDbObjectPtr& pCopy : copies)
    list().slots.push_back(appendEntity(pCopy.get()));
}
