#ifndef KA_DB_DXF_DEFERRED_WARNING_H
#define KA_DB_DXF_DEFERRED_WARNING_H

#include "KaDbDxfLoadResolver.h"
#include "KaDbObject.h"
#include "KaString.h"

// A repair made while an object is read from DXF, told once the file is read, when the object has the
// handle the warning names it by ("LAYER handle 2A: ...").
class KA_EXPORT KaDbDxfDeferredWarning : public KaDbDxfLoadResolver
{
public:
  // Through the filer's DXF loader; at once (naming the object as it can) without one.
  static void warn(KaDbObject* pObject, KaDbDxfFiler* pFiler, const KaString& what);

  void resolve() override;

protected:
  KaDbDxfDeferredWarning(KaDbObject* pObject, KaDbDatabase* pDb, const KaString& what)
      : m_pObject(pObject), m_pDb(pDb), m_what(what)
  {
  }

private:
  KaSmartPtr<KaDbObject> m_pObject;
  KaDbDatabase* m_pDb;
  KaString m_what;
};

#endif
