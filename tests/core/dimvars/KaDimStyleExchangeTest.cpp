// The header's dimension variables and the dimension styles: copies both ways and child styles.

#include "../sysvars/KaSysVarFixture.h"
#include "KaDbAuditInfo.h"
#include "KaDbDimStyleTableRecord.h"
#include "KaDbSymbolTable.h"
#include "KaDimStyleExchange.h"
#include "KaError_InvalidSysvarValue.h"

class DimStyleExchange : public KaSysVarTest
{
protected:
  // The tables come after the base set-up because they are built inside m_pDb, and before any test
  // because addStyle opens the dimension style table.
  void SetUp() override
  {
    KaSysVarTest::SetUp();
    kadbCreateStandardTables(m_pDb.get());
  }
  KaDbObjectId addStyle(const wchar_t* name, double dimasz)
  {
    KaSmartPtr<KaDbSymbolTable> pTable =
        KaDbSymbolTable::cast(m_pDb->getDimStyleTableId().openObject(KaDb::kForWrite).get());
    KaDbDimStyleTableRecordPtr pStyle = KaDbDimStyleTableRecord::createObject();
    pStyle->setName(name);
    pStyle->setDimasz(dimasz);
    return pTable->add(pStyle.get());
  }
};

TEST_F(DimStyleExchange, HeaderAndStyleTradeAllVariables)
{
  m_pDb->setDimasz(0.3);
  KaDbDimStyleTableRecordPtr pStyle = KaDbDimStyleTableRecord::createObject();
  kadbGetDimstyleData(m_pDb.get(), pStyle.get());
  EXPECT_EQ(pStyle->dimasz(), 0.3);
  pStyle->setDimadec(2);
  pStyle->setDimasz(-1.0); // refused by the header's setter: what comes before it is applied
  // Dimcen stands after Dimasz in the variable table and Dimadec before it, so the three values
  // show where the copy stops.
  pStyle->setDimcen(0.5);
  // The copy to the header is not all or nothing. After the throw the header keeps the new Dimadec
  // of 2, its own Dimasz of 0.3 and its old Dimcen.
  EXPECT_THROW(kadbSetDimstyleData(m_pDb.get(), pStyle.get()), KaError_InvalidSysvarValue);
  EXPECT_EQ(m_pDb->dimadec(), 2);
  EXPECT_EQ(m_pDb->dimasz(), 0.3);
  EXPECT_NE(m_pDb->dimcen(), 0.5);
  EXPECT_THROW(kadbSetDimstyleData(m_pDb.get(), static_cast<const KaDbDimStyleTableRecord*>(nullptr)), KaError);
}

TEST_F(DimStyleExchange, ParentsAreFoundByTheNameBeforeTheirDollar)
{
  const KaDbObjectId standard = addStyle(L"Standard", 0.18);
  const KaDbObjectId child = addStyle(L"Standard$0", 0.25);
  const KaDbObjectId plain = addStyle(L"Plain", 0.18);
  const KaDbObjectId a = addStyle(L"A", 0.18);
  // The parent of "A$B$2" is "A", the text before the first dollar. No style called "A$B" exists
  // here.
  const KaDbObjectId ab = addStyle(L"A$B$2", 0.18);
  EXPECT_EQ(kadbGetDimstyleParentId(child), standard);
  // A name with no dollar has no parent, so the answer is a null id and not an error.
  EXPECT_TRUE(kadbGetDimstyleParentId(plain).isNull());
  EXPECT_EQ(kadbGetDimstyleParentId(ab), a);
  EXPECT_TRUE(kadbGetDimstyleParentId(KaDbObjectId()).isNull());
  // No dimension class is built yet: no class has a child style.
  EXPECT_TRUE(kadbGetDimstyleChildId(KaDbDimStyleTableRecord::desc(), standard).isNull());
  EXPECT_EQ(m_pDb->getDimStyleStandardId(), standard);
}

TEST_F(DimStyleExchange, ChildDataWithoutAChildIsTheHeaders)
{
  const KaDbObjectId standard = addStyle(L"Standard", 0.18);
  m_pDb->setDIMSTYLE(standard);
  // The header's 0.4 differs from the style's 0.18, so the value read back below tells which
  // source was used: the id returned is the current style's, but the data is the header's.
  m_pDb->setDimasz(0.4);
  KaDbDimStyleTableRecordPtr pRecord = KaDbDimStyleTableRecord::createObject();
  KaDbObjectId used;
  EXPECT_EQ(kadbGetDimstyleChildData(m_pDb.get(), KaDbDimStyleTableRecord::desc(), pRecord.get(), used), eOk);
  EXPECT_EQ(used, standard);
  EXPECT_EQ(pRecord->dimasz(), 0.4);
}
