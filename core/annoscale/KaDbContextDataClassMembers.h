/*
 * Generates the run-time class plumbing of a context-data class, as macros expanded once per class
 * in a source file. The creatable and the abstract form forward to one shared body and differ only
 * in the DXF name and in the statement that the pseudo-constructor runs. The generated members
 * share the static class record g_pDesc, which is null before rxInit and again after rxUninit. A
 * parent class has to be registered before its children, since rxInit passes Parent::desc() into
 * the new record.
 */
#ifndef KA_DB_CONTEXT_DATA_CLASS_MEMBERS_H
#define KA_DB_CONTEXT_DATA_CLASS_MEMBERS_H

// The class-level members of a creatable context-data class: rxInit registers it with the class record
// drawings list for it (314 when it already is), rxUninit removes it (255 when it is not there).

#include "KaError.h"
#include "KaRxClass.h"
#include "KaRxMembers.h"

// The last argument is a whole statement, semicolon included, because it is pasted in as the body
// of pseudoConstructor. The comma inside it does not split the macro argument, as it stands within
// the parentheses of the KaRxObjectPtr call. Class needs a default constructor that can be reached
// from its own members.
#define KA_CONTEXT_DATA_DEFINE_MEMBERS(Class, Parent, RegisteredName, DxfName)                                    \
  KA_CONTEXT_DATA_DEFINE_MEMBERS_MADE_BY(Class, Parent, RegisteredName, DxfName,                              \
                                         return KaRxObjectPtr(static_cast<KaRxObject*>(new Class), kKaRxObjAttach);)

// The base of a family of context-data classes: registered without a DXF name, its pseudo-constructor
// yields null (and so does createObject).
#define KA_CONTEXT_DATA_DEFINE_ABSTRACT_MEMBERS(Class, Parent, RegisteredName)                                \
  KA_CONTEXT_DATA_DEFINE_MEMBERS_MADE_BY(Class, Parent, RegisteredName, L"", KA_RX_NO_CONSTRUCTOR)

// The checks on g_pDesc keep one record per class: a second rxInit throws before it could
// overwrite the pointer and lose the first record, and rxUninit resets the pointer so that the
// class can be registered again. Before registration cast quietly yields null, while createObject
// throws. Its error text is made from the class name as a wide literal, so Class =
// KaDbObjectContextData gives L"KaDbObjectContextData", whereas rxInit and rxUninit report
// RegisteredName. Backslashes join the body into one line, so a // comment within it would swallow
// everything that follows.
#define KA_CONTEXT_DATA_DEFINE_MEMBERS_MADE_BY(Class, Parent, RegisteredName, DxfName, Construct)             \
  KaRxClass* Class::g_pDesc = nullptr;                                                                        \
  KaRxClass* Class::desc() { return g_pDesc; }                                                                \
  KaRxClass* Class::isA() const { return g_pDesc; }                                                           \
  KaRxObject* Class::queryX(const KaRxClass* pClass) const { return kaQueryXImpl<Class, Parent>(this, pClass); } \
  void Class::rxInit(AppNameChangeFuncPtr pFunc)                                                              \
  {                                                                                                           \
    if (g_pDesc)                                                                                              \
      throw KaError(eExtendedError, KaString(RegisteredName));                                                \
    g_pDesc = newKaRxClass(KaString(RegisteredName), Parent::desc(), &Class::pseudoConstructor, KaDb::kDHL_2007, \
                           0, 1153, KaString(DxfName), KaString(L"ObjectDBX Classes"), pFunc, 384);          \
  }                                                                                                           \
  void Class::rxInit() { rxInit(nullptr); }                                                                   \
  void Class::rxUninit()                                                                                      \
  {                                                                                                           \
    if (!g_pDesc)                                                                                             \
      throw KaError(eNotInitializedYet, KaString(RegisteredName));                                            \
    deleteKaRxClass(g_pDesc);                                                                                 \
    g_pDesc = nullptr;                                                                                        \
  }                                                                                                           \
  KaRxObjectPtr Class::pseudoConstructor() { Construct }                                                      \
  KaSmartPtr<Class> Class::cast(const KaRxObject* pObject)                                                    \
  {                                                                                                           \
    if (!pObject || !g_pDesc)                                                                                 \
      return KaSmartPtr<Class>();                                                                             \
    return KaSmartPtr<Class>(static_cast<Class*>(pObject->queryX(g_pDesc)), kKaRxObjAttach);                  \
  }                                                                                                           \
  KaSmartPtr<Class> Class::createObject()                                                                     \
  {                                                                                                           \
    if (!g_pDesc)                                                                                             \
      throw KaError(eNotInitializedYet, KaString(L## #Class));                                                \
    return KaSmartPtr<Class>(g_pDesc->create());                                                              \
  }

#endif
