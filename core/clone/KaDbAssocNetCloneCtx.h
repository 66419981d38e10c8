#ifndef KA_DB_ASSOC_NET_CLONE_CTX_H
#define KA_DB_ASSOC_NET_CLONE_CTX_H

#include "KaDbObjectReactor.h"
#include "KaSmartPtr.h"

class KaDbDatabase;
class KaGeMatrix3d;

// What the core asks of the associative networks' clone context, a reactor that the module of the
// associative networks attaches to a database while objects are copied into it. The class itself is that
// module's: the core finds it by its registered name and only hands it the transform a copy went through.
class KA_EXPORT KaDbAssocNetCloneCtx : public KaDbObjectReactor
{
public:
  // The name the module registers the class under.
  static constexpr const wchar_t* kClassName = L"KaDbAssocNetCloneCtx";

  // The context attached to the database, or null when the class is not registered or none is attached.
  static KaSmartPtr<KaDbAssocNetCloneCtx> fromDatabase(const KaDbDatabase* pDb);

  virtual void setActionTransform(const KaGeMatrix3d& transform) = 0;
};

#endif
