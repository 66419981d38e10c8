/*
 * Tests the list of outside files kept with each drawing: how entries are counted and numbered,
 * how they are found through the host, how text styles and reference blocks keep them current, and
 * how the walk follows references into other drawings. DependencyHost answers searches and reads
 * from two maps and records each request, so the tests can tell when the manager went to the host
 * and when it did not. A search turns a name into a path, and that path is the key under which the
 * drawing is then read.
 */
#include "KaCoreFixture.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbHostAppServices.h"
#include "KaDbSymbolTable.h"
#include "KaDbTextStyleTable.h"
#include "KaDbTextStyleTableRecord.h"
#include "KaFileDependencyManagerImpl.h"
#include "KaStaticRxObject.h"
#include "KaTestXrefRecord.h"

#include <map>
#include <set>

// The outside files a drawing names: counted entries made without the disk, resolved through the host's
// search when asked, and the walk into the drawings that external references name.
namespace
{
// Host services that find only the files they were told of and read drawings from memory.
class DependencyHost : public KaDbHostAppServices
{
public:
  KaHatchPatternManager* patternManager() override { return nullptr; }
  KaDbKey* key() override { return nullptr; }
  // The hint is recorded before the lookup, so failed searches are counted too. A name that is not
  // in the map gives an empty string.
  KaString findFile(const KaString& name, KaRxObject*, int hint) override
  {
    hints.push_back(hint);
    const auto it = files.find(name.str());
    return it == files.end() ? KaString() : KaString(it->second);
  }
  // Keys are the paths that findFile gave, such as /d/a.dwg, not the names written in the drawing.
  // An unknown path gives a null database.
  KaSmartPtr<KaDbDatabase> readFile(const KaString& path, bool, bool, int, const KaString&) override
  {
    reads.push_back(path.str());
    const auto it = drawings.find(path.str());
    return it == drawings.end() ? KaSmartPtr<KaDbDatabase>() : it->second;
  }
  std::map<std::wstring, std::wstring> files;
  std::map<std::wstring, KaSmartPtr<KaDbDatabase>> drawings;
  std::vector<int> hints;
  std::vector<std::wstring> reads;
};

class FileDependencies : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = newDrawing();
  }
  void TearDown() override
  {
    m_host.drawings.clear();
    m_pDb.release();
    KaCoreTest::TearDown();
  }
  KaDbDatabasePtr newDrawing()
  {
    KaDbDatabasePtr pDb = m_host.createDatabase(false);
    kadbCreateStandardTables(pDb.get());
    return pDb;
  }
  static KaFileDependencyManagerPtr managerOf(const KaDbDatabase* pDb) { return pDb->fileDependencyManager(); }
  // Hands out a plain pointer, which is good only as long as the drawing keeps its manager.
  KaFileDependencyManager* manager() const { return managerOf(m_pDb.get()).get(); }
  // The last argument of getEntry keeps it from searching for the file. A plain getEntry would
  // drop an entry whose file the host cannot find, and so change what is being counted. A missing
  // entry counts as 0.
  static int count(KaDbDatabase* pDb, const wchar_t* feature, const wchar_t* name)
  {
    KaFileDependencyInfoPtr pEntry;
    return managerOf(pDb)->getEntry(KaString(feature), KaString(name), pEntry, true) == eOk
               ? static_cast<int>(pEntry->m_referenceCount)
               : 0;
  }
  // The font is set once the record is in the table, so the change reaches the entries of that
  // drawing. The record is returned open for callers to alter or erase.
  static KaDbTextStyleTableRecordPtr addStyle(KaDbDatabase* pDb, const wchar_t* name, const wchar_t* font)
  {
    KaDbTextStyleTablePtr pTable =
        KaDbTextStyleTable::cast(pDb->getTextStyleTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbTextStyleTableRecordPtr p = KaDbTextStyleTableRecord::createObject();
    p->setName(KaString(name));
    pTable->add(p.get());
    p->setFileName(KaString(font));
    return p;
  }

  KaStaticRxObject<DependencyHost> m_host;
  KaDbDatabasePtr m_pDb;
};

TEST_F(FileDependencies, EntriesAreCountedAndKeepTheirIndexWhenMadeAgain)
{
  KaFileDependencyManager* p = manager();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->countEntries(), 0);
  p->iteratorInitialize();
  // Indices start at 1, which leaves 0 to mean that there are no more entries.
  EXPECT_EQ(p->iteratorNext(), 0u);

  const KaString text(L"Acad:Text"), font(L"romans.shx");
  EXPECT_EQ(p->createEntry(text, font), 1);
  EXPECT_EQ(p->createEntry(text, font), 1);
  EXPECT_EQ(count(m_pDb.get(), L"Acad:Text", L"romans.shx"), 2);
  // With the last argument true the index is returned but the count stays at 2.
  EXPECT_EQ(p->createEntry(text, font, false, true), 1);
  EXPECT_EQ(count(m_pDb.get(), L"Acad:Text", L"romans.shx"), 2);
  // The feature is part of the key, so the same file name under another feature gets an index of
  // its own.
  EXPECT_EQ(p->createEntry(KaString(L"Acad:XRef"), font), 2);
  EXPECT_EQ(p->eraseEntry(text, font, true), eOk);

  struct Case
  {
    const char* what;
    bool force;
    int erases;
  };
  // Two creations make a count of 2. Two plain erases take it to 1 and then remove the entry,
  // while one forced erase removes it at once.
  for (const Case& c : {Case{"last reference", false, 2}, Case{"forced", true, 1}})
  {
    SCOPED_TRACE(c.what);
    p->createEntry(text, font);
    p->createEntry(text, font);
    KaFileDependencyInfoPtr pEntry;
    for (int i = 0; i < c.erases; ++i)
    {
      // The entry must still be there before each erase, so a plain erase that dropped it too
      // early fails here.
      EXPECT_EQ(p->getEntry(text, font, pEntry, true), eOk);
      EXPECT_EQ(p->eraseEntry(text, font, c.force), eOk);
    }
    EXPECT_EQ(p->getEntry(text, font, pEntry, true), eKeyNotFound);
    EXPECT_EQ(p->getEntry(1u, pEntry, true), eInvalidIndex);
    EXPECT_EQ(p->eraseEntry(text, font), eKeyNotFound);
  }
  // A dropped key keeps its id.
  EXPECT_EQ(p->createEntry(text, font), 1);
  // Index 3, since 1 and 2 belong to the two earlier keys even after an erase.
  EXPECT_EQ(p->createEntry(KaString(L"Acad:Image"), KaString(L"new.png")), 3);
}

TEST_F(FileDependencies, FilesAreLookedForWithTheirFeaturesHintOnlyWhenAsked)
{
  KaFileDependencyManager* p = manager();
  // Only a.dwg is found somewhere other than where it was asked for; the rest come back under the
  // name given.
  m_host.files = {{L"a.dwg", L"/d/x/a.dwg"}, {L"/abs/b.dwg", L"/abs/b.dwg"}, {L"t.shx", L"t.shx"},
                  {L"i.png", L"i.png"}, {L"s.ctb", L"s.ctb"}};
  struct Case
  {
    const wchar_t* feature;
    const wchar_t* name;
    int hint;
    KaResult result;
    const wchar_t* foundName;
    const wchar_t* folder;
  };
  // A folder is reported for a.dwg, which the search placed in /d/x/. For /abs/b.dwg the result
  // equals the name asked for, so the folder stays empty and only the bare file name is split off.
  const Case cases[] = {
      {L"Acad:XRef", L"a.dwg", 5, eOk, L"a.dwg", L"/d/x/"},
      {L"Acad:XRef", L"/abs/b.dwg", 5, eOk, L"b.dwg", L""},
      {L"Acad:Text", L"t.shx", 1, eOk, L"t.shx", L""},
      {L"Acad:Image", L"i.png", 4, eOk, L"i.png", L""},
      {L"Acad:PlotStyle", L"s.ctb", 0, eOk, L"s.ctb", L""},
      {L"Acad:XRef", L"gone.dwg", 5, eKeyNotFound, L"", L""},
  };
  for (const Case& c : cases)
    p->createEntry(KaString(c.feature), KaString(c.name));
  // Making the entries sent no search to the host.
  EXPECT_TRUE(m_host.hints.empty());
  for (const Case& c : cases)
  {
    SCOPED_TRACE(kaWideToUtf8(c.name));
    m_host.hints.clear();
    KaFileDependencyInfoPtr pEntry;
    EXPECT_EQ(p->getEntry(KaString(c.feature), KaString(c.name), pEntry), c.result);
    ASSERT_EQ(m_host.hints.size(), 1u);
    EXPECT_EQ(m_host.hints[0], c.hint);
    if (c.result != eOk)
    {
      EXPECT_TRUE(pEntry.isNull());
      // Dropped: not looked for again.
      EXPECT_EQ(p->getEntry(KaString(c.feature), KaString(c.name), pEntry), eKeyNotFound);
      EXPECT_EQ(m_host.hints.size(), 1u);
      continue;
    }
    EXPECT_EQ(pEntry->m_foundFileName, KaString(c.foundName));
    EXPECT_EQ(pEntry->m_foundFolder, KaString(c.folder));
    // With a folder the actual name is folder plus found name, as in /d/x/a.dwg; without one it is
    // the name of the entry, so /abs/b.dwg keeps its path.
    EXPECT_EQ(KaFileDependencyManagerImpl::getActualFileName(pEntry.get()),
              *c.folder ? KaString(c.folder) + KaString(c.foundName) : KaString(c.name));
  }
  // Six entries were made and gone.dwg was dropped, which leaves five under four features.
  EXPECT_EQ(p->countEntries(), 5);
  KaRxDictionaryPtr pFeatures;
  EXPECT_EQ(p->getFeatures(pFeatures), eOk);
  EXPECT_EQ(pFeatures->numEntries(), 4u);
}

TEST_F(FileDependencies, TextStylesAndExternalReferencesKeepTheirEntriesCurrent)
{
  // Erases that can be undone keep the objects, so that they can be unerased.
  m_pDb->disableUndoRecording(false);
  m_pDb->startUndoRecord();
  KaDbTextStyleTableRecordPtr pFirst = addStyle(m_pDb.get(), L"A", L"simplex");
  KaDbTextStyleTableRecordPtr pSecond = addStyle(m_pDb.get(), L"B", L"simplex.shx");
  KaDbTextStyleTableRecordPtr pThird = addStyle(m_pDb.get(), L"C", L"font.ab");
  // Styles A and B share one entry, as simplex is completed to simplex.shx. The ending of font.ab
  // does not count as a font extension, so .shx is added after it.
  EXPECT_EQ(count(m_pDb.get(), L"Acad:Text", L"simplex.shx"), 2);
  EXPECT_EQ(count(m_pDb.get(), L"Acad:Text", L"font.ab.shx"), 1);
  // Changing the font releases the old name and enters the new one, so the entry for font.ab.shx
  // goes.
  pThird->setFileName(KaString(L"txt.shx"));
  EXPECT_EQ(count(m_pDb.get(), L"Acad:Text", L"font.ab.shx"), 0);
  EXPECT_EQ(count(m_pDb.get(), L"Acad:Text", L"txt.shx"), 1);
  pFirst->erase(true);
  EXPECT_EQ(count(m_pDb.get(), L"Acad:Text", L"simplex.shx"), 1);
  pSecond->erase(true);
  EXPECT_EQ(count(m_pDb.get(), L"Acad:Text", L"simplex.shx"), 0);
  // Undoing the erase enters the font again, under the name the style still holds.
  pSecond->erase(false);
  EXPECT_EQ(count(m_pDb.get(), L"Acad:Text", L"simplex.shx"), 1);

  KaDbBlockTableRecordPtr pXref = kaTestAddXref(m_pDb.get(), L"X", L"x.dwg");
  // Named before it was in the drawing: entered when it closes.
  EXPECT_EQ(count(m_pDb.get(), L"Acad:XRef", L"x.dwg"), 0);
  // The id is kept because the record has to be closed for its entry to appear, and then opened
  // again for the changes below.
  const KaDbObjectId xrefId = pXref->objectId();
  pXref.release();
  EXPECT_EQ(count(m_pDb.get(), L"Acad:XRef", L"x.dwg"), 1);
  pXref = KaDbBlockTableRecord::cast(xrefId.safeOpenObject(KaDb::kForWrite).get());
  pXref->setPathName(KaString(L"y.dwg"));
  EXPECT_EQ(count(m_pDb.get(), L"Acad:XRef", L"x.dwg"), 0);
  EXPECT_EQ(count(m_pDb.get(), L"Acad:XRef", L"y.dwg"), 1);
  // Setting the path it already has must not count the file twice.
  pXref->setPathName(KaString(L"y.dwg"));
  EXPECT_EQ(count(m_pDb.get(), L"Acad:XRef", L"y.dwg"), 1);
  EXPECT_EQ(pXref->erase(true), eOk);
  EXPECT_EQ(count(m_pDb.get(), L"Acad:XRef", L"y.dwg"), 0);
  EXPECT_EQ(pXref->erase(false), eOk);
  EXPECT_EQ(count(m_pDb.get(), L"Acad:XRef", L"y.dwg"), 1);
  // A block made outside a drawing enters its path when it is first closed in one.
  {
    // The inner scope closes both the table and the block at its end. The count is 0 while the
    // block is still open, although it is already in the table, and 1 after the scope.
    KaDbBlockTablePtr pTable =
        KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::createObject();
    p->setName(KaString(L"Z"));
    p->setPathName(KaString(L"z.dwg"));
    EXPECT_FALSE(KaDbBlockTableRecordImpl::getImpl(p.get())->m_xrefPath.isDependencyCreated());
    pTable->add(p.get());
    EXPECT_EQ(count(m_pDb.get(), L"Acad:XRef", L"z.dwg"), 0);
  }
  EXPECT_EQ(count(m_pDb.get(), L"Acad:XRef", L"z.dwg"), 1);
}

TEST_F(FileDependencies, TheWalkReadsEachReferencedDrawingOnceAndStopsAtDrawingsThatNameEachOther)
{
  // host -> a.dwg -> b.dwg -> a.dwg (a cycle); b also names a font.
  KaDbDatabasePtr pA = newDrawing(), pB = newDrawing();
  kaTestAddXref(m_pDb.get(), L"A", L"a.dwg");
  kaTestAddXref(pA.get(), L"B", L"b.dwg");
  // This reference leads back to a.dwg and closes the cycle.
  kaTestAddXref(pB.get(), L"A", L"a.dwg");
  addStyle(pB.get(), L"S", L"romans");
  m_host.files = {{L"a.dwg", L"/d/a.dwg"}, {L"b.dwg", L"/d/b.dwg"}, {L"romans.shx", L"/f/romans.shx"}};
  m_host.drawings = {{L"/d/a.dwg", pA}, {L"/d/b.dwg", pB}};

  KaFileDependencyManager* p = manager();
  // The last argument turns on the walk into referenced drawings.
  p->iteratorInitialize(KaString(), false, false, true);
  std::vector<KaUInt32> indices;
  // The limit of 20 ends the loop, and lets the test fail instead of hang, if the cycle is not
  // broken.
  for (KaUInt32 i = p->iteratorNext(); i != 0 && indices.size() < 20; i = p->iteratorNext())
    indices.push_back(i);
  p->iteratorUnInitialize();
  EXPECT_EQ(m_host.reads, (std::vector<std::wstring>{L"/d/a.dwg", L"/d/b.dwg"}));
  std::set<std::wstring> names;
  for (KaUInt32 i : indices)
  {
    KaFileDependencyInfoPtr pEntry;
    ASSERT_EQ(p->getEntry(i, pEntry, true), eOk);
    names.insert(pEntry->m_feature.str() + L" " + pEntry->m_fileName.str());
    // Entries copied from nested drawings have indices above kNestedOffset. The host names a.dwg
    // itself, so that one stays below, while b.dwg and the font lie above.
    EXPECT_EQ(i > KaFileDependencyManagerImpl::kNestedOffset, pEntry->m_fileName != KaString(L"a.dwg"));
  }
  EXPECT_EQ(names, (std::set<std::wstring>{L"Acad:XRef a.dwg", L"Acad:XRef b.dwg", L"Acad:Text romans.shx"}));
  // The set of names would hide a file listed twice, so the number of indices is checked as well.
  EXPECT_EQ(indices.size(), 3u);

  // Without the walk the copies are passed over; clearing drops them.
  p->iteratorInitialize();
  // The copies are still stored, but this pass gives the host's own a.dwg and then ends.
  EXPECT_NE(p->iteratorNext(), 0u);
  EXPECT_EQ(p->iteratorNext(), 0u);
  p->clearXRefEntries();
  EXPECT_EQ(p->countEntries(), 1);
}
} // namespace
