/*
 * Generates the runtime class members of an entity from a single macro use in its .cpp. All of
 * them work from the static g_pDesc, which is null until rxInit creates the class record and null
 * again after rxUninit deletes it. The parent's rxInit has to run first, because the new record
 * takes Parent::desc() as its base. Objects then come from createObject, which asks the record to
 * create one and so reaches pseudoConstructor, the function given to the record at registration.
 */
#ifndef KA_DB_LISTED_CLASS_MEMBERS_H
#define KA_DB_LISTED_CLASS_MEMBERS_H

// The class-level members of a class of this module that files name through their class list (no
// fixed DWG type): rxInit registers it in the class dictionary with the class record a drawing's
// CLASSES section gives for it.

#include "KaRxMembers.h"

// A second rxInit throws eDuplicateKey, and createObject before rxInit throws eNotInitializedYet,
// each naming the class: L## #Class turns Foo into L"Foo". A repeated rxUninit simply returns. The
// rxInit overload with a callback ignores its argument. cast gives a null pointer for a null
// object; otherwise it attaches what queryX returns, and pseudoConstructor attaches its new object
// the same way, so neither adds a reference of its own. Keep line comments out of the body: the
// backslashes join the lines first, and the comment would swallow the rest of the macro.
#define KA_LISTED_CLASS_DEFINE_MEMBERS(Class, Parent, RegisteredName, DxfName, DwgVer, MaintVer, ProxyFlags,   \
                                       AppName, CustomFlags)                                                   \
  KaRxClass* Class::g_pDesc = nullptr;                                                                       \
  KaRxClass* Class::desc() { return g_pDesc; }                                                               \
  KaRxClass* Class::isA() const { return g_pDesc; }                                                          \
  KaRxObject* Class::queryX(const KaRxClass* pClass) const { return kaQueryXImpl<Class, Parent>(this, pClass); } \
  void Class::rxInit()                                                                                       \
  {                                                                                                          \
    if (g_pDesc)                                                                                             \
      throw KaError(eDuplicateKey, KaString(L## #Class));                                                    \
    g_pDesc = newKaRxClass(KaString(RegisteredName), Parent::desc(), &Class::pseudoConstructor, DwgVer, MaintVer, \
                           ProxyFlags, KaString(DxfName), KaString(AppName), nullptr, CustomFlags);          \
  }                                                                                                          \
  void Class::rxInit(AppNameChangeFuncPtr) { rxInit(); }                                                     \
  void Class::rxUninit()                                                                                     \
  {                                                                                                          \
    if (!g_pDesc)                                                                                            \
      return;                                                                                                \
    deleteKaRxClass(g_pDesc);                                                                                \
    g_pDesc = nullptr;                                                                                       \
  }                                                                                                          \
  KaRxObjectPtr Class::pseudoConstructor() { return KaRxObjectPtr(static_cast<KaRxObject*>(new Class), kKaRxObjAttach); } \
  KaSmartPtr<Class> Class::cast(const KaRxObject* pObject)                                                   \
  {                                                                                                          \
    if (!pObject)                                                                                            \
      return KaSmartPtr<Class>();                                                                            \
    return KaSmartPtr<Class>(static_cast<Class*>(pObject->queryX(g_pDesc)), kKaRxObjAttach);                 \
  }                                                                                                          \
  KaSmartPtr<Class> Class::createObject()                                                                    \
  {                                                                                                          \
    if (!g_pDesc)                                                                                            \
      throw KaError(eNotInitializedYet, KaString(L## #Class));                                               \
    return KaSmartPtr<Class>(g_pDesc->create());                                                             \
  }

#endif
