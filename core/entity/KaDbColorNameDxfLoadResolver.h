#ifndef KA_DB_COLOR_NAME_DXF_LOAD_RESOLVER_H
#define KA_DB_COLOR_NAME_DXF_LOAD_RESOLVER_H

#include "KaCmEntityColor.h"
#include "KaDbDxfLoadResolver.h"
#include "KaDbObjectId.h"
#include "KaDbObject.h"
#include "KaSmartPtr.h"
#include "KaString.h"

class KaDbDatabase;
class KaDbEntityImpl;

// A colour-book colour an entity names: bound to the drawing's colour object of its key (book name,
// "$", colour name), which a DXF file may define after the entity.
class KA_EXPORT KaDbColorNameDxfLoadResolver : public KaDbDxfLoadResolver
{
public:
  static KaSmartPtr<KaDbColorNameDxfLoadResolver> createObject(const KaDbObjectId& entityId, const KaString& key);
  // For an entity being read: held until it has its id (a DXF load gives ids once the section is read).
  static KaSmartPtr<KaDbColorNameDxfLoadResolver> createObject(KaDbObject* pEntity, const KaDbObjectId& entityId,
                                                               const KaString& key);

  // The colour object of the key; made when missing and a true colour is given. Null otherwise.
  static KaDbObjectId colorId(KaDbDatabase* pDb, const KaString& key, const KaCmEntityColor* pColor);
  // Binds an entity open for write to the colour object of the key, or clears its colour object id.
  static void resolve(KaDbEntityImpl* pEntity, const KaString& key);

  void resolve() override;

  KaDbObjectId m_entityId;
  KaSmartPtr<KaDbObject> m_pPending;
  KaString m_key;
};

#endif
