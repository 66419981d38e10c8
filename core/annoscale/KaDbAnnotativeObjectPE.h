#ifndef KA_DB_ANNOTATIVE_OBJECT_P_E_H
#define KA_DB_ANNOTATIVE_OBJECT_P_E_H

#include "KaDbObject.h"

// Whether an object of a class is annotative, and the switch of that state; the classes that can be
// annotative (text, dimensions, dimension styles, block records, ...) attach one to their class.
class KA_EXPORT KaDbAnnotativeObjectPE : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbAnnotativeObjectPE);

  // Asked also for a null object (a style that did not open): answer for the class then.
  virtual bool annotative(const KaDbObject* pObject) const = 0;
  virtual KaResult setAnnotative(KaDbObject* pObject, bool annotative) = 0;
  // Shown at every scale even without data of the current one; no object forces it unless it says so,
  // and the base cannot store it (3).
  virtual bool forceAnnoAllVisible(const KaDbObject* pObject) const;
  virtual KaResult setForceAnnoAllVisible(KaDbObject* pObject, bool force) const;
  // The scale-dependent values taken anew from the style; 3 in the base.
  virtual KaResult resetScaleDependentProperties(KaDbObject* pObject);
  // Replaces the object by its older-version form (one per scale) for a save; false: nothing done.
  virtual bool decompose(KaDbObject* pObject, int saveType, int version);

  // The class's extension of an object (its own class or an ancestor's); null when it has none.
  static KaDbAnnotativeObjectPE* of(const KaRxObject* pObject);
  static KaDbAnnotativeObjectPE* of(const KaRxClass* pClass);
};

#endif
