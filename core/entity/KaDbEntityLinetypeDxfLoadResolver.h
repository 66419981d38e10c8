#ifndef KA_DB_ENTITY_LINETYPE_DXF_LOAD_RESOLVER_H
#define KA_DB_ENTITY_LINETYPE_DXF_LOAD_RESOLVER_H

#include "KaDbDxfLoadResolver.h"
#include "KaDbObject.h"
#include "KaSmartPtr.h"
#include "KaString.h"

// The linetype an entity of a DXF file names, looked up once the file is read (the linetype table may
// take its records only then); a name the drawing lacks gives ByLayer, told with the entity's handle.
class KA_EXPORT KaDbEntityLinetypeDxfLoadResolver : public KaDbDxfLoadResolver
{
public:
  static KaSmartPtr<KaDbEntityLinetypeDxfLoadResolver> createObject(KaDbObject* pEntity, const KaString& name);
  void resolve() override;

  KaSmartPtr<KaDbObject> m_pEntity;
  KaString m_name;
};

#endif
