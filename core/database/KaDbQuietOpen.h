#ifndef KA_DB_QUIET_OPEN_H
#define KA_DB_QUIET_OPEN_H

#include "KaDb.h"
#include "KaRootExport.h"

#include <cstddef>

class KaRxClass;
class KaDbStub;
class KaDbObject;
class KaDbDatabase;
class KaDbDatabaseReactor;
class KaDbObjectId;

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
// The same, for a stub of pQuietDb (when not null), a database found to open quietly by
// kadbDatabaseOpensQuietly since the last open, close or conversion of any object: its drawing-wide
// conditions are not asked again. A stub of another database is checked in full.
KA_EXPORT bool kadbComposedAsIs(KaDbStub* pStub, const KaDbDatabase* pQuietDb);
// The same for the ids from pIds on (count of them), in their order, up to the first with something to
// convert: its position, count when there is none. A null id, or a stub with any of passedFlags set, is
// passed by unmarked.
KA_EXPORT std::size_t kadbSkipComposedAsIs(const KaDbObjectId* pIds, std::size_t count, KaUInt32 passedFlags,
                                           const KaDbDatabase* pQuietDb);

// True when the drawing-wide conditions of a quiet open hold: the database is single-threaded, pages no
// objects, has no differential undo that saves them and no reactor that hears object events. They change only
// through code that objects, reactors or the caller run: a run of checks between which nothing is opened,
// closed or converted may work them out once.
KA_EXPORT bool kadbDatabaseOpensQuietly(const KaDbDatabase* pDb);
// Tells that something these conditions ask may have changed (a database's threading mode, pager, undo filer
// or reactors, the differential undo switch, a reactor's mark): each database works them out again.
KA_EXPORT void kadbQuietConditionsChanged();

// A class whose open and close hooks do nothing for an object left unchanged, and that takes nothing from
// the change of an object it owns (no override of subOpen, subClose or recvPropagateModify, or overrides
// that act only on changes of the object itself).
KA_EXPORT void kadbSetOpensQuietly(const KaRxClass* pClass, bool quietly);

// The object in the stub when an open of it for read or write (mode) and the close of that open would change
// nothing in it: an object of a class marked as opening quietly that is open in that mode already, or closed
// so that the open's close changes nothing. Null otherwise. The object may be read, and changed without
// the announcement of a change (as through its record), in place of the open; it is not to be held by a
// smart pointer (the release would close it).
KA_EXPORT KaDbObject* kadbQuietlyOpenable(KaDbStub* pStub, KaDb::OpenMode mode);

// An open of the object in the stub in mode (read or write), made as the open protocol would make it, for
// an object whose class opens and closes quietly (either mark above) and that is closed so that the open's
// close would change nothing in it (as kadbQuietlyOpenable finds it) and not erased. Null otherwise, and
// for an object open already. It holds the reference an open holds; kadbCloseQuietOpen ends it.
KA_EXPORT KaDbObject* kadbOpenQuietly(KaDbStub* pStub, KaDb::OpenMode mode);
// The same, the drawing-wide conditions taken as found for pQuietDb (when not null), as for kadbComposedAsIs.
KA_EXPORT KaDbObject* kadbOpenQuietly(KaDbStub* pStub, KaDb::OpenMode mode, const KaDbDatabase* pQuietDb);
// Ends an open of kadbOpenQuietly: an object left unchanged and held by that open alone is marked closed
// as the close protocol would leave it; any other goes through that protocol (its notifications included).
KA_EXPORT void kadbCloseQuietOpen(KaDbObject* pObject);

// A database reactor that hears no object event (opened, modified, appended, erased and the like): the
// database does not call it for them, and opens may be left out while only such reactors are registered.
// Any other reactor of a drawing hears them and keeps every open of its objects. The marks are a plain
// list, read by every thread that closes an object: set them while no drawing is worked on by another
// thread, never from inside a notification, and take a reactor's mark back before it is destroyed (a new
// reactor at its address would hear nothing).
KA_EXPORT void kadbSetReactorIgnoresObjects(const KaDbDatabaseReactor* pReactor, bool ignores);
// True for a reactor marked so.
KA_EXPORT bool kadbReactorIgnoresObjects(const KaDbDatabaseReactor* pReactor);
// True when a reactor of the database may hear object events: one that is not marked, or any while the
// database is not single-threaded. Cheap: the database's stored answer, worked out again only after a change.
KA_EXPORT bool kadbObjectEventsHeard(const KaDbDatabase* pDb);

// True when a change of an object of the database would reach nothing beyond the object: no reactor of the
// drawing may hear object events, no undo records the change (no filer handed out, none kept for
// differential undo) and no transaction holds objects, unless the database's own recording switch is off.
// False for null.
KA_EXPORT bool kadbChangesGoUnseen(const KaDbDatabase* pDb);

// True when announcing a change to the owner in the stub would change nothing: an owner that opens
// quietly for write (as kadbQuietlyOpenable finds it).
KA_EXPORT bool kadbOwnerIgnoresChange(KaDbStub* pOwner);

#endif
