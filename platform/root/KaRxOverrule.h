#ifndef KA_RX_OVERRULE_H
#define KA_RX_OVERRULE_H

#include "KaRxClassList.h"

// Base of every overrule: registered on a run-time class for an overruling type, it takes over
// operations of the objects of that class (and of its derived classes) that it applies to.
class KA_EXPORT KaRxOverrule : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaRxOverrule);

public:
  KaRxOverrule() = default;
  ~KaRxOverrule() override;

  // Whether the overrule takes over the operations of this object.
  virtual bool appliesTo(const KaRxObject* pOverruledSubject) const = 0;

  // Registration. The registry holds one reference to each overrule; an overrule is registered at
  // most once per class and type. Overrules of a class come before those of its ancestors.
  static bool addOverrule(KaRxClass* pClass, KaRxOverrule* pOverrule, int type, bool addAtLast = true);
  static bool removeOverrule(KaRxClass* pClass, KaRxOverrule* pOverrule, int type);
  // Drops every registration on the class; its descriptor is going away.
  static void removeAllOverrules(const KaRxClass* pClass);
  // Whether any overrule of the type is registered on the class or one of its ancestors.
  static bool hasOverrule(const KaRxClass* pClass, int type);

  // The process-wide switch: while it is off no overrule is consulted.
  static void setIsOverruling(bool on) { s_bIsOverruling = on; }
  static bool isOverruling() { return s_bIsOverruling; }
  static bool s_bIsOverruling;

private:
  friend class KaRxOverruleInternals;
  // Where the dispatch that reached this overrule goes on: the class list and the position after it.
  struct Continuation
  {
    const KaRxClass* pClass = nullptr;
    unsigned index = 0;
    int type = 0;
  };
  Continuation m_continuation;
};

// The dispatch of overrulable operations.
class KA_EXPORT KaRxOverruleInternals
{
public:
  // The first overrule of the type that applies to the object, or null; with overruling switched off
  // this costs one flag test.
  static KaRxOverrule* getFirstOverrule(const KaRxObject* pSubject, int type)
  {
    if (!KaRxOverrule::s_bIsOverruling || !pSubject)
      return nullptr;
    return findFirst(pSubject, type);
  }
  // The next applicable overrule after the given one in the dispatch that reached it, or null.
  static KaRxOverrule* getNextOverrule(KaRxOverrule* pOverrule, const KaRxObject* pSubject);

private:
  static KaRxOverrule* findFirst(const KaRxObject* pSubject, int type);
  static KaRxOverrule* walk(const KaRxObject* pSubject, int type, const KaRxClass* pClass, unsigned index);
};

#endif
