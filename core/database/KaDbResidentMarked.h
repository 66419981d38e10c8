#ifndef KA_DB_RESIDENT_MARKED_H
#define KA_DB_RESIDENT_MARKED_H

#include "KaDbDatabase.h"
#include "KaDbObject.h"
#include "KaDbObjectImpl.h"
#include "KaDbStub.h"
#include "KaRxClass.h"

#include <type_traits>
#include <vector>

// What kaResidentObject finds in the stub (in memory, not redirected, not overruled), for an object whose
// class is among the marked (entries that are the class, or hold it as pClass), with its entry in pFound.
// The mark's class test comes first and spares the class-tree walk that finds an object among any stub
// contents (every marked class is an object class). Whether the stub's drawing is single-threaded is the
// caller's to ask.
template <class Marked>
[[gnu::always_inline]] inline KaDbObject* kadbResidentMarked(KaDbStub* pStub, const std::vector<Marked>& marked,
                                                             const Marked*& pFound)
{
  if (!pStub || pStub->isSet(kStubNotInMemoryMask | kStubRedirected))
    return nullptr;
  KaRxObject* pContent = pStub->getObject().get();
  if (!pContent)
    return nullptr;
  const KaRxClass* pClass = pContent->isA();
  // A dozen classes: a plain loop, without the set-up of the unrolled search.
  const Marked* pMark = nullptr;
  for (const Marked& entry : marked)
  {
    const KaRxClass* pMarked;
    if constexpr (std::is_pointer_v<Marked>)
      pMarked = entry;
    else
      pMarked = entry.pClass;
    if (pMarked == pClass)
    {
      pMark = &entry;
      break;
    }
  }
  if (!pMark)
    return nullptr;
  auto* pObject = static_cast<KaDbObject*>(pContent);
  if (KaDbObjectImpl::objectOverrule(pObject))
    return nullptr;
  pFound = pMark;
  return pObject;
}

#endif
