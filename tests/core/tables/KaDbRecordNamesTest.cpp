/*
 * Checks how symbol table records are renamed when saved to old versions and how their names come
 * back on load. The counter and the name iterator are tested alone first, then together through
 * save() and load() on registered application records. With the round trip on, the old name is
 * kept with the record and a load restores it; in the R12 test the host gets a message naming the
 * change instead. The last test covers flags that a load must clear.
 */
#include "KaTablesFixture.h"
#include "KaDbDictionary.h"
#include "KaDbRegAppTable.h"
#include "KaDbRegAppTableRecord.h"
#include "KaDbStub.h"
#include "KaDbSymbolTableImpl.h"
#include "KaDbSymbolTableRecordImpl.h"
#include "KaExtendSymNameCounter.h"
#include "KaNameIterator.h"

namespace
{
class RecordNames : public KaRegAppTablesTest
{
protected:
  // One save and one load of a record, as the file module runs them.
  void save(const KaDbObjectId& id, KaDb::SaveType type, KaDb::DwgVersion version)
  {
    KaDbObjectPtr p = id.openObject(KaDb::kForWrite);
    KaDbObjectImpl::getImpl(p.get())->decomposeForSave(p.get(), type, version);
    // Cleared after each save, so that a second save of the same record, as in the R12 test,
    // starts with the flag off again.
    static_cast<KaDbStub*>(id)->setFlags(kStubOwnershipChecked, false);
  }
  void load(const KaDbObjectId& id, KaDb::DwgVersion version)
  {
    // A record added in this session counts as composed already; with the flag off, composeForLoad
    // treats it as freshly read.
    static_cast<KaDbStub*>(id)->setFlags(kStubComposedForLoad, false);
    id.openObject(KaDb::kForWrite)->composeForLoad(KaDb::kDwg, version, nullptr);
  }
  KaString nameOf(const KaDbObjectId& id)
  {
    return KaDbSymbolTableRecord::cast(id.openObject(KaDb::kForRead).get())->getName();
  }
};
} // namespace

TEST_F(RecordNames, TheCounterRunsInBase36)
{
  KaExtendSymNameCounter counter;
  std::vector<std::wstring> seen;
  // 38 steps cover the 36 single digits, 0 to 9 and A to Z, and the first two values after them. Z
  // is followed by 00, not 10: the text grows by a digit and starts again from zeros.
  for (int i = 0; i < 38; ++i, counter.increment())
    seen.push_back(counter.getBuf().c_str());
  EXPECT_EQ(seen[0], L"0");
  EXPECT_EQ(seen[9], L"9");
  EXPECT_EQ(seen[10], L"A");
  EXPECT_EQ(seen[35], L"Z");
  EXPECT_EQ(seen[36], L"00");
  EXPECT_EQ(seen[37], L"01");
}

TEST_F(RecordNames, R14NamesAreUpperCaseWithoutTheCharactersItCannotHold)
{
  // The leading star stays, while the space and the dot each become an underscore.
  EXPECT_EQ(KaNameIterator(KaString(L"*my layer.1")).convertToR14Name(), L"*MY_LAYER_1");
  // Characters are replaced one for one, never merged: the pair ")[" gives two underscores, and 11
  // characters stay 11.
  EXPECT_EQ(KaNameIterator(KaString(L"a(b)[c]+d&e")).convertToR14Name(), L"A_B__C__D_E");
  // A damaged file's control characters too: a NUL cut every name counted from it short, and the search for a
  // free one went on for ever.
  EXPECT_EQ(KaNameIterator(KaString(L"Stan\0ard\x1f", 9)).convertToR14Name(), L"STAN_ARD_");
  // The suffix overwrites the end, so 8 characters stay 8. When it is longer than the name, as in
  // the next check, it replaces the name whole.
  EXPECT_EQ(KaNameIterator(KaString(L"LONGNAME")).replaceLastChars(KaString(L"01")), L"LONGNA01");
  EXPECT_EQ(KaNameIterator(KaString(L"AB")).replaceLastChars(KaString(L"012")), L"012");
  KaString huge;
  for (int i = 0; i < 65535; ++i)
    huge += L"a";
  EXPECT_EQ(codeOf([&] { KaNameIterator it(huge); }), eInvalidInput);
}

TEST_F(RecordNames, SavingToR14ShortensAndCountsAndTheRoundTripRestores)
{
  m_host.roundTrip = true;
  // The two names differ only in their last word, far beyond the 26 characters that are kept, so
  // they collide once shortened. The second then has its last character replaced by the counter's
  // first value: FOR_T becomes FOR_0.
  const KaDbObjectId first = add(L"Very long layer name for the ground floor walls");
  const KaDbObjectId second = add(L"Very long layer name for the ground floor doors");
  const KaDbObjectId small = add(L"abc");
  save(first, KaDb::kDwg, KaDb::kDHL_R14);
  save(second, KaDb::kDwg, KaDb::kDHL_R14);
  save(small, KaDb::kDwg, KaDb::kDHL_R14);
  EXPECT_EQ(nameOf(first), L"VERY_LONG_LAYER_NAME_FOR_T");
  EXPECT_EQ(nameOf(second), L"VERY_LONG_LAYER_NAME_FOR_0");
  EXPECT_EQ(nameOf(small), L"ABC");
  EXPECT_EQ(m_pTable->getAt(L"very_long_layer_name_for_0"), second);
  EXPECT_TRUE(m_host.texts.empty()); // the round trip keeps what changed
  load(first, KaDb::kDHL_R14);
  load(small, KaDb::kDHL_R14);
  EXPECT_EQ(nameOf(first), L"Very long layer name for the ground floor walls");
  EXPECT_EQ(nameOf(small), L"abc");
  // The restored name is in lower case, and the table must find it whatever the case.
  EXPECT_EQ(m_pTable->getAt(L"ABC"), small);
  // The round-trip record is gone with its last entry.
  EXPECT_TRUE(small.openObject()->extensionDictionary().isNull() ||
              KaDbDictionary::cast(small.openObject()->extensionDictionary().openObject().get())->numEntries() == 0);
}

TEST_F(RecordNames, NewerVersionsLeaveNamesAloneAndR12NamesTheChange)
{
  for (KaDb::SaveType type : {KaDb::kDwg, KaDb::kDxf})
  {
    SCOPED_TRACE(type);
    m_host.texts.clear();
    // The first pass leaves its record in the table under the upper-case name, so the second needs
    // a name of its own.
    const KaDbObjectId id = add(type == KaDb::kDwg ? L"my app" : L"my other app");
    save(id, type, KaDb::kDHL_2000);
    EXPECT_TRUE(m_host.texts.empty());
    save(id, type, KaDb::kDHL_R12);
    const std::string upper = type == KaDb::kDwg ? "MY_APP" : "MY_OTHER_APP";
    EXPECT_EQ(nameOf(id).toUtf8(), upper);
    ASSERT_EQ(m_host.texts.size(), 1u);
    EXPECT_EQ(m_host.texts[0].toUtf8(), "APPID handle " + id.getHandle().ascii().toUtf8() + ": name \"" +
                                            (type == KaDb::kDwg ? "my app" : "my other app") + "\" written as \"" +
                                            upper + "\", AC1009 names are short and upper case");
    // No old name is stored on the record here; the host's message and the table's renamedBySave()
    // are what still know it.
    EXPECT_TRUE(id.openObject()->extensionDictionary().isNull());
    // What still names the record as it was (extended data read by name) finds it.
    EXPECT_EQ(KaDbSymbolTableImpl::getImpl(m_pTable.get())->renamedBySave(type == KaDb::kDwg ? L"MY App" : L"my other app"),
              id);
  }
}

TEST_F(RecordNames, LoadingClearsDependenceThatNoNameBacks)
{
  const KaDbObjectId id = add(L"Plain");
  {
    KaDbObjectPtr p = id.openObject(KaDb::kForWrite);
    // Sets both bits behind isDependent() and isResolved(). The name Plain has no external
    // reference prefix to justify them, so the load must clear both.
    KaDbSymbolTableRecordImpl::getImpl(static_cast<KaDbSymbolTableRecord*>(p.get()))->m_flags = 0x30;
  }
  load(id, KaDb::kDHL_R14);
  KaDbSymbolTableRecordPtr p = KaDbSymbolTableRecord::cast(id.openObject().get());
  EXPECT_FALSE(p->isDependent());
  EXPECT_FALSE(p->isResolved());
}
