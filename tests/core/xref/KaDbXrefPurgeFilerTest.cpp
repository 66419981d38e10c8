/*
 * Writes one text style id at a time through a purge filer and reads the style's resolved flag,
 * which must be set only when the pointer is hard, the record dependent and the filer made for its
 * kind.
 */
#include "KaCoreFixture.h"
#include "KaDbLinetypeTableRecord.h"
#include "KaDbSymbolTable.h"
#include "KaDbSymbolTableRecordImpl.h"
#include "KaDbTextStyleTableRecord.h"
#include "KaDbXrefPurgeFiler.h"

// The filer that keeps the dependent records still pointed to from being purged.
namespace
{
class XrefPurgeFiler : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = newDatabase();
    kadbCreateStandardTables(m_pDb.get());
  }
  void TearDown() override
  {
    m_pDb.release();
    KaCoreTest::TearDown();
  }
  KaDbObjectId style(const wchar_t* name, bool dependent)
  {
    KaSmartPtr<KaDbSymbolTable> pTable =
        KaDbSymbolTable::cast(m_pDb->getTextStyleTableId().safeOpenObject(KaDb::kForWrite).get());
    KaSmartPtr<KaDbTextStyleTableRecord> p = KaDbTextStyleTableRecord::createObject();
    p->setName(KaString(name));
    const KaDbObjectId id = pTable->add(p.get());
    // The xref block id is what makes the record count as dependent; without one it is the
    // drawing's own.
    if (dependent)
      KaDbSymbolTableRecordImpl::setXrefBlockIdOf(p.get(), m_pDb->getBlockTableId());
    return id;
  }
  // The cast is unchecked, so the id must be that of a symbol table record.
  static bool resolved(const KaDbObjectId& id)
  {
    KaDbObjectPtr p = id.safeOpenObject();
    return KaDbSymbolTableRecordImpl::getImpl(static_cast<KaDbSymbolTableRecord*>(p.get()))
        ->isFlagSet(KaDbSymbolTableRecordImpl::kResolved);
  }
  KaDbDatabasePtr m_pDb;
};

TEST_F(XrefPurgeFiler, OnlyHardPointersToDependentRecordsOfItsKindAreMarked)
{
  struct Case
  {
    const char* what;
    bool dependent;
    bool textStyleFiler;
    bool hard;
    bool marked;
  };
  // The first row meets all the conditions, and each later row breaks exactly one of them.
  const Case cases[] = {
      {"hard pointer, text style filer", true, true, true, true},
      {"hard pointer, linetype filer", true, false, true, false},
      {"soft pointer", true, true, false, false},
      {"the host's own style", false, true, true, false},
  };
  int n = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Each case gets a new style, S1 to S4, so a flag set by one case cannot show up in the next.
    const KaDbObjectId id = style(KaString().format(L"S%d", ++n).c_str(), c.dependent);
    KaStaticRxObject<KaDbXrefPurgeFiler<KaDbTextStyleTableRecord>> styles;
    KaStaticRxObject<KaDbXrefPurgeFiler<KaDbLinetypeTableRecord>> linetypes;
    // The template argument of the filer decides which kind of record it marks.
    KaDbDwgFiler& filer = c.textStyleFiler ? static_cast<KaDbDwgFiler&>(styles) : linetypes;
    if (c.hard)
      filer.wrHardPointerId(id);
    else
      filer.wrSoftPointerId(id);
    EXPECT_EQ(resolved(id), c.marked);
  }
}
} // namespace
