#ifndef KA_DB_MISSING_LAYER_DXF_LOAD_RESOLVER_H
#define KA_DB_MISSING_LAYER_DXF_LOAD_RESOLVER_H

#include "KaDbDxfLoadResolver.h"
#include "KaDbObject.h"
#include "KaSmartPtr.h"
#include "KaString.h"

#include <vector>

class KaDbDatabase;
class KaDbDxfFiler;
class KaDbEntity;
class KaDbSymbolTable;

// A layer an entity of a DXF file names that the drawing does not have when the entity is read: once
// the file is read, the layer of that name, else a new layer of the name (repaired when it is no valid
// layer name), else layer "0"; each repair is told with the entity's handle. The load never fails on it.
// The entities of one load naming one valid layer name share one resolver, in the order they were read.
class KA_EXPORT KaDbMissingLayerDxfLoadResolver : public KaDbDxfLoadResolver
{
public:
  static KaSmartPtr<KaDbMissingLayerDxfLoadResolver> createObject(KaDbObject* pEntity, const KaDbObjectId& entityId,
                                                                  const KaString& layerName);
  // The entity to the resolver of its name kept with the filer's loader (a new one for the first).
  // `carry`: the entity was read while the drawing had no layer table; the name is carried when there
  // is still none.
  static void add(KaDbObject* pEntity, const KaDbObjectId& entityId, const KaString& layerName, KaDbDxfFiler* pFiler,
                  bool carry = false);
  void resolve() override;
  // The audit's part for an entity that still carries its layer by name (the drawing had no layer table when it
  // was read; the database's audit, run first, made one): the layer of the name, else one made, each repair told
  // as a read tells it. Null while the drawing has no layer table.
  static KaDbObjectId layerForCarried(const KaDbEntity* pEntity, const KaString& name);

  struct Entity
  {
    KaDbObjectId id;
    KaSmartPtr<KaDbObject> pPending; // not in the database yet when read
  };
  std::vector<Entity> m_entities;
  KaString m_name;
  bool m_carry = false;

private:
  // The layer given to the entity; null when its name stays carried. `known`: the layer the name found
  // for an earlier entity, taken in silence.
  KaDbObjectId resolveEntity(Entity& entity, const KaDbObjectId& known, bool& found);
  // The layer of the name, added when the drawing lacks it (each repair told); `found`: a later
  // entity would find that same layer by the name.
  static KaDbObjectId lookUp(KaDbDatabase* pDb, KaDbSymbolTable* pTable, const KaDbEntity* pEntity, const KaString& name,
                             bool& found);
};

#endif
