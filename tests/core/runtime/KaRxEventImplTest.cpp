/*
 * Tests an event source that passes each announcement on to a list of registered reactors. The two
 * notification tables are expanded several times here, into the overrides of the recording
 * reactors, into a fire and a keys method per row in Values, and into the array kAnnouncements, so
 * loops over that array follow the tables. A test registers recorders with m_source, fires a row,
 * and reads from the shared Journal who was told what, in which order and with which arguments.
 * Through onNotify a recorder can throw or change the reactor list in the middle of a delivery.
 * The tests settle order, rollback after a failure, vetoes, list changes and ownership.
 */
#include "DaRodudoImpl.h"
#include "KaRxInit.h"
#include "KaRxObjectImpl.h"
#include "KaStaticRxObject.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Keys = std::vector<std::uintptr_t>;

// What identifies an argument as passed on unchanged: pointers and plain values by value, everything
// passed by reference by its address. Called qualified: argument-dependent lookup would need the
// complete classes of arrays of ids, which are not built yet.
struct ArgKeys
{
  // A copy made on the way would have another address and so another key. A bool or a number
  // passed by reference is still keyed by its value.
  template <class T>
  static std::uintptr_t of(const T& v)
  {
    if constexpr (std::is_pointer_v<T>)
      return reinterpret_cast<std::uintptr_t>(v);
    else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
      return static_cast<std::uintptr_t>(v);
    else
      return reinterpret_cast<std::uintptr_t>(std::addressof(v));
  }

  // The braces keep the keys in parameter order, so swapped arguments show up as a different list.
  template <class... T>
  static Keys all(const T&... v)
  {
    return {of(v)...};
  }
};

// Databases, id mappings and ids are not built yet; the source only passes them along, never
// touching them, so any distinct address serves.
template <class T>
T& placeholder()
{
  // A static in a function template exists once per type, so each type has its own address and
  // repeated calls return the same one. The alignment suits any ordinary class.
  alignas(std::max_align_t) static unsigned char storage[64];
  return *reinterpret_cast<T*>(storage);
}

// Gives 0x100, 0x200 and so on: distinct, not null for the numbers used, and only ever compared as
// addresses.
KaDbDatabase* fakeDatabase(std::uintptr_t n)
{
  return reinterpret_cast<KaDbDatabase*>(n * 0x100);
}

struct Entry
{
  std::string who;
  std::string tag;
  Keys keys;
};

// Shared by all recorders of a test, so the order of the entries is the order of delivery across
// reactors.
struct Journal
{
  std::vector<Entry> entries;
  // Counts destroyed recorders, which lets the ownership tests see when the source lets go of one.
  int destroyed = 0;

  std::vector<std::string> of(const std::string& who) const
  {
    std::vector<std::string> tags;
    for (const auto& e : entries)
      if (e.who == who)
        tags.push_back(e.tag);
    return tags;
  }
  std::vector<std::string> all() const
  {
    std::vector<std::string> lines;
    for (const auto& e : entries)
      lines.push_back(e.who + ":" + e.tag);
    return lines;
  }
};

// The recording half of a reactor, combined by inheritance with the interface under test. It keeps
// a reference to the journal, which must outlive it because even the destructor writes there.
class Recording
{
public:
  Recording(std::string name, Journal& journal) : m_name(std::move(name)), m_journal(journal) {}
  virtual ~Recording() { ++m_journal.destroyed; }

  // Runs after a notification is recorded; tests make reactors throw or change the list here.
  std::function<void(const std::string& tag)> onNotify;

protected:
  // The entry is stored before onNotify runs, so a notification that throws still appears in the
  // journal.
  void record(const char* tag, Keys keys)
  {
    m_journal.entries.push_back({m_name, tag, std::move(keys)});
    if (onNotify)
      onNotify(tag);
  }

private:
  std::string m_name;
  Journal& m_journal;
};

// Reactors overriding every notification of the table: each records itself, then does what the
// interface does by default.
#define KA_RECORD(Tag, Name, Params, Args, ...) \
  void Name Params override                     \
  {                                             \
    record(#Tag, ArgKeys::all Args);                 \
    Base::Name Args;                            \
  }

// Base names the interface whose default each generated override calls after recording.
class EventRecorder : public KaRxEventReactor, public Recording
{
public:
  using Base = KaRxEventReactor;
  using Recording::Recording;
  KA_RX_EVENT_NOTIFICATIONS(KA_RECORD)
};

// Expands both tables, so it also hears the rows meant for plain event reactors. Calling the base
// version matters here: the default for the vetoable start passes on to xrefSubCommandStart, which
// is then recorded as well.
class EditorRecorder : public DaRodudoReactor, public Recording
{
public:
  using Base = DaRodudoReactor;
  using Recording::Recording;
  KA_RX_EVENT_NOTIFICATIONS(KA_RECORD)
  KA_RX_EDITOR_NOTIFICATIONS(KA_RECORD)
};
#undef KA_RECORD

using StaticEventRecorder = KaStaticRxObject<EventRecorder>;
using StaticEditorRecorder = KaStaticRxObject<EditorRecorder>;

// One value per parameter name of the table; each announced row becomes a fire operation and the
// keys its reactors must receive.
struct Values
{
  // Each database has its own address, so a source that mixes up destination, origin or host is
  // caught by the keys.
  KaDbDatabase* pDb = fakeDatabase(1);
  KaDbDatabase* pTo = fakeDatabase(2);
  KaDbDatabase* pFrom = fakeDatabase(3);
  KaDbDatabase* pHostDb = fakeDatabase(4);
  KaDbDatabase* pXrefDb = fakeDatabase(5);
  KaString blockName = L"DOOR";
  KaString xrefName = L"SITE";
  KaString path = L"/plans/site.dwg";
  KaString varName = L"TDUPDATE";
  KaGeMatrix3d xform = KaGeMatrix3d::translation({1, 2, 3});
  KaGePoint3d basePoint{4, 5, 6};
  KaDbIdMapping& idMap = placeholder<KaDbIdMapping>();
  const KaDbObjectId& blockId = placeholder<KaDbObjectId>();
  const KaDbObjectIdArray& blockIds = placeholder<KaDbObjectIdArray>();
  KaStringArray blockNames;
  KaStringArray paths;
  KaXrefSubCommand subCommand = static_cast<KaXrefSubCommand>(3);
  // Passed to the vetoable start by reference, and read by the veto tests afterwards.
  bool vetoed = false;
  int activity = 7;

// Rows the source does not announce get neither a fire nor a keys method.
#define KA_VALUES_NOT_FIRED(Tag, Name, Args)
// Args brings its own parentheses, and the names in it resolve to members of Values. One argument
// list therefore serves both to fire the row and to compute the keys expected from it.
#define KA_VALUES_PLAIN(Tag, Name, Args)                          \
  void fire_##Tag(KaRxEventImpl* pSource) { pSource->fire_##Name Args; } \
  Keys keys_##Tag() { return ArgKeys::all Args; }
#define KA_VALUES_ROLLBACK(Tag, Name, Args) KA_VALUES_PLAIN(Tag, Name, Args)
// The Delivery column completes the macro name, so a new kind of delivery needs its own KA_VALUES_
// macro, and a KA_CASE_ one below.
#define KA_VALUES(Tag, Name, Params, Args, Delivery, ...) KA_VALUES_##Delivery(Tag, Name, Args)
  KA_RX_EVENT_NOTIFICATIONS(KA_VALUES)
  KA_RX_EDITOR_NOTIFICATIONS(KA_VALUES)
#undef KA_VALUES
};

struct Announcement
{
  const char* tag;
  // True for rows of the editor table, which reactors of the plain event interface never hear.
  bool editorsOnly;
  const char* rollbackTag; // null for plain delivery
  // Pointers to members, so that a loop can fire any row and fetch its keys without knowing its
  // signature.
  void (Values::*fire)(KaRxEventImpl*);
  Keys (Values::*keys)();
};

#define KA_CASE_NOT_FIRED(Editors, Tag, ...)
#define KA_CASE_PLAIN(Editors, Tag, ...) {#Tag, Editors, nullptr, &Values::fire_##Tag, &Values::keys_##Tag},
// A rollback row has two more columns; the name of the notification that undoes it becomes
// rollbackTag.
#define KA_CASE_ROLLBACK(Editors, Tag, RollbackName, RollbackArgs) \
  {#Tag, Editors, #RollbackName, &Values::fire_##Tag, &Values::keys_##Tag},
// The flag put in front tells the tables apart; everything after Delivery travels on as variable
// arguments.
#define KA_EVENT_CASE(Tag, Name, Params, Args, Delivery, ...) KA_CASE_##Delivery(false, Tag, __VA_ARGS__)
#define KA_EDITOR_CASE(Tag, Name, Params, Args, Delivery, ...) KA_CASE_##Delivery(true, Tag, __VA_ARGS__)
const Announcement kAnnouncements[] = {
    KA_RX_EVENT_NOTIFICATIONS(KA_EVENT_CASE) KA_RX_EDITOR_NOTIFICATIONS(KA_EDITOR_CASE)};
#undef KA_EVENT_CASE
#undef KA_EDITOR_CASE

// Throws for an unknown tag, so a misspelt name in a test fails at once and does not fire nothing.
const Announcement& announcement(const std::string& tag)
{
  for (const auto& a : kAnnouncements)
    if (tag == a.tag)
      return a;
  throw std::logic_error("no announcement " + tag);
}

class EventSource : public ::testing::Test
{
protected:
  // Interfaces are registered before the implementations, and the source is created last because
  // its descriptor must exist by then. It is created as a DaRodudoImpl but held as a
  // KaRxEventImpl, which is enough to fire the rows of both tables.
  void SetUp() override
  {
    karxInitialize(&m_services);
    KaRxEvent::rxInit();
    DaRodudo::rxInit();
    KaRxEventImpl::rxInit();
    DaRodudoImpl::rxInit();
    KaRxEventReactor::rxInit();
    DaRodudoReactor::rxInit();
    m_source = KaSmartPtr<KaRxEventImpl>(DaRodudoImpl::desc()->create());
  }
  void TearDown() override
  {
    // The source goes first, while its class is still registered; the classes then follow in
    // exactly the reverse order of SetUp.
    m_source = nullptr;
    DaRodudoReactor::rxUninit();
    KaRxEventReactor::rxUninit();
    DaRodudoImpl::rxUninit();
    KaRxEventImpl::rxUninit();
    DaRodudo::rxUninit();
    KaRxEvent::rxUninit();
    karxUninitialize();
  }

  void fire(const std::string& tag)
  {
    const Announcement& a = announcement(tag);
    (m_values.*a.fire)(m_source.get());
  }

  // Static reactors outlive the source: the source may still hold them when a test ends.
  EventRecorder& eventReactor(const char* name)
  {
    // Reactors live on the heap behind unique_ptr, so the returned reference stays valid when the
    // vector grows.
    return *m_eventReactors.emplace_back(std::make_unique<StaticEventRecorder>(name, m_journal));
  }
  EditorRecorder& editorReactor(const char* name)
  {
    return *m_editorReactors.emplace_back(std::make_unique<StaticEditorRecorder>(name, m_journal));
  }

  KaRxSystemServices m_services;
  Values m_values;
  // Declared before the reactors: members are destroyed in reverse order, and each recorder still
  // counts itself here when it goes.
  Journal m_journal;
  std::vector<std::unique_ptr<StaticEventRecorder>> m_eventReactors;
  std::vector<std::unique_ptr<StaticEditorRecorder>> m_editorReactors;
  KaStaticRxObject<DaRodudoReactor> m_silent; // overrides nothing
  KaSmartPtr<KaRxEventImpl> m_source;
};

using Tags = std::vector<std::string>;

TEST_F(EventSource, EveryAnnouncementReachesItsAudienceWithItsArguments)
{
  auto& plain = eventReactor("plain");
  auto& editor = editorReactor("editor");
  m_source->addReactor(&plain);
  m_source->addReactor(&m_silent); // hears everything, does nothing
  m_source->addReactor(&editor);
  for (const auto& a : kAnnouncements)
  {
    SCOPED_TRACE(a.tag);
    // Leaves only the entries of the current row, so the tags can be compared as whole lists.
    m_journal.entries.clear();
    (m_values.*a.fire)(m_source.get());
    EXPECT_EQ(m_journal.of("plain"), a.editorsOnly ? Tags{} : Tags{a.tag});
    Tags editorTags{a.tag};
    // An editor reactor hears the vetoable start through its own five-argument form.
    if (std::string(a.tag) == "xrefSubCommandStartVetoable")
      editorTags.push_back("xrefSubCommandStart");
    EXPECT_EQ(m_journal.of("editor"), editorTags);
    for (const auto& e : m_journal.entries)
    {
      // The extra xrefSubCommandStart entry has its own tag and argument list, so only entries of
      // the fired row are compared with its keys.
      if (e.tag == a.tag)
      {
        EXPECT_EQ(e.keys, (m_values.*a.keys)());
      }
    }
  }
}

TEST_F(EventSource, ReactorsAreToldInRegistrationOrder)
{
  auto& a = eventReactor("a");
  auto& b = eventReactor("b");
  auto& c = eventReactor("c");
  // Registered in another order than created and named, so only the order of registration can
  // explain the result.
  m_source->addReactor(&b);
  m_source->addReactor(&a);
  m_source->addReactor(&c);
  fire("endDeepClone");
  EXPECT_EQ(m_journal.all(), (Tags{"b:endDeepClone", "a:endDeepClone", "c:endDeepClone"}));
}

TEST_F(EventSource, FailureRollsBackEveryReactorToldSoFar)
{
  for (const auto& a : kAnnouncements)
  {
    if (!a.rollbackTag)
      continue;
    SCOPED_TRACE(a.tag);
    m_journal.entries.clear();
    // Fresh recorders for each row; those of earlier rows have left the source but stay in the
    // fixture.
    auto& first = editorReactor("1");
    auto& second = editorReactor("2");
    auto& third = editorReactor("3");
    // Editor recorders hear every row; the vetoable start is left to the veto tests, as an editor
    // reactor hears it twice.
    if (std::string(a.tag) == "xrefSubCommandStartVetoable")
      continue;
    second.onNotify = [&](const std::string& tag) {
      // Throws for the row itself only, so that the rollback notification which follows gets
      // through.
      if (tag == a.tag)
        throw std::runtime_error("refused");
    };
    for (auto* r : {&first, &second, &third})
      m_source->addReactor(r);
    EXPECT_THROW((m_values.*a.fire)(m_source.get()), std::runtime_error);
    // The reactor that failed is rolled back too, after those before it, while the third hears
    // neither the announcement nor the rollback.
    EXPECT_EQ(m_journal.all(), (Tags{std::string("1:") + a.tag, std::string("2:") + a.tag,
                                     std::string("1:") + a.rollbackTag, std::string("2:") + a.rollbackTag}));
    // The list must be empty again, or the next row would also be told to these three.
    for (auto* r : {&first, &second, &third})
      m_source->removeReactor(r);
  }
}

TEST_F(EventSource, RollbackOfBeginWblockCarriesTheDestination)
{
  auto& first = eventReactor("1");
  auto& second = eventReactor("2");
  auto& third = eventReactor("3");
  second.onNotify = [](const std::string& tag) {
    if (tag == "beginWblockAll")
      throw KaError(eInvalidInput);
  };
  for (auto* r : {&first, &second, &third})
    m_source->addReactor(r);
  try
  {
    fire("beginWblockAll");
    FAIL() << "no exception";
  }
  catch (const KaError& e)
  {
    // The error of the reactor arrives with its code intact after the rollback.
    EXPECT_EQ(e.code(), eInvalidInput);
  }
  // Ends the test on a mismatch, since the next lines index entries 2 and 3, the two rollbacks.
  ASSERT_EQ(m_journal.all(), (Tags{"1:beginWblockAll", "2:beginWblockAll", "1:abortWblock", "2:abortWblock"}));
  // The rollback has its own arguments: just the destination database, not the list of the failed
  // announcement.
  EXPECT_EQ(m_journal.entries[2].keys, ArgKeys::all(m_values.pTo));
  EXPECT_EQ(m_journal.entries[3].keys, ArgKeys::all(m_values.pTo));
}

TEST_F(EventSource, FailingRollbackDoesNotStopTheOthersAndTheFirstFailureWins)
{
  auto& first = eventReactor("1");
  auto& second = eventReactor("2");
  first.onNotify = [](const std::string& tag) {
    // Thrown while the rollback is under way; the second reactor must still get its abortInsert.
    if (tag == "abortInsert")
      throw std::logic_error("rollback failed");
  };
  second.onNotify = [](const std::string& tag) {
    if (tag == "otherInsert")
      throw std::runtime_error("insert refused");
  };
  m_source->addReactor(&first);
  m_source->addReactor(&second);
  // The two exception types are unrelated, so this tells the original failure from the one in the
  // rollback.
  EXPECT_THROW(fire("otherInsert"), std::runtime_error);
  EXPECT_EQ(m_journal.all(), (Tags{"1:otherInsert", "2:otherInsert", "1:abortInsert", "2:abortInsert"}));
}

TEST_F(EventSource, PlainFailureStillTellsTheRestAndReachesTheAnnouncer)
{
  for (const auto& a : kAnnouncements)
  {
    if (a.rollbackTag)
      continue;
    SCOPED_TRACE(a.tag);
    m_journal.entries.clear();
    auto& first = editorReactor("1");
    auto& second = editorReactor("2");
    auto& third = editorReactor("3");
    // Two reactors fail with different types: the first failure must reach the caller, and the
    // third reactor must be told regardless. There is no rollback for these rows.
    first.onNotify = [&](const std::string& tag) {
      if (tag == a.tag)
        throw std::runtime_error("first");
    };
    second.onNotify = [&](const std::string& tag) {
      if (tag == a.tag)
        throw std::logic_error("second");
    };
    for (auto* r : {&first, &second, &third})
      m_source->addReactor(r);
    EXPECT_THROW((m_values.*a.fire)(m_source.get()), std::runtime_error);
    EXPECT_EQ(m_journal.of("3"), Tags{a.tag});
    for (auto* r : {&first, &second, &third})
      m_source->removeReactor(r);
  }
}

TEST_F(EventSource, MutexIsFreeAfterAFailedDelivery)
{
  auto& thrower = eventReactor("t");
  thrower.onNotify = [](const std::string&) { throw std::runtime_error("no"); };
  m_source->addReactor(&thrower);
  EXPECT_THROW(fire("databaseConstructed"), std::runtime_error);
  // Together the two fires cover a delivery with rollback and one without, as the count at the end
  // shows.
  EXPECT_THROW(fire("beginDeepCloneXlation"), std::runtime_error);
  // Another thread would wait forever on a mutex left locked.
  std::thread other([&] { m_source->removeReactor(&thrower); });
  other.join();
  fire("databaseConstructed");
  // The three entries stem from the two failed fires, one of which also recorded a rollback; the
  // last fire adds none because the only reactor is gone.
  EXPECT_EQ(m_journal.entries.size(), 3u);
}

TEST_F(EventSource, RegisteringTwiceKeepsOneEntry)
{
  auto pReactor = KaRxObjectImpl<EventRecorder>::createObject("r", m_journal);
  m_source->addReactor(pReactor);
  m_source->addReactor(pReactor);
  EXPECT_EQ(pReactor->numRefs(), 2); // ours and one for the list
  fire("endInsert");
  EXPECT_EQ(m_journal.of("r"), Tags{"endInsert"});
  // One removal is enough after two registrations, since the second did not add an entry.
  m_source->removeReactor(pReactor);
  EXPECT_EQ(pReactor->numRefs(), 1);
  fire("endInsert");
  EXPECT_EQ(m_journal.of("r"), Tags{"endInsert"});
}

TEST_F(EventSource, RemovingAnUnregisteredReactorChangesNothing)
{
  auto& registered = eventReactor("r");
  auto& stranger = eventReactor("s");
  m_source->addReactor(&registered);
  // Removing a reactor that is not in the list, or null, is silently ignored, whereas adding null
  // throws.
  EXPECT_NO_THROW(m_source->removeReactor(&stranger));
  EXPECT_NO_THROW(m_source->removeReactor(nullptr));
  fire("endInsert");
  EXPECT_EQ(m_journal.all(), Tags{"r:endInsert"});
  EXPECT_THROW(m_source->addReactor(nullptr), KaError);
}

TEST_F(EventSource, ReactorRemovingItselfIsToldOnce)
{
  auto& self = eventReactor("self");
  auto& next = eventReactor("next");
  // Shortens the list during delivery; the reactor behind it must still get its turn in the same
  // round.
  self.onNotify = [&](const std::string&) { m_source->removeReactor(&self); };
  m_source->addReactor(&self);
  m_source->addReactor(&next);
  fire("endWblock");
  fire("endWblock");
  EXPECT_EQ(m_journal.all(), (Tags{"self:endWblock", "next:endWblock", "next:endWblock"}));
}

TEST_F(EventSource, ReactorRemovedDuringDeliveryIsNotToldAnyMore)
{
  auto& remover = eventReactor("remover");
  auto& victim = eventReactor("victim");
  // The victim was in the list when delivery began, but registration is checked again when its
  // turn comes.
  remover.onNotify = [&](const std::string&) { m_source->removeReactor(&victim); };
  m_source->addReactor(&remover);
  m_source->addReactor(&victim);
  fire("beginDeepClone");
  EXPECT_EQ(m_journal.all(), Tags{"remover:beginDeepClone"});
}

TEST_F(EventSource, ReactorRemovedAndReaddedBeforeItsTurnIsTold)
{
  auto& mover = eventReactor("mover");
  auto& later = eventReactor("later");
  // What counts is being registered when the turn comes, so having been away in between does no
  // harm.
  mover.onNotify = [&](const std::string&) {
    m_source->removeReactor(&later);
    m_source->addReactor(&later);
  };
  m_source->addReactor(&mover);
  m_source->addReactor(&later);
  fire("wblockNotice");
  EXPECT_EQ(m_journal.all(), (Tags{"mover:wblockNotice", "later:wblockNotice"}));
}

TEST_F(EventSource, ReactorAddedDuringDeliveryWaitsForTheNextOne)
{
  auto& adder = eventReactor("adder");
  auto& newcomer = eventReactor("new");
  // A delivery reaches only reactors that were in the list when it began. The second fire adds the
  // same reactor again, which leaves one entry.
  adder.onNotify = [&](const std::string&) { m_source->addReactor(&newcomer); };
  m_source->addReactor(&adder);
  fire("abortDeepClone");
  EXPECT_EQ(m_journal.of("new"), Tags{});
  fire("abortDeepClone");
  EXPECT_EQ(m_journal.of("new"), Tags{"abortDeepClone"});
}

TEST_F(EventSource, NestedDeliveryFromInsideANotification)
{
  auto& r = eventReactor("r");
  r.onNotify = [&](const std::string& tag) {
    // The tag test ends the recursion, as the nested endInsert runs this same function. The nested
    // fire must also complete while the outer delivery is still going on.
    if (tag == "beginInsertByName")
      fire("endInsert");
  };
  m_source->addReactor(&r);
  fire("beginInsertByName");
  EXPECT_EQ(m_journal.all(), (Tags{"r:beginInsertByName", "r:endInsert"}));
}

TEST_F(EventSource, DeliveryKeepsARemovedCountedReactorAliveUntilItEnds)
{
  auto pVictim = KaRxObjectImpl<EventRecorder>::createObject("victim", m_journal);
  auto& remover = eventReactor("remover");
  // Neither 0 nor 1, so the check below also proves that the lambda ran.
  int destroyedDuringDelivery = -1;
  remover.onNotify = [&](const std::string&) {
    m_source->removeReactor(pVictim);
    pVictim = nullptr; // the last reference outside the delivery
    destroyedDuringDelivery = m_journal.destroyed;
  };
  m_source->addReactor(&remover);
  m_source->addReactor(pVictim);
  fire("databaseToBeDestroyed");
  // With the list entry and pVictim gone, only the running delivery can still hold the reactor; it
  // is released when the delivery ends.
  EXPECT_EQ(destroyedDuringDelivery, 0);
  EXPECT_EQ(m_journal.destroyed, 1);
  // Kept alive, but not told: it was no longer registered when its turn came.
  EXPECT_EQ(m_journal.all(), Tags{"remover:databaseToBeDestroyed"});
}

TEST_F(EventSource, SourceReleasesCountedReactorsAndLeavesStaticOnes)
{
  auto pCounted = KaRxObjectImpl<EventRecorder>::createObject("counted", m_journal);
  auto& fixed = eventReactor("fixed");
  m_source->addReactor(pCounted);
  m_source->addReactor(&fixed);
  EXPECT_EQ(pCounted->numRefs(), 2);
  m_source = nullptr;
  // Destroying the source gives back the reference of its list, and the static reactor is left
  // alone, so nothing has been destroyed yet.
  EXPECT_EQ(pCounted->numRefs(), 1);
  EXPECT_EQ(m_journal.destroyed, 0);
  // A counted reactor whose only reference is the list lives as long as the registration.
  m_source = KaSmartPtr<KaRxEventImpl>(DaRodudoImpl::desc()->create());
  m_source->addReactor(pCounted);
  // Now the list holds the only reference, so the next release of the source destroys the reactor.
  pCounted = nullptr;
  EXPECT_EQ(m_journal.destroyed, 0);
  m_source = nullptr;
  EXPECT_EQ(m_journal.destroyed, 1);
}

TEST_F(EventSource, EditorVetoesAnXrefSubCommandWithAKaError)
{
  auto& vetoer = editorReactor("vetoer");
  auto& next = editorReactor("next");
  vetoer.onNotify = [](const std::string& tag) {
    // Throws only in the five-argument form, which the vetoable start reaches through the default
    // of the interface.
    if (tag == "xrefSubCommandStart")
      throw KaError(eNotApplicable);
  };
  m_source->addReactor(&vetoer);
  m_source->addReactor(&next);
  // Does not throw: a KaError from the editor start is taken as a veto and reported through the
  // flag, and the reactors after it are still told.
  fire("xrefSubCommandStartVetoable");
  EXPECT_TRUE(m_values.vetoed);
  EXPECT_EQ(m_journal.of("next"), (Tags{"xrefSubCommandStartVetoable", "xrefSubCommandStart"}));
  EXPECT_EQ(m_journal.of("vetoer"), (Tags{"xrefSubCommandStartVetoable", "xrefSubCommandStart"}));
}

TEST_F(EventSource, OtherFailureOfTheEditorStartRollsBack)
{
  auto& first = editorReactor("1");
  auto& failing = editorReactor("2");
  auto& third = editorReactor("3");
  // Anything other than a KaError is a real failure: no veto is recorded, the reactors told so far
  // are rolled back, and the exception reaches the caller.
  failing.onNotify = [](const std::string& tag) {
    if (tag == "xrefSubCommandStart")
      throw std::runtime_error("broken");
  };
  for (auto* r : {&first, &failing, &third})
    m_source->addReactor(r);
  EXPECT_THROW(fire("xrefSubCommandStartVetoable"), std::runtime_error);
  EXPECT_FALSE(m_values.vetoed);
  EXPECT_EQ(m_journal.of("1"),
            (Tags{"xrefSubCommandStartVetoable", "xrefSubCommandStart", "xrefSubCommandAborted"}));
  EXPECT_EQ(m_journal.of("2"),
            (Tags{"xrefSubCommandStartVetoable", "xrefSubCommandStart", "xrefSubCommandAborted"}));
  EXPECT_EQ(m_journal.of("3"), Tags{});
  for (const auto& e : m_journal.entries)
  {
    if (e.tag == "xrefSubCommandAborted")
    {
      // The abort repeats the arguments of the start without the veto flag.
      EXPECT_EQ(e.keys, ArgKeys::all(m_values.pHostDb, m_values.subCommand, m_values.blockIds,
                                     m_values.blockNames, m_values.paths));
    }
  }
}

// A registered object of the event interface that is not the implementation.
class ForeignEvent : public KaRxEvent
{
public:
  // Empty, because the class only has to be found in the registry and then fail the conversion to
  // the implementation.
  void addReactor(KaRxEventReactor*) override {}
  void removeReactor(KaRxEventReactor*) override {}
};

TEST_F(EventSource, LookupThroughTheSystemRegistry)
{
  // The fixture creates a source but does not enter it in the registry, so both lookups start out
  // null.
  EXPECT_TRUE(karxEvent().isNull());
  EXPECT_TRUE(kaedEditor().isNull());

  KaRxDictionary* pRegistry = karxSysRegistry();
  // One object stands under both names, and each lookup must return it as its own interface.
  pRegistry->putAt(L"KaRxEvent", m_source);
  pRegistry->putAt(L"DaRodudo", m_source);
  EXPECT_EQ(karxEvent().get(), static_cast<KaRxEvent*>(m_source.get()));
  EXPECT_EQ(kaedEditor().get(), static_cast<DaRodudo*>(m_source.get()));
  // The announcers' conversion.
  EXPECT_EQ(KaSmartPtr<DaRodudoImpl>(kaedEditor()).get(), m_source.get());

  KaStaticRxObject<ForeignEvent> foreign;
  pRegistry->putAt(L"KaRxEvent", &foreign);
  ASSERT_FALSE(karxEvent().isNull());
  try
  {
    // The lookup accepts any KaRxEvent, but converting it to the implementation throws for a
    // foreign one and does not give null.
    KaSmartPtr<KaRxEventImpl> pImpl(karxEvent());
    FAIL() << "converted";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eNotThatKindOfClass);
  }

  auto& notAnEventSource = eventReactor("x");
  // Replaces the foreign object with one that is no event source at all; the lookup checks the
  // class and gives null.
  pRegistry->putAt(L"KaRxEvent", &notAnEventSource);
  EXPECT_TRUE(karxEvent().isNull());

  // Takes the objects of this test out of the registry before they go away and before TearDown
  // releases the source.
  pRegistry->remove(L"KaRxEvent");
  pRegistry->remove(L"DaRodudo");
  EXPECT_TRUE(karxEvent().isNull());
}

// Deliberately without the fixture: the lookups must cope when the test has started no runtime.
TEST(EventSourceBeforeStart, LookupsGiveNull)
{
  EXPECT_TRUE(karxEvent().isNull());
  EXPECT_TRUE(kaedEditor().isNull());
}

TEST_F(EventSource, EditorReactorIsAnEventReactorButNotTheOtherWayRound)
{
  auto& plain = eventReactor("p");
  auto& editor = editorReactor("e");
  // A cast to an interface the object lacks gives null, so code that handles editors can sort out
  // plain reactors this way.
  EXPECT_TRUE(DaRodudoReactor::cast(&plain).isNull());
  EXPECT_FALSE(DaRodudoReactor::cast(&editor).isNull());
  EXPECT_FALSE(KaRxEventReactor::cast(&editor).isNull());
  EXPECT_TRUE(m_source->isKindOf(DaRodudo::desc()));
  EXPECT_TRUE(m_source->isKindOf(KaRxEvent::desc()));
}
} // namespace
