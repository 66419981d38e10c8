/*
 * Pins the binary layout of the database reactor: which notification sits in which virtual-table
 * slot, and under which name. One list macro is expanded twice, first to collect name and slot of
 * each notification, then to call each of them on a listener that overrides just two. The expected
 * names are put together separately, from the header variable table and the hand-kept lists here,
 * so a row moved, added or renamed on one side alone makes the comparison fail. No database is
 * created; the calls get placeholder pointers.
 */
#include "KaDbDatabaseReactor.h"
#include "KaDbHeaderVariables.h"
#include "KaDbObjectId.h"
#include "KaStaticRxObject.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The virtual-table slot of a virtual member function, from its pointer-to-member form on this
// platform's C++ ABI: one more than the byte offset into the table.
template <class Pmf>
std::ptrdiff_t slotOf(Pmf pmf)
{
  // The decoding below reads the member pointer as two words, the first holding the slot; a
  // platform with another size stops here at compile time.
  static_assert(sizeof(Pmf) == 2 * sizeof(std::ptrdiff_t));
  std::ptrdiff_t words[2];
  std::memcpy(words, &pmf, sizeof(pmf));
  // For a virtual function the first word is odd. With 8-byte pointers, slot 12 starts at byte 96,
  // so the word is 97 and (97 - 1) / 8 gives 12 again. An ordinary function's address is even.
  if ((words[0] & 1) == 0)
    return -1; // not virtual
  return (words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

struct Slot
{
  std::string name;
  std::ptrdiff_t slot;
};

std::vector<Slot> notificationSlots()
{
  std::vector<Slot> slots;
// Taking the address works only while no notification name is overloaded, since the template could
// not tell which function is meant.
#define KA_TEST_SLOT(Name, Params, Args) slots.push_back({#Name, slotOf(&KaDbDatabaseReactor::Name)});
  KA_DB_DATABASE_REACTOR_NOTIFICATIONS(KA_TEST_SLOT)
#undef KA_TEST_SLOT
  return slots;
}

// The dimension variables in notification order, as the interface lists them.
const char* const kDimensionVariables =
    "dimadec dimalt dimaltd dimaltf dimaltrnd dimalttd dimalttz dimaltu dimaltz dimapost dimasz dimatfit dimaunit "
    "dimazin dimblk dimblk1 dimblk2 dimcen dimclrd dimclre dimclrt dimdec dimdle dimdli dimdsep dimexe dimexo "
    "dimfrac dimgap dimjust dimldrblk dimlfac dimlim dimlunit dimlwd dimlwe dimpost dimrnd dimsah dimscale dimsd1 "
    "dimsd2 dimse1 dimse2 dimsoxd dimtad dimtdec dimtfac dimtih dimtix dimtm dimtmove dimtofl dimtoh dimtol "
    "dimtolj dimtp dimtsz dimtvp dimtxsty dimtxt dimtzin dimupt dimzin dimfxl dimfxlon dimjogang dimtfill "
    "dimtfillclr dimarcsym dimltype dimltex1 dimltex2 dimtxtdirection dimmzf dimmzs dimaltmzf dimaltmzs";

// Header variables that are announced only after a change, never before.
const std::set<std::string> kChangedOnly = {
    "TDUCREATE", "TDUUPDATE", "TDINDWG", "TDUSRTIMER", "PSTYLEMODE", "UCSORG", "UCSXDIR", "UCSYDIR",
    "PUCSORG", "PUCSXDIR", "PUCSYDIR", "DWGCODEPAGE", "REQUIREDVERSIONS", "TRACECURRENT", "TRACEMODE",
    "TRACEDISPLAYMODE"};

// Builds the expected names for one suffix: first the header variables in table order, then the
// dimension variables. The 16 names in kChangedOnly are left out unless the suffix is "_Changed",
// which accounts for 313 names before a change against 329 after it.
std::vector<std::string> perVariable(const std::string& suffix)
{
  std::vector<std::string> names;
  for (int i = 0; i < KaDbHeaderVariables::kCount; ++i)
  {
    const std::string name = KaString(KaDbHeaderVariables::variableName(i)).toUtf8();
    if (suffix == "_Changed" || !kChangedOnly.count(name))
      names.push_back("headerSysVar_" + name + suffix);
  }
  std::istringstream dims(kDimensionVariables);
  for (std::string name; dims >> name;)
    names.push_back("headerSysVar_" + name + suffix);
  return names;
}

// Hears only the change of LTSCALE and every change by name.
class ChangeListener : public KaDbDatabaseReactor
{
public:
  void headerSysVarChanged(const KaDbDatabase* pDb, const KaString& name) override
  {
    heard.push_back("headerSysVarChanged " + name.toUtf8());
  }
  void headerSysVar_LTSCALE_Changed(const KaDbDatabase* pDb) override { heard.push_back("LTSCALE"); }

  std::vector<std::string> heard;
};
} // namespace

TEST(KaDbDatabaseReactor, NotificationsTakeTheirSlotsInInterfaceOrder)
{
  // The run-time object's own twelve slots come first.
  ASSERT_EQ(slotOf(&KaRxObject::isEqualTo), 11);

  const std::vector<Slot> slots = notificationSlots();
  // 7 leading notifications, 313 before a change, 1 change by name, 329 after a change and 5
  // closing ones make 655.
  ASSERT_EQ(slots.size(), 655u);
  for (std::size_t i = 0; i < slots.size(); ++i)
    EXPECT_EQ(slots[i].slot, std::ptrdiff_t(12 + i)) << slots[i].name;

  std::vector<std::string> expected = {"objectAppended",        "objectUnAppended", "objectReAppended",
                                       "objectOpenedForModify", "objectModified",   "objectErased",
                                       "headerSysVarWillChange"};
  const std::vector<std::string> willChange = perVariable("_WillChange");
  const std::vector<std::string> changed = perVariable("_Changed");
  EXPECT_EQ(willChange.size(), 313u);
  EXPECT_EQ(changed.size(), 329u);
  expected.insert(expected.end(), willChange.begin(), willChange.end());
  expected.push_back("headerSysVarChanged");
  expected.insert(expected.end(), changed.begin(), changed.end());
  for (const char* name : {"proxyResurrectionCompleted", "undoStarted", "undoEnded", "undoAborted", "goodbye"})
    expected.push_back(name);

  ASSERT_EQ(expected.size(), slots.size());
  for (std::size_t i = 0; i < slots.size(); ++i)
    EXPECT_EQ(slots[i].name, expected[i]) << "slot row " << i + 1;
  // Spot checks at the seams: the first group fills rows 7 to 319, row 320 is headerSysVarChanged,
  // and the second group fills rows 321 to 649.
  EXPECT_EQ(slots[7].name, "headerSysVar_HPPATHWIDTH_WillChange");
  EXPECT_EQ(slots[319].name, "headerSysVar_dimaltmzs_WillChange");
  EXPECT_EQ(slots[321].name, "headerSysVar_HPPATHWIDTH_Changed");
  EXPECT_EQ(slots[649].name, "headerSysVar_dimaltmzs_Changed");
}

TEST(KaDbDatabaseReactor, EveryNotificationDoesNothingUnlessOverridden)
{
  KaStaticRxObject<ChangeListener> listener;
  // Calling through the base pointer sends each call through the virtual table, as a database
  // would.
  KaDbDatabaseReactor* pReactor = &listener;

  // Only passed along, never followed.
  alignas(8) static char storage[2][8];
  const KaDbDatabase* pDb = reinterpret_cast<const KaDbDatabase*>(storage[0]);
  const KaDbObject* pObject = reinterpret_cast<const KaDbObject*>(storage[1]);
  // The argument lists in the macro's rows refer to these locals by name, so renaming one can
  // break the expansion below.
  const KaString name(L"LTSCALE");
  const bool erased = true;
  const bool redo = false;
  KaDbObjectIdArray ids;

// Each row becomes one call in list order. That is why the listener hears the change by name
// before the one for LTSCALE, and nothing else.
#define KA_TEST_CALL(Name, Params, Args) pReactor->Name Args;
  KA_DB_DATABASE_REACTOR_NOTIFICATIONS(KA_TEST_CALL)
#undef KA_TEST_CALL

  EXPECT_EQ(listener.heard, (std::vector<std::string>{"headerSysVarChanged LTSCALE", "LTSCALE"}));
}

TEST(KaDbDatabaseReactor, IsAnInterfaceWithoutConstructor)
{
  EXPECT_TRUE(KaDbDatabaseReactor::pseudoConstructor().isNull());
}
