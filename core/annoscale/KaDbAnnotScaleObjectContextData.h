#ifndef KA_DB_ANNOT_SCALE_OBJECT_CONTEXT_DATA_H
#define KA_DB_ANNOT_SCALE_OBJECT_CONTEXT_DATA_H

#include "KaDbObjectContextData.h"

class KaDbAnnotScaleObjectContextDataImpl;

// Context data bound to an annotation scale through a hard pointer to its scale object; the base of
// the context data of every annotative kind. Registered by the module that makes annotative objects
// (rxInit: 314 when it already is; rxUninit: 255 when it is not).
class KA_EXPORT KaDbAnnotScaleObjectContextData : public KaDbObjectContextData
{
public:
  KA_DECLARE_MEMBERS(KaDbAnnotScaleObjectContextData);

  KaDbAnnotScaleObjectContextData();

  // 20 when the scale object does not open (value unchanged); KaError 63 when it is no scale.
  virtual KaResult getScale(double& scale) const;
  KaDbObjectId scaleId() const;

  KaDbObjectContextPtr context() const override;
  // Also points the data at the scale object the context stands for.
  void setContext(const KaDbObjectContext* pContext) override;

  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;

protected:
  explicit KaDbAnnotScaleObjectContextData(KaDbAnnotScaleObjectContextDataImpl* pImpl);
  // The version a DXF record carries: 4 from 2010 on, else the stored one up to 3.
  static KaInt16 dxfOutVersion(KaInt16 stored, KaDb::DwgVersion version);
  // copyFrom of the context data of an entity kind: data of the same class copies whole; an entity of
  // the kind hands its values to `take`; anything else leaves the data as it is.
  template <class Entity, class Take>
  void copyFromEntity(const KaRxObject* pSource, Take take)
  {
    if (!pSource)
      return;
    if (pSource->isA() == isA())
    {
      KaDbObject::copyFrom(pSource);
      return;
    }
    const KaSmartPtr<Entity> pEntity = Entity::cast(pSource);
    if (pEntity.isNull())
      return;
    assertWriteEnabled();
    take(*pEntity);
  }
};

using KaDbAnnotScaleObjectContextDataPtr = KaSmartPtr<KaDbAnnotScaleObjectContextData>;

#endif
