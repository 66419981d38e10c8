#ifndef KA_DB_MISSING_LINETYPE_DXF_LOAD_RESOLVER_H
#define KA_DB_MISSING_LINETYPE_DXF_LOAD_RESOLVER_H

#include "KaDbDxfLoadResolver.h"
#include "KaDbObject.h"
#include "KaSmartPtr.h"
#include "KaString.h"

// A linetype an entity of a DXF file names while the drawing's linetype table is not in place yet:
// once the file is read, the linetype of that name, else ByLayer, told with the entity's handle.
class KA_EXPORT KaDbMissingLinetypeDxfLoadResolver : public KaDbDxfLoadResolver
{
public:
  static KaSmartPtr<KaDbMissingLinetypeDxfLoadResolver> createObject(KaDbObject* pEntity, const KaDbObjectId& entityId,
                                                                     const KaString& linetypeName);
  void resolve() override;

  KaDbObjectId m_entityId;
  KaSmartPtr<KaDbObject> m_pPending;
  KaString m_name;
};

#endif
