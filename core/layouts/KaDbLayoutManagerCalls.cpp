/*
 * Answers the database's layout operations through a table of functions, each of which picks its
 * target anew on every call. The forward template asks the database's host for its layout manager
 * and calls the matching virtual method there, or runs the kadb function directly when the
 * database has no host. A static object hands the table over when this code is loaded and takes it
 * back when it is torn down.
 */
#include "KaDbLayoutCalls.h"
#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaDbLayoutManager.h"
#include "KaDbLayoutOperations.h"
#include "KaError.h"

// The database's layout operations go to its host's layout manager, so that a host's own manager answers
// them; a database made without host services gets what the plain manager does.
namespace
{
// Both callables must return the same type, since the return type is deduced from two return
// statements; the unsigned result of kadbCountLayouts is cast to int for that reason.
template <class Call, class Plain> auto forward(KaDbDatabase* pDb, Call&& call, Plain&& plain)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  KaDbHostAppServices* pHost = pDb->appServices();
  if (!pHost)
    return plain();
  // This pointer holds the manager for the length of the call; pManager is only a view of it.
  KaRxObjectPtr pObject = pHost->layoutManager();
  auto* pManager = dynamic_cast<KaDbLayoutManager*>(pObject.get());
  if (!pManager)
    throw KaError(eNotThatKindOfClass, KaString(L"KaDbLayoutManager"));
  return call(pManager);
}

// The entries are matched by position, so their order must stay that of the members of
// KaDbLayoutCalls.
const KaDbLayoutCalls g_calls{
    [](KaDbDatabase* pDb, const KaDbObjectId& id) {
      forward(pDb, [&](KaDbLayoutManager* p) { p->setCurrentLayout(pDb, id); }, [&] { kadbSetCurrentLayout(pDb, id); });
    },
    [](KaDbDatabase* pDb, bool active) {
      return forward(pDb, [&](KaDbLayoutManager* p) { return p->findActiveLayout(pDb, active); },
                     [&] { return kadbFindActiveLayout(pDb, active); });
    },
    [](KaDbDatabase* pDb) {
      return forward(pDb, [&](KaDbLayoutManager* p) { return p->getActiveLayoutBTRId(pDb); },
                     [&] { return kadbActiveLayoutBlockId(pDb); });
    },
    [](KaDbDatabase* pDb, const KaString& name) {
      return forward(pDb, [&](KaDbLayoutManager* p) { return p->findLayoutNamed(pDb, name); },
                     [&] { return kadbFindLayoutNamed(pDb, name); });
    },
    [](KaDbDatabase* pDb, const KaString& name) {
      forward(pDb, [&](KaDbLayoutManager* p) { p->deleteLayout(pDb, name); }, [&] { kadbDeleteLayout(pDb, name); });
    },
    [](KaDbDatabase* pDb, const KaString& name, KaDbObjectId* pBlockId) {
      return forward(pDb, [&](KaDbLayoutManager* p) { return p->createLayout(pDb, name, pBlockId); },
                     [&] { return kadbCreateLayout(pDb, name, pBlockId); });
    },
    [](KaDbDatabase* pDb) {
      return forward(pDb, [&](KaDbLayoutManager* p) { return p->countLayouts(pDb); },
                     [&] { return int(kadbCountLayouts(pDb)); });
    },
    [](KaDbDatabase* pDb, const KaString& oldName, const KaString& newName) {
      forward(pDb, [&](KaDbLayoutManager* p) { p->renameLayout(pDb, oldName, newName); },
              [&] { kadbRenameLayout(pDb, oldName, newName); });
    },
};

struct Installer
{
  Installer() { kadbSetLayoutCalls(&g_calls); }
  ~Installer() { kadbSetLayoutCalls(nullptr); }
} const g_installer;
} // namespace
