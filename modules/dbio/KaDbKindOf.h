#ifndef KA_DB_KIND_OF_H
#define KA_DB_KIND_OF_H

#include "KaRxObject.h"

// The object as T when its run-time class is T's or derives from it, else null. The whole-drawing walks
// ask this of every object: a walk up the class tree is a few loads, where a dynamic_cast across our
// libraries compares type names. T must have a class of its own (desc() not its parent's).
template <class T>
T* kaDbKindOf(KaRxObject* pObject)
{
  if (!pObject)
    return nullptr;
  if (const KaRxClass* pClass = T::desc())
    return pObject->isKindOf(pClass) ? static_cast<T*>(pObject) : nullptr;
  return dynamic_cast<T*>(pObject); // not registered (yet): the language's answer
}

#endif
