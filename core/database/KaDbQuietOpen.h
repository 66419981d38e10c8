#ifndef KA_DB_QUIET_OPEN_H
#define KA_DB_QUIET_OPEN_H

#include "KaRootExport.h"

class KaRxClass;
class KaDbStub;
class KaDbObject;

// Opens for write that would change nothing are left out: the load conversion of objects with nothing to
// convert, and the owner a changed object is announced to. Each class has to say so itself (those derived
// from it do not inherit the mark: a derived class may add a hook of its own); any other class is opened
// as before.

// True for an object of its class that has nothing to convert on load.
using KaDbComposedAsIsTest = bool (*)(const KaDbObject* pObject);

// A class whose load conversion, owned objects and open and close hooks are those of the base class the
// test stands for (no override of composeForLoad, ownedIds, subOpen or subClose). A null test takes the
// mark back.
KA_EXPORT void kadbSetComposedAsIs(const KaRxClass* pClass, KaDbComposedAsIsTest test);

// True when the object in the stub has nothing to convert on load and an open for write and its close
// would change nothing in it; the stub is then marked as converted.
KA_EXPORT bool kadbComposedAsIs(KaDbStub* pStub);

// A class that takes nothing from the change of an object it owns (no override of recvPropagateModify) and
// whose open and close hooks do nothing for an unchanged object.
KA_EXPORT void kadbSetIgnoresOwnedChanges(const KaRxClass* pClass, bool ignores);

// True when announcing a change to the owner in the stub would change nothing: an owner of a class marked as
// ignoring owned changes that is open for write already, or closed so that the open's close changes nothing.
KA_EXPORT bool kadbOwnerIgnoresChange(KaDbStub* pOwner);

#endif
