/*
 * Generates the bodies that entity and object classes would otherwise repeat: runtime
 * registration, casting, creation, and simple getters and setters. Each class keeps one static
 * descriptor, g_pDesc, which rxInit fills and rxUninit clears; desc, isA, cast and createObject
 * all read it, so createObject throws eNotInitializedYet outside that span. Creation runs from
 * createObject through the descriptor to pseudoConstructor. The two registration families differ
 * in where the descriptor comes from: KaDbDwgClassMap under a fixed type number, or newKaRxClass
 * for classes that drawings list by name. The member macros expect the name Impl to be visible in
 * the class or file that expands them.
 */
#ifndef KA_DB_ENTITY_MEMBERS_H
#define KA_DB_ENTITY_MEMBERS_H

// The class-level members of an entity class of this module with a fixed DWG type number: rxInit
// registers it in the core's map of fixed types (and so in the class dictionary under its DXF name).

#include "KaDbDwgClassMap.h"
#include "KaDbEntity.h"
#include "KaRxMembers.h"

#include <type_traits>

// Expands a macro defined further down, which works because the preprocessor looks the name up
// only where it is used. KaDbEntity::desc() goes to initEntry unchecked, so the parent has to be
// registered first. A second rxInit throws eDuplicateKey, while rxUninit on an unregistered class
// just returns. The object from new and the one from queryX both enter their smart pointer with
// kKaRxObjAttach, which takes over a reference already held; adding another would leak the object.
// With KaDbFace and 28, for example, rxInit fills entry 28 and takes its descriptor from there,
// and rxUninit gives up the same entry.
#define KA_ENTITY_DEFINE_MEMBERS(Class, DwgType, RegisteredName, DxfName) \
  KA_FIXED_TYPE_DEFINE_MEMBERS(Class, KaDbEntity, DwgType, RegisteredName, DxfName)

// The same for a class of any parent (the objects of this module: multiline styles, groups).
#define KA_FIXED_TYPE_DEFINE_MEMBERS(Class, Parent, DwgType, RegisteredName, DxfName)                                  \
  KaRxClass* Class::g_pDesc = nullptr;                                                                      \
  KaRxClass* Class::desc() { return g_pDesc; }                                                              \
  KaRxClass* Class::isA() const { return g_pDesc; }                                                         \
  KaRxObject* Class::queryX(const KaRxClass* pClass) const { return kaQueryXImpl<Class, Parent>(this, pClass); } \
  void Class::rxInit()                                                                                      \
  {                                                                                                         \
    if (g_pDesc)                                                                                            \
      throw KaError(eDuplicateKey, KaString(L## #Class));                                                   \
    KaDbDwgClassMap::initEntry(DwgType, Parent::desc(), &Class::pseudoConstructor, KaString(RegisteredName), \
                               KaString(DxfName), KaDb::kDHL_R13, 0, 0, 387);                               \
    g_pDesc = KaDbDwgClassMap::getDesc(DwgType);                                                            \
  }                                                                                                         \
  void Class::rxInit(AppNameChangeFuncPtr) { rxInit(); }                                                    \
  void Class::rxUninit()                                                                                    \
  {                                                                                                         \
    if (!g_pDesc)                                                                                           \
      return;                                                                                               \
    KaDbDwgClassMap::uninitEntry(DwgType);                                                                  \
    g_pDesc = nullptr;                                                                                      \
  }                                                                                                         \
  KaRxObjectPtr Class::pseudoConstructor() { return KaRxObjectPtr(static_cast<KaRxObject*>(new Class), kKaRxObjAttach); } \
  KaSmartPtr<Class> Class::cast(const KaRxObject* pObject)                                                  \
  {                                                                                                         \
    if (!pObject)                                                                                           \
      return KaSmartPtr<Class>();                                                                           \
    return KaSmartPtr<Class>(static_cast<Class*>(pObject->queryX(g_pDesc)), kKaRxObjAttach);                \
  }                                                                                                         \
  KaSmartPtr<Class> Class::createObject()                                                                   \
  {                                                                                                         \
    if (!g_pDesc)                                                                                           \
      throw KaError(eNotInitializedYet, KaString(L## #Class));                                              \
    return KaSmartPtr<Class>(g_pDesc->create());                                                            \
  }


// A class of this module without a fixed DWG type: drawings name it in their class list. The general form
// takes the class record's custom flags and the pseudo-constructor's body (KA_RX_NO_CONSTRUCTOR for a base
// no file names).
#define KA_CLASS_LIST_DEFINE_MEMBERS_WITH(Class, Parent, RegisteredName, DxfName, DwgVer, MaintVer, ProxyFlags, \
                                          AppName, CustomFlags, ConstructorBody)                              \
  KaRxClass* Class::g_pDesc = nullptr;                                                                      \
  KaRxClass* Class::desc() { return g_pDesc; }                                                              \
  KaRxClass* Class::isA() const { return g_pDesc; }                                                         \
  KaRxObject* Class::queryX(const KaRxClass* pClass) const { return kaQueryXImpl<Class, Parent>(this, pClass); } \
  void Class::rxInit(AppNameChangeFuncPtr pFunc)                                                            \
  {                                                                                                         \
    if (g_pDesc)                                                                                            \
      throw KaError(eDuplicateKey, KaString(L## #Class));                                                   \
    if (!Parent::desc())                                                                                    \
      throw KaError(eNotInitializedYet, KaString(L## #Parent));                                             \
    g_pDesc = newKaRxClass(KaString(RegisteredName), Parent::desc(), &Class::pseudoConstructor, DwgVer,     \
                           MaintVer, ProxyFlags, KaString(DxfName), KaString(AppName), pFunc, CustomFlags); \
  }                                                                                                         \
  void Class::rxInit() { rxInit(nullptr); }                                                                 \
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

// The same with a plain pseudo-constructor.
#define KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(Class, Parent, RegisteredName, DxfName, DwgVer, MaintVer, ProxyFlags, \
                                           AppName, CustomFlags)                                               \
  KA_CLASS_LIST_DEFINE_MEMBERS_WITH(Class, Parent, RegisteredName, DxfName, DwgVer, MaintVer, ProxyFlags,       \
                                    AppName, CustomFlags,                                                       \
                                    return KaRxObjectPtr(static_cast<KaRxObject*>(new Class), kKaRxObjAttach);)

// The short form for classes that need no special custom flags: it passes 384, where KaDbEvalGraph
// calls the _FLAGS form to pass 0. Three macros chain here, each fixing one more argument, so a
// change to the bodies belongs in the _WITH form. There rxInit checks Parent::desc() and throws
// eNotInitializedYet naming the parent, so base classes must be registered before derived ones.
// The plain rxInit() forwards a null rename callback. Unlike the fixed-type cast, this one also
// returns null while the class itself is unregistered, so testing an object against such a class
// is a quiet miss.
#define KA_CLASS_LIST_DEFINE_MEMBERS(Class, Parent, RegisteredName, DxfName, DwgVer, MaintVer, ProxyFlags, AppName) \
  KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(Class, Parent, RegisteredName, DxfName, DwgVer, MaintVer, ProxyFlags, AppName, 384)

// Values of class type pass by reference, as the headers declare them.
template <class T>
using KaMemberArg = std::conditional_t<std::is_class_v<T>, const T&, T>;

// A plain member: a getter and a setter that stores what it is given.
#define KA_DEFINE_PLAIN_MEMBER(Class, Type, Get, Set, Member) \
  Type Class::Get() const                                     \
  {                                                           \
    assertReadEnabled();                                      \
    return static_cast<Type>(Impl::getImpl(this)->Member);    \
  }                                                           \
  void Class::Set(KaMemberArg<Type> value)                    \
  {                                                           \
    assertWriteEnabled();                                     \
    Impl::getImpl(this)->Member = value;                      \
  }

// A checked member: the setter refuses a value outside its condition with eInvalidInput.
#define KA_DEFINE_CHECKED_MEMBER(Class, Type, Get, Set, Member, Stored, Valid) \
  Type Class::Get() const                                                      \
  {                                                                            \
    assertReadEnabled();                                                       \
    return static_cast<Type>(Impl::getImpl(this)->Member);                     \
  }                                                                            \
  KaResult Class::Set(Type value)                                              \
  {                                                                            \
    if (!(Valid))                                                              \
      return eInvalidInput;                                                    \
    assertWriteEnabled();                                                      \
    Impl::getImpl(this)->Member = static_cast<Stored>(value);                  \
    return eOk;                                                                \
  }

#endif
