/*
 * Gives run-time objects their default behaviour: type queries through the descriptor from isA,
 * cloning through the class, and memory from karxAlloc. Copying and comparing throw until a
 * derived class overrides them.
 */
#include "KaRxObject.h"
#include "KaError.h"
#include "KaRxClass.h"
#include "KaRxObjectPtr.h"

#include "KaAlloc.h"

#include <new>

KaRxClass* KaRxObject::g_pDesc = nullptr;

KaRxObject::~KaRxObject() = default;

KaRxObject* KaRxObject::queryX(const KaRxClass* pClass) const
{
  if (!pClass)
    return nullptr;
  KaRxClass* pMyClass = isA();
  // A request for KaRxObject itself succeeds even when isA gives null.
  if (pClass == desc() || (pMyClass && pMyClass->derivesFrom(pClass)))
  {
    KaRxObject* pThis = const_cast<KaRxObject*>(this);
    pThis->addRef();
    return pThis;
  }
  if (!pMyClass)
    return nullptr;
  // detach hands the reference held by the temporary pointer to the caller.
  return pMyClass->getX(pClass).detach();
}

KaRxObject* KaRxObject::x(const KaRxClass* pClass) const
{
  KaRxObject* p = queryX(pClass);
  if (!p)
    throw KaError_NotThatKindOfClass(isA(), pClass);
  return p;
}

KaRxClass* KaRxObject::isA() const
{
  return g_pDesc;
}

long KaRxObject::numRefs() const
{
  return 1;
}

KaRxObjectPtr KaRxObject::clone() const
{
  KaRxClass* pClass = isA();
  if (!pClass)
    return KaRxObjectPtr();
  KaRxObjectPtr pCopy = pClass->create();
  // A class that does not override copyFrom makes clone throw here.
  if (!pCopy.isNull())
    pCopy->copyFrom(this);
  return pCopy;
}

void KaRxObject::copyFrom(const KaRxObject*)
{
  throw KaError(eNotApplicable);
}

int KaRxObject::comparedTo(const KaRxObject*) const
{
  throw KaError(eNotApplicable);
}

bool KaRxObject::isEqualTo(const KaRxObject*) const
{
  throw KaError(eNotApplicable);
}

// Unlike queryX, this ignores protocol extensions and adds no reference.
bool KaRxObject::isKindOf(const KaRxClass* pClass) const
{
  const KaRxClass* pMyClass = isA();
  return pMyClass && pMyClass->derivesFrom(pClass);
}

void* KaRxObject::operator new(std::size_t nBytes)
{
  const std::size_t n = nBytes ? nBytes : 1;
  for (;;)
  {
    if (void* p = karxAlloc(n))
      return p;
    // Follows the standard operator new: the handler may free memory, install another handler or
    // throw, and the allocation is tried again after it returns.
    std::new_handler handler = std::get_new_handler();
    if (!handler)
      throw std::bad_alloc();
    handler();
  }
}

void KaRxObject::operator delete(void* p)
{
  karxFree(p);
}
