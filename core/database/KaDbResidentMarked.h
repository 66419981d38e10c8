#ifndef KA_DB_RESIDENT_MARKED_H
#define KA_DB_RESIDENT_MARKED_H

#include "KaDbDatabase.h"
#include "KaDbObject.h"
#include "KaDbObjectImpl.h"
#include "KaDbStub.h"
#include "KaRxClass.h"

// What kaResidentObject finds in the stub (in memory, not redirected, not overruled), for an object whose
// class has a mark: find gives the class's mark or null, and the mark goes to pFound. The mark's class test
// comes first and spares the class-tree walk that finds an object among any stub contents (every marked
// class is an object class). Whether the stub's drawing is single-threaded is the caller's to ask.
template <class Marked, class Find>
[[gnu::always_inline]] inline KaDbObject* kadbResidentMarked(KaDbStub* pStub, const Find& find, const Marked*& pFound)
{
  if (!pStub || pStub->isSet(kStubNotInMemoryMask | kStubRedirected))
    return nullptr;
  KaRxObject* pContent = pStub->getObject().get();
  if (!pContent)
    return nullptr;
  const Marked* pMark = find(pContent->isA());
  if (!pMark)
    return nullptr;
  auto* pObject = static_cast<KaDbObject*>(pContent);
  if (KaDbObjectImpl::objectOverrule(pObject))
    return nullptr;
  pFound = pMark;
  return pObject;
}

#endif
