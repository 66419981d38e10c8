#ifndef KA_DB_ENTITY_ANNOTATIVE_P_E_H
#define KA_DB_ENTITY_ANNOTATIVE_P_E_H

#include "KaDbAnnotativeObjectPE.h"

// The annotative state of the entity classes that can be annotative (text and attributes, MTEXT,
// dimensions, leaders, tolerances, hatches): annotative when the entity carries the annotative marker of
// its extended data or has context data of a scale. Switched on, an entity gets data of the current
// annotation scale.
class KaDbEntityAnnotativePE : public KaDbAnnotativeObjectPE
{
public:
  bool annotative(const KaDbObject* pObject) const override;
  KaResult setAnnotative(KaDbObject* pObject, bool annotative) override;

  // Attaches one shared extension to each of those classes, and takes it off again.
  static void attach();
  static void detach();
};

#endif
