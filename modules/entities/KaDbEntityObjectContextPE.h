#ifndef KA_DB_ENTITY_OBJECT_CONTEXT_P_E_H
#define KA_DB_ENTITY_OBJECT_CONTEXT_P_E_H

#include "KaDbObjectContextPE.h"

// The context extension of the annotative entity kinds (text and attributes, MTEXT, block references,
// dimensions, leaders, tolerances, hatches): their data for a new scale starts from the data of the scale it
// comes from, else from the entity itself.
class KaDbEntityObjectContextPE : public KaDbObjectContextPE
{
public:
  KaDbObjectContextDataPtr createContextData(const KaDbObject* pObject, const KaDbObjectContext* pContext,
                                             const KaDbObjectContext* pFrom) const override;

  // The data class of an entity's kind; null for kinds without one.
  static KaDbObjectContextDataPtr newDataFor(const KaDbObject* pObject);
  // Attaches one shared extension to each of those classes, and takes it off again.
  static void attach();
  static void detach();
};

#endif
