#ifndef KA_DB_MISSING_LAYER_DXF_LOAD_RESOLVER_H
#define KA_DB_MISSING_LAYER_DXF_LOAD_RESOLVER_H

#include "KaDbDxfLoadResolver.h"
#include "KaDbObject.h"
#include "KaSmartPtr.h"
#include "KaString.h"

// A layer an entity of a DXF file names that the drawing does not have when the entity is read: once
// the file is read, the layer of that name, else a new layer of the name (repaired when it is no valid
// layer name), else layer "0"; each repair is told with the entity's handle. The load never fails on it.
class KA_EXPORT KaDbMissingLayerDxfLoadResolver : public KaDbDxfLoadResolver
{
public:
  static KaSmartPtr<KaDbMissingLayerDxfLoadResolver> createObject(KaDbObject* pEntity, const KaDbObjectId& entityId,
                                                                  const KaString& layerName);
  void resolve() override;

  KaDbObjectId m_entityId;
  KaSmartPtr<KaDbObject> m_pPending;
  KaString m_name;
};

#endif
