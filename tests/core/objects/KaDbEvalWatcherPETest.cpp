/*
 * Checks how notices about a watched object reach an extension attached to the class of its
 * watcher. KaDbObjectImpl passes both objects on to that extension, and the test watchers record
 * each call for comparison. An extension is attached with addX() and taken off with delX() before
 * its local variable ends, because the class descriptor is shared and lives longer.
 */
#include "KaCoreFixture.h"
#include "KaDbEvalWatcherPE.h"
#include "KaDbObjectImpl.h"
#include "KaStaticRxObject.h"

#include <vector>

namespace
{
// The objects are compared by address, so a record matches only the very same pair; pWatched may
// be null.
struct Call
{
  const char* what;
  KaDbObject* pObject;
  const KaDbObject* pWatched;
  bool operator==(const Call&) const = default;
};

// Leaves openedForModify() to the base class, so that notice adds no record here.
class Watcher : public KaStaticRxObject<KaDbEvalWatcherPE>
{
public:
  void modified(KaDbObject* pObject, const KaDbObject* pWatched) override { calls.push_back({"modified", pObject, pWatched}); }
  std::vector<Call> calls;
};

// Records both kinds of notice in one list, which also shows their order.
class OpenWatcher : public Watcher
{
public:
  void openedForModify(KaDbObject* pObject, const KaDbObject* pWatched) override
  {
    calls.push_back({"openedForModify", pObject, pWatched});
  }
};

using EvalWatcher = KaCoreTest;
} // namespace

TEST_F(EvalWatcher, TheClassIsRegisteredAndMakesNoObject)
{
  ASSERT_NE(KaDbEvalWatcherPE::desc(), nullptr);
  EXPECT_EQ(KaDbEvalWatcherPE::desc()->name(), KaString(L"KaDbEvalWatcherPE"));
  EXPECT_TRUE(KaDbEvalWatcherPE::desc()->create().isNull());
}

// Each notification goes to the extension of the watcher's class, with the watcher and the watched
// object; the second has an empty default; an object without the extension hears nothing.
TEST_F(EvalWatcher, NotificationsReachTheExtensionOfTheWatchersClassOnly)
{
  KaSmartPtr<KaTestObject> pWatcher = newObject();
  KaSmartPtr<KaTestObject> pWatched = newObject();
  // No extension is attached yet, so these calls, one with a null watcher, must simply return.
  KaDbObjectImpl::modified(pWatcher.get(), pWatched.get());
  KaDbObjectImpl::openedForModify(pWatcher.get(), pWatched.get());
  KaDbObjectImpl::modified(nullptr, pWatched.get());

  Watcher plain;
  KaTestObject::desc()->addX(KaDbEvalWatcherPE::desc(), &plain);
  KaDbObjectImpl::modified(pWatcher.get(), pWatched.get());
  KaDbObjectImpl::openedForModify(pWatcher.get(), pWatched.get());
  EXPECT_EQ(plain.calls, (std::vector<Call>{{"modified", pWatcher.get(), pWatched.get()}}));
  KaTestObject::desc()->delX(KaDbEvalWatcherPE::desc());

  OpenWatcher open;
  KaTestObject::desc()->addX(KaDbEvalWatcherPE::desc(), &open);
  KaDbObjectImpl::openedForModify(pWatcher.get(), pWatched.get());
  // A null watched object does not stop the notice; it is handed on as null.
  KaDbObjectImpl::modified(pWatcher.get(), nullptr);
  EXPECT_EQ(open.calls, (std::vector<Call>{{"openedForModify", pWatcher.get(), pWatched.get()},
                                           {"modified", pWatcher.get(), nullptr}}));
  KaTestObject::desc()->delX(KaDbEvalWatcherPE::desc());
  // After delX() the same call must add nothing, so the list stays at two records.
  KaDbObjectImpl::modified(pWatcher.get(), pWatched.get());
  EXPECT_EQ(open.calls.size(), 2u);
}
