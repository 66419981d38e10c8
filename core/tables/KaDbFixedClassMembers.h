/*
 * Spares each class of a fixed type the same set of runtime-class members. The declaring macro
 * goes into the class body and the defining one into a single source file, at namespace scope,
 * since a second use for the same class would define its members twice. desc() is the base of the
 * others: isA(), cast() and createObject() ask it on each call and keep no copy, so they follow
 * the class map as it is filled.
 */
#ifndef KA_DB_FIXED_CLASS_MEMBERS_H
#define KA_DB_FIXED_CLASS_MEMBERS_H

// The class-level members of a class of a fixed DWG type (the tables and records of the class table's
// fixed group): its descriptor is the class map's entry of that type, made when the class map starts.

#include "KaDbDwgClassMap.h"
#include "KaRxMembers.h"

// Leaves the access at public for whatever follows it in the class. The last declaration has no
// semicolon, so the use of the macro supplies it.
#define KA_DB_DECLARE_FIXED_MEMBERS(Class)                     \
public:                                                        \
  static KaRxClass* desc();                                    \
  KaRxClass* isA() const override;                             \
  KaRxObject* queryX(const KaRxClass* pClass) const override;  \
  static KaRxObjectPtr pseudoConstructor();                    \
  static KaSmartPtr<Class> cast(const KaRxObject* pObject);    \
  static KaSmartPtr<Class> createObject()

// With KaDbLayerTable, KaDbSymbolTable and 50, desc() returns entry 50 of the class map and the
// binding is named s_kaRxBindingKaDbLayerTable. Parent must be the direct base, because queryX()
// passes on to it what Class does not answer. While the entry is still null, cast() gives a null
// pointer but createObject() throws, so a caller that creates never goes on without an object. The
// static binding comes last and ties the class name to pseudoConstructor().
#define KA_DB_DEFINE_FIXED_MEMBERS(Class, Parent, TypeNumber)                                                  \
  KaRxClass* Class::desc() { return g_kaDbRegistredDwgClasses[TypeNumber]; }                                   \
  KaRxClass* Class::isA() const { return desc(); }                                                             \
  KaRxObject* Class::queryX(const KaRxClass* pClass) const { return kaQueryXImpl<Class, Parent>(this, pClass); } \
  KaRxObjectPtr Class::pseudoConstructor()                                                                     \
  {                                                                                                            \
    return KaRxObjectPtr(static_cast<KaRxObject*>(new Class), kKaRxObjAttach);                                 \
  }                                                                                                            \
  KaSmartPtr<Class> Class::cast(const KaRxObject* pObject)                                                     \
  {                                                                                                            \
    if (!pObject || !desc())                                                                                   \
      return KaSmartPtr<Class>();                                                                              \
    return KaSmartPtr<Class>(static_cast<Class*>(pObject->queryX(desc())), kKaRxObjAttach);                    \
  }                                                                                                            \
  KaSmartPtr<Class> Class::createObject()                                                                      \
  {                                                                                                            \
    if (!desc())                                                                                               \
      throw KaError(eNotInitializedYet, KaString(L## #Class));                                                 \
    return KaSmartPtr<Class>(desc()->create());                                                                \
  }                                                                                                            \
  static const KaRxClassBinding s_kaRxBinding##Class(L## #Class, nullptr, &Class::pseudoConstructor)

#endif
