#ifndef KA_RX_MEMBERS_H
#define KA_RX_MEMBERS_H

// The class-level members every run-time class of the core carries, declared and defined once here.

#include "KaError.h"
#include "KaRxClass.h"
#include "KaSmartPtr.h"
#include "KaViVezaClassTable.h"

// The object itself for its own class and its ancestors; otherwise a protocol extension of the class.
template <class C, class P>
KaRxObject* kaQueryXImpl(const C* pObject, const KaRxClass* pClass)
{
  if (!pClass)
    return nullptr;
  if (pClass == C::desc())
  {
    KaRxObject* p = const_cast<C*>(pObject);
    p->addRef();
    return p;
  }
  KaRxClass* pMyClass = C::desc();
  // A class derived without members of its own (a module's, a host's) finds what is attached to it
  // before what its ancestors carry.
  KaRxClass* pActual = pObject->isA();
  if (pActual && pMyClass && pActual != pMyClass && pActual->derivesFrom(pMyClass))
    pMyClass = pActual;
  if (pMyClass)
  {
    KaRxObjectPtr pX = pMyClass->getX(pClass);
    if (!pX.isNull())
      return pX.detach();
  }
  return pObject->P::queryX(pClass);
}

#define KA_DECLARE_MEMBERS(Class)                                   \
public:                                                             \
  static KaRxClass* g_pDesc;                                        \
  static KaRxClass* desc();                                         \
  KaRxClass* isA() const override;                                  \
  KaRxObject* queryX(const KaRxClass* pClass) const override;       \
  static void rxInit();                                             \
  static void rxInit(AppNameChangeFuncPtr pAppNameChangeCallback);  \
  static void rxUninit();                                           \
  static KaRxObjectPtr pseudoConstructor();                         \
  static KaSmartPtr<Class> cast(const KaRxObject* pObject);         \
  static KaSmartPtr<Class> createObject()

// A pseudo-constructor body for abstract and interface classes.
#define KA_RX_NO_CONSTRUCTOR return KaRxObjectPtr();

// Members of a class that has a row in the core's class table; registration values come from the row.
#define KA_RX_DEFINE_TABLE_MEMBERS(Class, Parent, ConstructorBody)                                        \
  KaRxClass* Class::g_pDesc = nullptr;                                                                    \
  KaRxClass* Class::desc() { return g_pDesc; }                                                            \
  KaRxClass* Class::isA() const { return g_pDesc; }                                                       \
  KaRxObject* Class::queryX(const KaRxClass* pClass) const { return kaQueryXImpl<Class, Parent>(this, pClass); } \
  void Class::rxInit() { KaViVezaClassTable::registerClass(L## #Class); }                                  \
  void Class::rxInit(AppNameChangeFuncPtr pFunc) { KaViVezaClassTable::registerClass(L## #Class, pFunc); } \
  void Class::rxUninit() { KaViVezaClassTable::unregisterClass(L## #Class); }                             \
  KaRxObjectPtr Class::pseudoConstructor() { ConstructorBody }                                            \
  KaSmartPtr<Class> Class::cast(const KaRxObject* pObject)                                                \
  {                                                                                                       \
    if (!pObject)                                                                                         \
      return KaSmartPtr<Class>();                                                                         \
    return KaSmartPtr<Class>(static_cast<Class*>(pObject->queryX(g_pDesc)), kKaRxObjAttach);              \
  }                                                                                                       \
  KaSmartPtr<Class> Class::createObject()                                                                 \
  {                                                                                                       \
    if (!g_pDesc)                                                                                         \
      throw KaError(eNotInitializedYet, KaString(L## #Class));                                            \
    return KaSmartPtr<Class>(g_pDesc->create());                                                          \
  }                                                                                                       \
  static const KaRxClassBinding s_kaRxBinding##Class(L## #Class, &Class::g_pDesc,                          \
                                                      &Class::pseudoConstructor)

#endif
