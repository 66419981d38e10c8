#ifndef KA_DB_ENTITY_DXF_WARNING_H
#define KA_DB_ENTITY_DXF_WARNING_H

#include "KaDbDxfLoadResolver.h"
#include "KaDbObject.h"
#include "KaSmartPtr.h"
#include "KaString.h"

class KaDbDxfFiler;

// A repair made while an entity's DXF groups are read, told once the file is read, when the entity
// has the handle the warning names it by ("LINE handle 2A: ..."); at once without a DXF loader.
class KA_EXPORT KaDbEntityDxfWarning : public KaDbDxfLoadResolver
{
public:
  static void warn(KaDbObject* pEntity, KaDbDxfFiler* pFiler, const KaString& what);
  void resolve() override;

  KaSmartPtr<KaDbObject> m_pEntity;
  KaString m_what;
};

#endif
