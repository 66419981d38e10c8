#ifndef KA_DB_ENTITY_WITH_GR_DATA_PE_H
#define KA_DB_ENTITY_WITH_GR_DATA_PE_H

#include "KaRxMembers.h"
#include "KaRxObject.h"

class KaDbEntity;
class KaGiWorldDraw;

// The extension through which an application draws the graphics data stored with entities of a class
// (the proxy graphics a file carried). The core attaches none; an entity whose class carries one draws
// through it.
class KA_EXPORT KaDbEntityWithGrDataPE : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbEntityWithGrDataPE);

  // The world-draw answer for the entity.
  virtual bool worldDraw(const KaDbEntity* pEntity, KaGiWorldDraw* pWorldDraw) = 0;

  // The extension the entity's class answers; null without one.
  static KaDbEntityWithGrDataPE* of(const KaDbEntity* pEntity);
};

#endif
