/*
 * Generates the runtime-class members of a class from one macro line: the descriptor, type
 * queries, registration, cast and creation share the static g_pDesc. rxInit must run after the
 * parent's rxInit and before createObject: it throws eNotInitializedYet when the parent has no
 * descriptor and eDuplicateKey when this class already has one. rxUninit deletes the descriptor
 * and nulls the pointer, so a second call does nothing and rxInit may follow it again.
 * createObject goes through the descriptor, which was given pseudoConstructor at registration; the
 * body of that function is the one part the two macros let vary.
 */
#ifndef KA_DB_RASTER_CLASS_MEMBERS_H
#define KA_DB_RASTER_CLASS_MEMBERS_H

// The class-level members of a class of this module that files name through their class list (no fixed
// DWG type): rxInit registers it in the class dictionary under its registered name, with the DXF name,
// application name, proxy flags and first version the class lists of files give it.

#include "KaError.h"
#include "KaRxClass.h"
#include "KaRxMembers.h"

// The short form supplies a pseudo-constructor that needs an accessible default constructor and
// attaches the new object, so the smart pointer takes over the reference it was born with instead
// of adding one. That body travels as a macro argument, so a comma in it must stand inside
// parentheses, as the one before kKaRxObjAttach does. Expand the macro at namespace scope in one
// source file, since it defines static members. cast gives a null pointer for a null object or
// while the class is unregistered; otherwise it attaches what queryX returns, so queryX must hand
// back a counted reference.
#define KA_LISTED_CLASS_DEFINE_MEMBERS(Class, Parent, RegisteredName, DxfName, DwgVer, ProxyFlags, AppName)   \
  KA_LISTED_CLASS_DEFINE_MEMBERS_WITH(Class, Parent, RegisteredName, DxfName, DwgVer, ProxyFlags, AppName,       \
                                      return KaRxObjectPtr(static_cast<KaRxObject*>(new Class), kKaRxObjAttach);)

// The same with the pseudo-constructor's body (KA_RX_NO_CONSTRUCTOR for a base no file names).
#define KA_LISTED_CLASS_DEFINE_MEMBERS_WITH(Class, Parent, RegisteredName, DxfName, DwgVer, ProxyFlags, AppName,  \
                                            ConstructorBody)                                                  \
  KaRxClass* Class::g_pDesc = nullptr;                                                                      \
  KaRxClass* Class::desc() { return g_pDesc; }                                                              \
  KaRxClass* Class::isA() const { return g_pDesc; }                                                         \
  KaRxObject* Class::queryX(const KaRxClass* pClass) const { return kaQueryXImpl<Class, Parent>(this, pClass); } \
  void Class::rxInit()                                                                                      \
  {                                                                                                         \
    if (g_pDesc)                                                                                            \
      throw KaError(eDuplicateKey, KaString(L## #Class));                                                   \
    if (!Parent::desc())                                                                                    \
      throw KaError(eNotInitializedYet, KaString(L## #Parent));                                             \
    g_pDesc = newKaRxClass(KaString(RegisteredName), Parent::desc(), &Class::pseudoConstructor, DwgVer, 0,   \
                           ProxyFlags, KaString(DxfName), KaString(AppName));                              \
  }                                                                                                         \
  void Class::rxInit(AppNameChangeFuncPtr) { rxInit(); }                                                    \
  void Class::rxUninit()                                                                                    \
  {                                                                                                         \
    if (!g_pDesc)                                                                                           \
      return;                                                                                               \
    deleteKaRxClass(g_pDesc);                                                                               \
    g_pDesc = nullptr;                                                                                      \
  }                                                                                                         \
  KaRxObjectPtr Class::pseudoConstructor() { ConstructorBody }                                             \
  KaSmartPtr<Class> Class::cast(const KaRxObject* pObject)                                                  \
  {                                                                                                         \
    if (!pObject || !g_pDesc)                                                                               \
      return KaSmartPtr<Class>();                                                                           \
    return KaSmartPtr<Class>(static_cast<Class*>(pObject->queryX(g_pDesc)), kKaRxObjAttach);                \
  }                                                                                                         \
  KaSmartPtr<Class> Class::createObject()                                                                   \
  {                                                                                                         \
    if (!g_pDesc)                                                                                           \
      throw KaError(eNotInitializedYet, KaString(L## #Class));                                              \
    return KaSmartPtr<Class>(g_pDesc->create());                                                            \
  }

#endif
