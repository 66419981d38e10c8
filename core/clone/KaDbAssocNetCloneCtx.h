#ifndef KA_DB_ASSOC_NET_CLONE_CTX_H
#define KA_DB_ASSOC_NET_CLONE_CTX_H

#include "KaDbObjectReactor.h"

class KaDbDatabase;
class KaGeMatrix3d;

// The associative-network clone context of a database: a transient reactor of the database object whose
// class a module registers under the name "KaDbAssocNetCloneCtx". The core only finds it and hands it the
// transform a clone operation applied.
class KA_EXPORT KaDbAssocNetCloneCtx : public KaDbObjectReactor
{
public:
  static constexpr const wchar_t* kClassName = L"KaDbAssocNetCloneCtx";

  // The database's reactor of the registered class; null when the class is not registered or no such
  // reactor is attached.
  static KaSmartPtr<KaDbAssocNetCloneCtx> fromDatabase(const KaDbDatabase* pDb);

  virtual void setActionTransform(const KaGeMatrix3d& xform) = 0;
};

#endif
