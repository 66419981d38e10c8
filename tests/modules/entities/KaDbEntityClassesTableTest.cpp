#include "KaDbAuditInfo.h"
#include "KaDbCellStyleMap.h"
#include "KaDbDictionary.h"
#include "KaDbFieldObject.h"
#include "KaDbSymbolTable.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbLine.h"
#include "KaDbTable.h"
#include "KaDbDataTable.h"
#include "KaDbDataTableImpl.h"
#include "KaDbTableImpl.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"
#include "KaDbTableContent.h"
#include "KaDbTableGeometry.h"
#include "KaDbTableCellStyle.h"
#include "KaDbTableStyle.h"
#include "KaDbXrecord.h"
#include "KaEntityClassFixture.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"

#include <algorithm>
#include <string>
#include <vector>

// ACAD_TABLE, ACDBDATATABLE, CELLSTYLEMAP, FIELD, TABLEGEOMETRY, TABLECONTENT and the form of DWG files from 2010 of TABLESTYLE: every field through the DXF and
// DWG forms, the sequences drawings give, malformed sequences refused, what older versions cannot hold
// named, audit repairs.
namespace
{
class TableClasses : public KaEntityClassDbTest
{
};

KaDbTableCellStyle cellStyle(const wchar_t* name, KaInt32 id, double height)
{
  KaDbTableCellStyle style;
  style.kind = 5;
  style.mergeFlags = 32768;
  style.background.setColorIndex(3);
  style.content.alignment = 5;
  style.content.format = L"%lu2";
  style.content.color.setRGB(10, 20, 30);
  style.content.textHeight = height;
  style.marginOverrides = 1;
  style.margins = {0.06, 0.06, 0.06, 0.06, 0.18, 0.18};
  for (int b = 0; b < 6; ++b)
  {
    KaDbTableCellStyle::Border border;
    border.edge = 1 << b;
    border.lineWeight = b == 2 ? 50 : -2;
    border.invisible = b == 4 ? 1 : 0;
    style.borders.push_back(border);
  }
  style.named = true;
  style.id = id;
  style.name = name;
  return style;
}

KaDbFieldValue value(KaInt32 type)
{
  KaDbFieldValue v;
  v.flags = 4;
  v.dataType = type;
  v.unitType = 2;
  v.format = L"dd/MM/yyyy";
  v.formatted = L"21/04/2020";
  switch (type)
  {
  case KaDbFieldValue::kLong:
    v.longValue = -7;
    break;
  case KaDbFieldValue::kDouble:
    v.doubleValue = 2687.5;
    break;
  case KaDbFieldValue::kString:
    v.text = KaString(L'x', 600) + L"end"; // beyond one group's 250
    break;
  case KaDbFieldValue::kDate:
  case KaDbFieldValue::kBuffer:
    v.bytes.assign(300, 0xE4);
    break;
  case KaDbFieldValue::kPoint:
    v.point = KaGePoint3d(1.5, -2.0, 0.0);
    break;
  case KaDbFieldValue::k3dPoint:
    v.point = KaGePoint3d(1.5, -2.0, 3.25);
    break;
  default:
    break;
  }
  return v;
}

KaDbFieldObjectPtr fieldOffDefaults()
{
  KaDbFieldObjectPtr p = KaDbFieldObject::createObject();
  p->setEvaluatorId(L"AcVar");
  p->setFieldCode(KaString(L"\\AcVar Date \\f \"dd/MM/yyyy\"") + KaString(L'y', 520));
  p->setEvaluationOptions(32);
  p->setState(59);
  p->setEvaluationStatus(2, 3, L"no value");
  p->setData({{L"Variable", value(KaDbFieldValue::kString)}, {L"ACFD_FIELDTEXT_CHECKSUM", value(KaDbFieldValue::kDouble)}});
  p->setValue(value(KaDbFieldValue::kDate), L"21/04/2020");
  return p;
}

bool sameField(const KaDbObject* a, const KaDbObject* b)
{
  const KaDbFieldObject* x = static_cast<const KaDbFieldObject*>(a);
  const KaDbFieldObject* y = static_cast<const KaDbFieldObject*>(b);
  return x->evaluatorId() == y->evaluatorId() && x->fieldCode() == y->fieldCode() && x->childIds() == y->childIds() &&
         x->objectIds() == y->objectIds() && x->evaluationOptions() == y->evaluationOptions() &&
         x->state() == y->state() && x->evaluationStatus() == y->evaluationStatus() &&
         x->evaluationErrorMessage() == y->evaluationErrorMessage() && x->value() == y->value() &&
         x->valueText() == y->valueText() && x->data() == y->data();
}

KaDbObjectPtr geometryOffDefaults()
{
  KaDbTableGeometry::Cell cell;
  cell.flags = 3;
  cell.widthWithGap = 25.1;
  cell.heightWithGap = 9.0;
  KaDbTableGeometry::Content content;
  content.topLeft = KaGePoint3d(274.7, -2.5, 0.0);
  content.center = KaGePoint3d(285.75, -5.5, 0.0);
  content.width = content.widthWithGap = 22.1;
  content.height = content.heightWithGap = 6.0;
  cell.contents = {content};
  KaDbTableGeometryPtr p = KaDbTableGeometry::createObject();
  EXPECT_EQ(p->set(1, 2, {cell, KaDbTableGeometry::Cell()}), eOk);
  EXPECT_EQ(p->set(2, 2, {cell}), eInvalidInput);
  return KaDbObjectPtr(p);
}

bool sameGeometry(const KaDbObject* a, const KaDbObject* b)
{
  const KaDbTableGeometry* x = static_cast<const KaDbTableGeometry*>(a);
  const KaDbTableGeometry* y = static_cast<const KaDbTableGeometry*>(b);
  return x->numRows() == y->numRows() && x->numColumns() == y->numColumns() && x->cells() == y->cells();
}

KaDbObjectPtr contentOffDefaults()
{
  KaDbTableContent::Column column;
  column.name = L"Qty";
  column.format.kind = 3;
  column.format.dataFlags = 0;
  column.width = 152.0;
  KaDbTableContent::Content text;
  text.value = value(KaDbFieldValue::kString);
  text.hasFormat = true;
  text.format.textHeight = 0.18;
  KaDbTableContent::Content block;
  block.type = KaDbTableContent::kBlock;
  KaDbTableContent::Cell cell;
  cell.flags = 1;
  cell.tooltip = L"tip";
  cell.custom.data = 2;
  cell.custom.map = {{L"ACAD_ROUNDTRIP_2008_CELL_CHECKSUM", value(KaDbFieldValue::kDouble)}};
  cell.contents = {text, block};
  cell.format = cellStyle(L"", 0, 0.25);
  cell.format.named = false;
  cell.format.kind = 1;
  cell.styleId = 2;
  KaDbTableContent::Row row;
  row.cells = {cell, KaDbTableContent::Cell()};
  row.format.kind = 2;
  row.styleId = 3;
  row.height = 9.0;
  KaDbTableContentPtr p = KaDbTableContent::createObject();
  p->setName(L"linked");
  EXPECT_EQ(p->setCells({column, column}, {row, row}), eOk);
  EXPECT_EQ(p->setCells({column}, {row}), eInvalidInput);
  EXPECT_EQ(p->setMergedRanges({{0, 0, 1, 1}}), eOk);
  EXPECT_EQ(p->setMergedRanges({{0, 0, 2, 1}}), eInvalidInput);
  return KaDbObjectPtr(p);
}

bool sameContent(const KaDbObject* a, const KaDbObject* b)
{
  const KaDbTableContent* x = static_cast<const KaDbTableContent*>(a);
  const KaDbTableContent* y = static_cast<const KaDbTableContent*>(b);
  return x->name() == y->name() && x->description() == y->description() && x->columns() == y->columns() &&
         x->rows() == y->rows() && x->tableFormat() == y->tableFormat() && x->mergedRanges() == y->mergedRanges() &&
         x->tableStyle() == y->tableStyle();
}

bool sameMap(const KaDbObject* a, const KaDbObject* b)
{
  return static_cast<const KaDbCellStyleMap*>(a)->cellStyles() == static_cast<const KaDbCellStyleMap*>(b)->cellStyles();
}
} // namespace

// Values (of fields and cells) carry flags, unit types and formats from 2007 on; the map holds its colours in full in
// every version, as newer programs write it into older files too.
TEST_F(TableClasses, RoundTripInEveryVersionAndBothForms)
{
  kaExpectRoundTrip({"CELLSTYLEMAP",
                     [] {
                       KaDbCellStyleMapPtr p = KaDbCellStyleMap::createObject();
                       EXPECT_EQ(p->setCellStyles({cellStyle(L"_TITLE", 1, 6.0), cellStyle(L"_DATA", 3, 4.5)}), eOk);
                       return KaDbObjectPtr(p);
                     },
                     sameMap});
  kaExpectRoundTrip({"TABLEGEOMETRY", geometryOffDefaults, sameGeometry});
  kaExpectRoundTrip({"TABLECONTENT", contentOffDefaults, sameContent},
                    {KaDb::kDHL_2007, KaDb::kDHL_2010, KaDb::kDHL_2013, KaDb::kDHL_2018});
  kaExpectRoundTrip({"FIELD", [] { return KaDbObjectPtr(fieldOffDefaults()); }, sameField},
                    {KaDb::kDHL_2007, KaDb::kDHL_2010, KaDb::kDHL_2013, KaDb::kDHL_2018});
}

// Files give the text of a string value from 2007, and of a general value always, as counted bytes closed by a
// zero: 16-bit units from 2007, single bytes before; both come back.
TEST_F(TableClasses, ValueTextsAsFilesCountThem)
{
  for (KaDb::DwgVersion version : {KaDb::kDHL_2000, KaDb::kDHL_2018})
  {
    for (KaInt32 type : {KaInt32(KaDbFieldValue::kString), KaInt32(KaDbFieldValue::kGeneral)})
    {
      KaDbFieldValue v;
      v.dataType = type;
      v.text = L"t\u00e9st";
      KaMemoryDwgFiler dwg;
      dwg.setVersion(version);
      dwg.setFilerType(KaDb::kFileFiler);
      v.dwgOut(&dwg);
      dwg.rewind();
      KaDbFieldValue back;
      back.dwgIn(&dwg);
      EXPECT_EQ(back.text, v.text) << version << " " << type;
      EXPECT_EQ(dwg.tell(), dwg.bytes().size());
    }
  }
  // 2007 on: the count, then "ab" and the closing zero in 16-bit units.
  KaMemoryDwgFiler dwg;
  dwg.setVersion(KaDb::kDHL_2018);
  dwg.setFilerType(KaDb::kFileFiler);
  dwg.wrInt32(0);
  dwg.wrInt32(KaDbFieldValue::kString);
  const KaUInt8 text[] = {'a', 0, 'b', 0, 0, 0};
  dwg.wrInt32(6);
  dwg.wrBytes(text, 6);
  dwg.wrInt32(0);
  dwg.wrString(KaString());
  dwg.wrString(KaString());
  dwg.rewind();
  KaDbFieldValue v;
  v.dwgIn(&dwg);
  EXPECT_EQ(v.text, KaString(L"ab"));
}

// Every data type a value reads, through both forms.
TEST_F(TableClasses, ValuesOfEveryDataType)
{
  using V = KaDbFieldValue;
  for (KaInt32 type : {V::kUnknown, V::kLong, V::kDouble, V::kString, V::kDate, V::kPoint, V::k3dPoint, V::kObjectId,
                       V::kBuffer, V::kGeneral})
  {
    const V source = value(type);
    KaMemoryDxfFiler dxf;
    dxf.setVersion(KaDb::kDHL_2018);
    source.dxfOut(&dxf);
    V fromDxf;
    fromDxf.dxfIn(&dxf);
    EXPECT_TRUE(fromDxf == source) << type;
    EXPECT_TRUE(dxf.atEOF()) << type;
    KaMemoryDwgFiler dwg;
    dwg.setVersion(KaDb::kDHL_2018);
    dwg.setFilerType(KaDb::kFileFiler);
    source.dwgOut(&dwg);
    dwg.rewind();
    V fromDwg;
    fromDwg.dwgIn(&dwg);
    EXPECT_TRUE(fromDwg == source) << type;
  }
  // A result buffer is not read: the object stays carried, nothing is taken in part.
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.wrInt32(93, 0);
  dxf.wrInt32(90, V::kResbuf);
  V v;
  EXPECT_THROW(v.dxfIn(&dxf), KaError);
}

// Before 2007 a DWG value holds its datum only: the rest is named when a file is written.
TEST_F(TableClasses, FieldValueFormatsOfOlderDwgNamed)
{
  KaDbFieldObjectPtr p = fieldOffDefaults();
  m_pDb->addKaDbObject(p);
  KaMemoryDwgFiler dwg;
  dwg.setVersion(KaDb::kDHL_2004);
  dwg.setFilerType(KaDb::kFileFiler);
  p->dwgOutFields(&dwg);
  EXPECT_TRUE(logged(L"FIELD handle " + p->objectId().getHandle().ascii() + L": the flags, unit types and formats"));
  dwg.rewind();
  KaDbFieldObjectPtr pRead = KaDbFieldObject::createObject();
  ASSERT_EQ(pRead->dwgInFields(&dwg), eOk);
  EXPECT_EQ(pRead->value().bytes, p->value().bytes);
  EXPECT_TRUE(pRead->value().formatted.isEmpty());
  EXPECT_EQ(pRead->valueText(), p->valueText());
}

// Tables of DWG files from 2010 hold their contents with each cell laid out: the DWG forms carry it.
TEST_F(TableClasses, CellGeometryOfDwgContents)
{
  KaDbTableContentPtr p = KaDbTableContent::createObject();
  KaDbTableContent::Column column;
  column.width = 25.1;
  KaDbTableContent::Row row;
  row.height = 9.0;
  row.cells.resize(2);
  row.cells[0].hasGeometry = true;
  row.cells[0].geometry.flags = 3;
  row.cells[0].geometry.width = 25.1;
  row.cells[0].geometry.height = 9.0;
  row.cells[0].geometry.parts.push_back({KaGePoint3d(274.7, -2.5, 0), KaGePoint3d(285.75, -5.5, 0), 22.1, 6.0, 22.1, 6.0, 0});
  row.cells[1].hasGeometry = true;
  ASSERT_EQ(p->setCells({column, column}, {row}), eOk);
  for (KaDb::FilerType type : {KaDb::kFileFiler, KaDb::kCopyFiler})
  {
    SCOPED_TRACE(type);
    KaMemoryDwgFiler dwg;
    dwg.setVersion(KaDb::kDHL_2018);
    dwg.setFilerType(type);
    p->dwgOutFields(&dwg);
    dwg.rewind();
    KaDbTableContentPtr pRead = KaDbTableContent::createObject();
    ASSERT_EQ(pRead->dwgInFields(&dwg), eOk);
    EXPECT_EQ(pRead->rows(), p->rows());
  }
}

// The sequence drawings give: the code's parts under 3 before its last part under 2, a date as sized bytes.
TEST_F(TableClasses, FieldFragmentAsDrawingsGiveIt)
{
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.wrSubclassMarker(KaString(L"AcDbField"));
  dxf.wrString(1, L"_text");
  dxf.wrString(3, L"{first part}");
  dxf.wrString(2, L"%<\\_FldIdx 0>%");
  dxf.wrInt32(90, 0);
  dxf.wrInt32(97, 0);
  for (int code : {91, 92, 94, 95, 96})
    dxf.wrInt32(code, code == 91 ? 63 : 0);
  dxf.wrString(300, KaString());
  dxf.wrInt32(93, 0);
  dxf.wrString(7, L"ACFD_FIELD_VALUE");
  dxf.wrInt32(93, 4);
  dxf.wrInt32(90, 8);
  dxf.wrInt32(92, 4);
  const KaUInt8 date[] = {0xE4, 0x07, 0x04, 0x00};
  dxf.wrBinaryChunk(310, date, 4);
  dxf.wrInt32(94, 0);
  dxf.wrString(300, L"dd/MM/yyyy");
  dxf.wrString(302, L"21/04/2020");
  dxf.wrString(304, L"ACVALUE_END");
  dxf.wrString(301, L"21/04/2020");
  dxf.wrInt32(98, 10);
  KaDbFieldObjectPtr p = KaDbFieldObject::createObject();
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  EXPECT_EQ(p->fieldCode(), KaString(L"{first part}%<\\_FldIdx 0>%"));
  EXPECT_EQ(p->value().bytes, std::vector<KaUInt8>(date, date + 4));
  EXPECT_EQ(p->valueText(), KaString(L"21/04/2020"));
}

// A map's format as drawings give it, and sequences that do not close refused with the group named.
TEST_F(TableClasses, CellStyleSequencesReadOrRefused)
{
  struct Case
  {
    const char* name;
    bool closes;
  };
  for (const Case& c : {Case{"whole", true}, Case{"no end of format", false}})
  {
    KaMemoryDxfFiler dxf;
    dxf.setVersion(KaDb::kDHL_2018);
    dxf.wrSubclassMarker(KaString(L"AcDbCellStyleMap"));
    dxf.wrInt32(90, 1);
    dxf.wrString(300, L"CELLSTYLE");
    dxf.wrString(1, L"TABLEFORMAT_BEGIN");
    dxf.wrInt32(90, 3);
    dxf.wrInt16(170, 0); // no data: nothing of the format follows
    if (c.closes)
      dxf.wrString(309, L"TABLEFORMAT_END");
    dxf.wrString(1, L"CELLSTYLE_BEGIN");
    dxf.wrInt32(90, 7);
    dxf.wrInt32(91, 2);
    dxf.wrString(300, L"Label");
    dxf.wrString(309, L"CELLSTYLE_END");
    KaDbCellStyleMapPtr p = KaDbCellStyleMap::createObject();
    if (!c.closes)
    {
      EXPECT_THROW(p->dxfInFields(&dxf), KaError) << c.name;
      continue;
    }
    ASSERT_EQ(p->dxfInFields(&dxf), eOk) << c.name;
    ASSERT_NE(p->cellStyle(L"label"), nullptr);
    EXPECT_EQ(p->cellStyle(L"LABEL")->kind, 3);
    EXPECT_EQ(p->cellStyle(L"Label")->styleClass, 2);
    EXPECT_TRUE(p->cellStyle(L"Label")->borders.empty());
  }
  KaDbCellStyleMapPtr p = KaDbCellStyleMap::createObject();
  EXPECT_EQ(p->setCellStyles({cellStyle(L"A", 1, 1.0), cellStyle(L"a", 2, 1.0)}), eInvalidInput);
  EXPECT_EQ(p->setCellStyles({cellStyle(L"", 1, 1.0)}), eInvalidInput);
}

// A name given twice by a file is renamed; a negative text height is mended, once.
TEST_F(TableClasses, CellStyleMapAudit)
{
  KaDbTableCellStyle bad = cellStyle(L"_DATA", 2, -1.0);
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.wrSubclassMarker(KaString(L"AcDbCellStyleMap"));
  dxf.wrInt32(90, 2);
  for (const KaDbTableCellStyle& style : {cellStyle(L"_DATA", 1, 4.5), bad})
  {
    dxf.wrString(300, L"CELLSTYLE");
    style.dxfOut(&dxf, true);
  }
  KaDbCellStyleMapPtr p = KaDbCellStyleMap::createObject();
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  m_pDb->addKaDbObject(p);
  KaDbAuditInfo audit;
  audit.setFixErrors(true);
  p->audit(&audit);
  EXPECT_EQ(audit.numErrors(), 2);
  EXPECT_NE(p->cellStyle(L"_DATA_1"), nullptr);
  KaDbAuditInfo again;
  again.setFixErrors(true);
  p->audit(&again);
  EXPECT_EQ(again.numErrors(), 0);
}

// A field whose child is gone loses it in the audit.
TEST_F(TableClasses, FieldAuditDropsGoneChild)
{
  KaDbFieldObjectPtr pChild = KaDbFieldObject::createObject();
  const KaDbObjectId childId = m_pDb->addKaDbObject(pChild);
  KaDbFieldObjectPtr p = fieldOffDefaults();
  p->setChildIds({childId, KaDbObjectId()});
  m_pDb->addKaDbObject(p);
  KaDbAuditInfo audit;
  audit.setFixErrors(true);
  p->audit(&audit);
  EXPECT_EQ(audit.numErrors(), 1);
  EXPECT_EQ(p->childIds(), std::vector<KaDbObjectId>{childId});
}

// DWG files from 2010 hold a table style as cell styles: a style read from DXF gives them from its cell
// style map when it has one (the rows come back from the map's styles), else from its rows.
TEST_F(TableClasses, TableStyleCellStylesFromItsMap)
{
  kadbCreateStandardTables(m_pDb.get());
  KaDbTableStylePtr pStyle = KaDbTableStyle::createObject();
  m_pDb->addKaDbObject(pStyle);
  pStyle->initTableStyle(1);
  pStyle->createExtensionDictionary();
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(pStyle->extensionDictionary().openObject(KaDb::kForWrite).get());
  ASSERT_FALSE(pDict.isNull());
  KaDbCellStyleMapPtr pMap = KaDbCellStyleMap::createObject();
  ASSERT_EQ(pMap->setCellStyles({cellStyle(L"_TITLE", 1, 9.0), cellStyle(L"_HEADER", 2, 7.0), cellStyle(L"_DATA", 3, 5.0)}),
            eOk);
  pDict->setAt(KaDbCellStyleMap::kRoundTripKey, pMap);
  pDict = KaDbDictionaryPtr();
  for (bool withMap : {true, false})
  {
    if (!withMap)
      KaDbObjectPtr(pMap->objectId().openObject(KaDb::kForWrite))->erase();
    KaMemoryDwgFiler dwg;
    dwg.setVersion(KaDb::kDHL_2018);
    dwg.setFilerType(KaDb::kFileFiler);
    pStyle->dwgOutFields(&dwg);
    dwg.rewind();
    KaDbTableStylePtr pRead = KaDbTableStyle::createObject();
    ASSERT_EQ(pRead->dwgInFields(&dwg), eOk);
    EXPECT_EQ(dwg.tell(), dwg.bytes().size());
    EXPECT_EQ(pRead->textHeight(KaDbTableStyle::kTitleRow), withMap ? 9.0 : 6.0);
    EXPECT_EQ(pRead->textHeight(KaDbTableStyle::kDataRow), withMap ? 5.0 : 4.5);
    EXPECT_EQ(pRead->horzCellMargin(), withMap ? 0.06 : 1.5);
  }
}

// A count no drawing holds leaves the object carried whole: reading fails naming it.
TEST_F(TableClasses, TableContentWithUnreadPartsRefused)
{
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.wrSubclassMarker(KaString(L"AcDbLinkedData"));
  dxf.wrString(1, KaString());
  dxf.wrString(300, KaString());
  dxf.wrSubclassMarker(KaString(L"AcDbLinkedTableData"));
  dxf.wrInt32(90, 1);
  dxf.wrString(300, L"COLUMN");
  dxf.wrString(1, L"LINKEDTABLEDATACOLUMN_BEGIN");
  dxf.wrString(300, KaString());
  dxf.wrInt32(91, 0);
  dxf.wrString(301, L"CUSTOMDATA");
  dxf.wrString(1, L"DATAMAP_BEGIN");
  dxf.wrInt32(90, -1);
  KaDbTableContentPtr p = KaDbTableContent::createObject();
  try
  {
    p->dxfInFields(&dxf);
    ADD_FAILURE() << "read in part";
  }
  catch (const KaError& e)
  {
    EXPECT_GE(e.description().find(L"data map count -1"), 0);
  }
}

// Files before 2007 give a value as its data type and datum (a general value with a text), and get that
// form back.
TEST_F(TableClasses, ValuesInTheFormBefore2007)
{
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2000);
  dxf.wrInt32(90, KaDbFieldValue::kGeneral);
  dxf.wrString(1, L"g");
  dxf.wrInt32(90, KaDbFieldValue::kDouble);
  dxf.wrDouble(140, 1127.0, -1);
  KaDbFieldValue general, number;
  general.dxfIn(&dxf);
  number.dxfIn(&dxf);
  EXPECT_TRUE(dxf.atEOF());
  EXPECT_EQ(general.text, KaString(L"g"));
  EXPECT_EQ(number.doubleValue, 1127.0);
  EXPECT_TRUE(number.heldBefore2007());
  KaMemoryDxfFiler back;
  back.setVersion(KaDb::kDHL_2000);
  general.dxfOut(&back);
  KaDbFieldValue again;
  again.dxfIn(&back);
  EXPECT_TRUE(again == general);
  EXPECT_TRUE(back.atEOF());
}

// DWG files before 2007 hold a general value's text one byte a character: what does not fit is named.
TEST_F(TableClasses, GeneralValueBeyondBytesOfOlderDwgNamed)
{
  KaDbTableContent::Content content;
  content.value.dataType = KaDbFieldValue::kGeneral;
  content.value.text = L"a\u2192b";
  KaDbTableContent::Row row;
  row.cells.resize(1);
  row.cells[0].contents = {content};
  KaDbTableContentPtr p = KaDbTableContent::createObject();
  ASSERT_EQ(p->setCells({KaDbTableContent::Column()}, {row}), eOk);
  m_pDb->addKaDbObject(p);
  for (KaDb::DwgVersion version : {KaDb::kDHL_2018, KaDb::kDHL_2000})
  {
    KaMemoryDwgFiler dwg;
    dwg.setVersion(version);
    dwg.setFilerType(KaDb::kFileFiler);
    p->dwgOutFields(&dwg);
    EXPECT_EQ(logged(L"TABLECONTENT handle " + p->objectId().getHandle().ascii() + L": characters of a general value"),
              version == KaDb::kDHL_2000)
        << version;
  }
}

// The text of a general value (older files give one) has no place in the form from 2007: named.
TEST_F(TableClasses, GeneralValueTextOfNewerFormNamed)
{
  KaDbTableContent::Content content;
  content.value.dataType = KaDbFieldValue::kGeneral;
  content.value.text = L"g";
  KaDbTableContent::Row row;
  row.cells.resize(1);
  row.cells[0].contents = {content};
  KaDbTableContentPtr p = KaDbTableContent::createObject();
  ASSERT_EQ(p->setCells({KaDbTableContent::Column()}, {row}), eOk);
  m_pDb->addKaDbObject(p);
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  p->dxfOutFields(&dxf);
  EXPECT_TRUE(logged(L"TABLECONTENT handle " + p->objectId().getHandle().ascii() + L": the text of a general value left out"));
}

// ---- ACAD_TABLE ----

namespace
{
// Two rows of two cells: a text, a value with a format (from 2007), a block with an attribute, and a cell
// with overrides; `plain` keeps every value a text, which every version holds.
KaDbTablePtr tableOffDefaults(bool plain)
{
  KaDbTablePtr p = KaDbTable::createObject();
  p->setPosition(KaGePoint3d(3, 4, 0));
  EXPECT_EQ(p->setDirection(KaGeVector3d(0, 2, 0)), eOk);
  p->setFlags(22);
  p->setOverrideFlags({0, 1, 0, 0});
  std::vector<KaDbTable::Cell> cells(4);
  cells[0].value.dataType = KaDbFieldValue::kString;
  cells[0].value.text = KaString(L'y', 300) + L"end"; // beyond one group's 250
  cells[0].columnSpan = 2;
  cells[0].merged = 0;
  cells[1].merged = 1;
  cells[2].type = KaDbTable::kBlockCell;
  cells[2].blockScale = 0.5;
  cells[2].attributes = {{KaDbObjectId(), L"attr"}};
  cells[2].extra = {KaResBuf::newRb(170, KaInt16(5))};
  cells[3].overrides = 3;
  cells[3].rotation = 1.5;
  cells[3].extra = {KaResBuf::newRb(7, L"Standard"), KaResBuf::newRb(140, 2.5)};
  if (!plain)
  {
    cells[3].value.dataType = KaDbFieldValue::kDouble;
    cells[3].value.doubleValue = 2687.5;
    cells[3].value.flags = 6;
    cells[3].value.formatted = L"2687.50";
    cells[3].extendedFlags = 1;
  }
  else
  {
    cells[3].value.dataType = KaDbFieldValue::kString;
    cells[3].value.text = L"x";
  }
  EXPECT_EQ(p->setCells({11.0, 9.0}, {63.5, 40.0}, cells), eOk);
  return p;
}

// What DWG files up to 2004 hold: texts, and the cell overrides that have a place there.
KaDbTablePtr fileFormTable()
{
  KaDbTablePtr p = tableOffDefaults(true);
  p->setOverrideFlags({0, 0, 0, 0});
  std::vector<KaDbTable::Cell> cells = p->cells();
  cells[2].attributes.clear();
  cells[2].overrides = 0x2;
  cells[2].extra = {KaResBuf::newRb(283, KaInt8(1))};
  cells[3].overrides = 0x21;
  cells[3].virtualEdge = 1;
  cells[3].extra = {KaResBuf::newRb(170, KaInt16(5)), KaResBuf::newRb(140, 2.5)};
  EXPECT_EQ(p->setCells(p->rowHeights(), p->columnWidths(), cells), eOk);
  return p;
}

// What DWG 2007 files hold: the older form's cells with values of every kind (flags, formats, the flag of a
// cell holding one) and extended flags, a block cell's value too.
KaDbTablePtr fileFormTable2007()
{
  KaDbTablePtr p = fileFormTable();
  std::vector<KaDbTable::Cell> cells = p->cells();
  cells[0].overrides = 0x40000;
  cells[0].value.flags = 6;
  cells[0].value.formatted = cells[0].value.text;
  cells[1].value.flags = 7;
  cells[2].value.flags = 3;
  cells[2].extendedFlags = 2;
  cells[3].value = KaDbFieldValue();
  cells[3].value.dataType = KaDbFieldValue::kDouble;
  cells[3].value.doubleValue = 2687.5;
  cells[3].value.flags = 6;
  cells[3].value.unitType = 2;
  cells[3].value.format = L"%lu2%pr2";
  cells[3].value.formatted = L"2687.50";
  cells[3].overrides |= 0x40000;
  cells[3].extendedFlags = 1;
  EXPECT_EQ(p->setCells(p->rowHeights(), p->columnWidths(), cells), eOk);
  return p;
}

bool sameTable(const KaDbObject* a, const KaDbObject* b)
{
  const auto* x = static_cast<const KaDbTable*>(a);
  const auto* y = static_cast<const KaDbTable*>(b);
  return x->position() == y->position() && kaNear(x->direction(), y->direction()) && x->flags() == y->flags() &&
         x->overrideFlags() == y->overrideFlags() && x->rowHeights() == y->rowHeights() &&
         x->columnWidths() == y->columnWidths() && x->cells() == y->cells() && x->tableStyle() == y->tableStyle();
}

class Tables : public KaEntityClassDbTest
{
protected:
  void SetUp() override
  {
    KaEntityClassDbTest::SetUp();
    kadbCreateStandardTables(m_pDb.get());
  }
  // A block "*T1" holding a line from (0, 0) to (10, -5), and a table in model space that shows it.
  KaDbTablePtr placedTable()
  {
    KaDbBlockTablePtr pBlocks = KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbObjectId space = m_pDb->getModelSpaceId();
    if (space.isNull())
    {
      KaDbBlockTableRecordPtr pSpace = KaDbBlockTableRecord::createObject();
      pSpace->setName(KaString(L"*Model_Space"));
      space = pBlocks->add(pSpace.get());
    }
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
    pBlock->setName(KaString(L"*T"));
    const KaDbObjectId blockId = pBlocks->add(pBlock.get());
    KaDbLinePtr pLine = KaDbLine::createObject();
    pLine->setEndPoint(KaGePoint3d(10, -5, 0));
    pBlock->appendKaDbEntity(pLine.get());
    KaDbTablePtr p = tableOffDefaults(true);
    KaDbBlockTableRecordPtr pSpace =
        KaDbBlockTableRecord::cast(space.safeOpenObject(KaDb::kForWrite).get());
    pSpace->appendKaDbEntity(p.get());
    p->setBlockTableRecord(blockId);
    return p;
  }
};
} // namespace

// Values with formats need the form from 2007; before it a table whose cells are texts comes back whole. DWG
// files' own form up to 2007 takes what it holds (2007 with the values); the contents form from 2010 is made
// elsewhere.
TEST_F(TableClasses, TableRoundTripInEveryVersion)
{
  kaExpectRoundTrip({"ACAD_TABLE", [] { return KaDbObjectPtr(tableOffDefaults(false)); }, sameTable},
                    {KaDb::kDHL_2007, KaDb::kDHL_2010, KaDb::kDHL_2013, KaDb::kDHL_2018}, false);
  kaExpectRoundTrip({"ACAD_TABLE", [] { return KaDbObjectPtr(tableOffDefaults(true)); }, sameTable},
                    {KaDb::kDHL_R13, KaDb::kDHL_2000, KaDb::kDHL_2004, KaDb::kDHL_2018}, false);
  kaExpectRoundTrip({"ACAD_TABLE", [] { return KaDbObjectPtr(fileFormTable()); }, sameTable},
                    {KaDb::kDHL_R13, KaDb::kDHL_R14, KaDb::kDHL_2000, KaDb::kDHL_2004, KaDb::kDHL_2007}, true);
  kaExpectRoundTrip({"ACAD_TABLE", [] { return KaDbObjectPtr(fileFormTable2007()); }, sameTable},
                    {KaDb::kDHL_2007}, true);
}

// The cells of DWG 2007 files in order: the older form's fields, a text cell without its text, then after the
// overrides the extended flags and the value of every cell (flags, data type, datum, unit type, format, text).
TEST_F(TableClasses, TableDwg2007CellsInOrder)
{
  KaDbTablePtr p = KaDbTable::createObject();
  std::vector<KaDbTable::Cell> cells(2);
  cells[0].value.flags = 6;
  cells[0].value.dataType = KaDbFieldValue::kLong;
  cells[0].value.longValue = 42;
  cells[0].value.formatted = L"42";
  cells[0].extendedFlags = 5;
  cells[1].type = KaDbTable::kBlockCell;
  cells[1].overrides = 0x40001;
  cells[1].extra = {KaResBuf::newRb(170, KaInt16(5))};
  ASSERT_EQ(p->setCells({9.0}, {63.5, 40.0}, cells), eOk);
  const std::vector<std::string> common = {"wrInt16", "wrUInt8", "wrBool", "wrBool", "wrInt32", "wrInt32", "wrDouble"};
  std::vector<std::string> own = {"wrHardPointerId", "wrInt16", "wrVector3d", "wrInt32", "wrInt32", "wrDouble",
                                  "wrDouble", "wrDouble"};
  own.insert(own.end(), common.begin(), common.end());
  // The text cell: its field, no override, extended flags, value (flags, type, datum, unit type, two texts).
  for (const char* name : {"wrHardPointerId", "wrBool", "wrInt32", "wrInt32", "wrInt32", "wrInt32", "wrInt32",
                           "wrString", "wrString"})
    own.push_back(name);
  own.insert(own.end(), common.begin(), common.end());
  // The block cell: block, scale, no attributes, overrides (flags, virtual edge, alignment), extended flags, value.
  for (const char* name : {"wrHardPointerId", "wrDouble", "wrBool", "wrBool", "wrInt32", "wrUInt8", "wrInt16",
                           "wrInt32", "wrInt32", "wrInt32", "wrInt32", "wrInt32", "wrString", "wrString"})
    own.push_back(name);
  for (int i = 0; i < 4; ++i)
    own.push_back("wrBool");
  own.push_back("wrHardPointerId"); // the insert's block, after the table in the test filer
  KaMemoryDwgFiler dwg;
  dwg.setVersion(KaDb::kDHL_2007);
  dwg.setFilerType(KaDb::kFileFiler);
  p->dwgOutFields(&dwg);
  ASSERT_GE(dwg.log.size(), own.size());
  EXPECT_EQ(std::vector<std::string>(dwg.log.end() - static_cast<std::ptrdiff_t>(own.size()), dwg.log.end()), own);
  dwg.rewind();
  KaDbTablePtr back = KaDbTable::createObject();
  ASSERT_EQ(back->dwgInFields(&dwg), eOk);
  EXPECT_EQ(dwg.tell(), dwg.bytes().size());
  EXPECT_EQ(back->cells(), p->cells());
}

// Written to a DWG file up to 2004, what the file cannot hold is left out and named once; the rest comes back.
TEST_F(TableClasses, TableDwgFileFormLeavesOutWhatItCannotHold)
{
  KaDbTablePtr p = tableOffDefaults(false);
  m_pDb->addKaDbObject(p);
  KaMemoryDwgFiler dwg;
  dwg.setVersion(KaDb::kDHL_2000);
  dwg.setFilerType(KaDb::kFileFiler);
  p->dwgOutFields(&dwg);
  const KaString named = L"ACAD_TABLE handle " + p->objectId().getHandle().ascii() +
                         L": the data types, flags and formats of its cells' values (their text kept), the attributes "
                         L"of its block cells, colour and text style overrides of its cells, overrides of the table "
                         L"and its borders left out";
  EXPECT_TRUE(logged(named));
  KaMemoryDwgFiler copy;
  copy.setVersion(KaDb::kDHL_2000);
  copy.setFilerType(KaDb::kFileFiler);
  tableOffDefaults(false)->dwgOutFields(&copy);
  copy.rewind();
  KaDbTablePtr back = KaDbTable::createObject();
  ASSERT_EQ(back->dwgInFields(&copy), eOk);
  const std::vector<KaDbTable::Cell> cells = back->cells();
  EXPECT_EQ(cells[0].value.text, p->cells()[0].value.text);
  EXPECT_EQ(cells[3].value.text, KaString(L"2687.50"));
  EXPECT_TRUE(cells[2].attributes.empty());
  ASSERT_EQ(cells[2].extra.size(), 1u);
  EXPECT_EQ(cells[2].extra[0]->restype(), 170);
  // Its text style has no place; its height does, flagged as given; its flags without values are dropped.
  ASSERT_EQ(cells[3].extra.size(), 1u);
  EXPECT_EQ(cells[3].extra[0]->restype(), 140);
  EXPECT_EQ(cells[3].overrides, 0x20);
  EXPECT_EQ(back->overrideFlags(), std::vector<KaInt32>(4, 0));

  // DWG 2007 holds the values whole; the rest is left out as before.
  KaDbTablePtr p2007 = tableOffDefaults(false);
  m_pDb->addKaDbObject(p2007);
  KaMemoryDwgFiler dwg2007;
  dwg2007.setVersion(KaDb::kDHL_2007);
  dwg2007.setFilerType(KaDb::kFileFiler);
  p2007->dwgOutFields(&dwg2007);
  EXPECT_TRUE(logged(L"ACAD_TABLE handle " + p2007->objectId().getHandle().ascii() +
                     L": the attributes of its block cells, colour and text style overrides of its cells, overrides "
                     L"of the table and its borders left out, DWG 2007 files are written without them"));
  dwg2007.rewind();
  KaDbTablePtr back2007 = KaDbTable::createObject();
  ASSERT_EQ(back2007->dwgInFields(&dwg2007), eOk);
  for (size_t i = 0; i < 4; ++i)
  {
    EXPECT_EQ(back2007->cells()[i].value, p2007->cells()[i].value) << i;
    EXPECT_EQ(back2007->cells()[i].extendedFlags, p2007->cells()[i].extendedFlags) << i;
  }
}

// Damaged DWG files of the table's own form: counts beyond the cells the object holds run into its end, a cell
// value of a data type no value has is refused by it; each a clear error.
TEST_F(TableClasses, TableDwgFileFormDamaged)
{
  // Bytes of the test filer: the first run of `from` after `after` replaced by `to`.
  const auto patched = [](std::vector<KaUInt8> bytes, const std::vector<KaUInt8>& after, const std::vector<KaUInt8>& from,
                          const std::vector<KaUInt8>& to) {
    auto at = std::search(bytes.begin(), bytes.end(), after.begin(), after.end());
    at = at == bytes.end() ? at : std::search(at + static_cast<std::ptrdiff_t>(after.size()), bytes.end(), from.begin(), from.end());
    if (at == bytes.end())
      return std::vector<KaUInt8>();
    std::copy(to.begin(), to.end(), at);
    return bytes;
  };
  const auto raw = [](auto... values) {
    std::vector<KaUInt8> out;
    for (const auto v : {values...})
    {
      const auto* b = reinterpret_cast<const KaUInt8*>(&v);
      out.insert(out.end(), b, b + sizeof v);
    }
    return out;
  };
  KaDbTablePtr p = KaDbTable::createObject();
  EXPECT_EQ(p->setDirection(KaGeVector3d(0, 1, 0)), eOk);
  std::vector<KaDbTable::Cell> cells(1);
  cells[0].value.dataType = KaDbFieldValue::kLong;
  cells[0].value.longValue = 0x5A5A5A5A;
  ASSERT_EQ(p->setCells({9.0}, {63.5}, cells), eOk);
  const std::vector<KaUInt8> direction = raw(0.0, 1.0, 0.0);
  struct Case
  {
    const char* name;
    KaDb::DwgVersion version;
    std::vector<KaUInt8> after, from, to;
  } cases[] = {
      {"65535 by 65535 cells of 2004", KaDb::kDHL_2004, direction, raw(KaInt32(1), KaInt32(1)),
       raw(KaInt32(0xFFFF), KaInt32(0xFFFF))},
      {"65535 by 65535 cells of 2007", KaDb::kDHL_2007, direction, raw(KaInt32(1), KaInt32(1)),
       raw(KaInt32(0xFFFF), KaInt32(0xFFFF))},
      {"a value of data type 1024", KaDb::kDHL_2007, direction, raw(KaInt32(1), KaInt32(0x5A5A5A5A)),
       raw(KaInt32(1024), KaInt32(0x5A5A5A5A))},
  };
  for (const Case& c : cases)
  {
    KaMemoryDwgFiler out;
    out.setVersion(c.version);
    out.setFilerType(KaDb::kFileFiler);
    p->dwgOutFields(&out);
    const std::vector<KaUInt8> bytes = patched(out.bytes(), c.after, c.from, c.to);
    ASSERT_FALSE(bytes.empty()) << c.name;
    KaMemoryDwgFiler in;
    in.setVersion(c.version);
    in.setFilerType(KaDb::kFileFiler);
    in.wrBytes(bytes.data(), static_cast<KaUInt32>(bytes.size()));
    in.rewind();
    KaResult res = eOk;
    try
    {
      res = KaDbTable::createObject()->dwgInFields(&in);
    }
    catch (const KaError& e)
    {
      res = e.code();
    }
    EXPECT_NE(res, eOk) << c.name;
  }
}

// Contents a DWG file from 2010 gave with formats, and no round-trip record keeping them: the table's own form of
// 2007 and before leaves them out, named; contents without formats lose nothing.
TEST_F(TableClasses, TableContentFormatsNamedInOwnForm)
{
  for (const KaDb::DwgVersion version : {KaDb::kDHL_2004, KaDb::kDHL_2007})
    for (const bool formatted : {false, true})
    {
      KaDbTablePtr p = fileFormTable();
      m_pDb->addKaDbObject(p);
      KaDbTableContent::Column column;
      column.width = 63.5;
      KaDbTableContent::Row row;
      row.height = 11.0;
      row.cells.resize(1);
      // Without data flags a format holds nothing.
      column.format.dataFlags = row.format.dataFlags = row.cells[0].format.dataFlags = 0;
      KaDbTableContent::Content text;
      text.value.dataType = KaDbFieldValue::kString;
      text.value.text = L"a";
      text.hasFormat = formatted;
      text.format.textHeight = 0.25;
      row.cells[0].contents.push_back(text);
      KaDbTableContentPtr pContent = KaDbTableContent::createObject();
      ASSERT_EQ(pContent->setCells({column}, {row}), eOk);
      KaDbTableImpl::getImpl(p.get())->m_content = pContent;
      m_host.lines.clear();
      KaMemoryDwgFiler dwg;
      dwg.setVersion(version);
      dwg.setFilerType(KaDb::kFileFiler);
      p->dwgOutFields(&dwg);
      EXPECT_EQ(logged(L"ACAD_TABLE handle " + p->objectId().getHandle().ascii() +
                       L": formats and custom data of its cells, rows and columns (the contents of a DWG file) left "
                       L"out, DWG files before 2010 hold the table's own form"),
                formatted)
          << version;
    }
}

// The two forms drawings give: a text per cell before 2007 (177 its override flags), a value from 2007 (91;
// some writers give a datum with an unknown data type); what follows the last cell is kept.
TEST_F(TableClasses, TableFragmentsAsDrawingsGiveThem)
{
  for (KaDb::DwgVersion version : {KaDb::kDHL_2000, KaDb::kDHL_2018})
  {
    const bool from2007 = version >= KaDb::kDHL_2007;
    KaMemoryDxfFiler dxf;
    dxf.setVersion(version);
    dxf.wrSubclassMarker(KaString(L"AcDbEntity"));
    dxf.wrString(8, L"0");
    dxf.wrSubclassMarker(KaString(L"AcDbBlockReference"));
    dxf.wrString(2, L"*T13");
    dxf.wrPoint3d(10, KaGePoint3d(1, 2, 0), -1);
    dxf.wrSubclassMarker(KaString(L"AcDbTable"));
    if (from2007)
      dxf.wrInt16(280, 0);
    dxf.wrVector3d(11, KaGeVector3d(1, 0, 0), -1);
    for (int code = 90; code <= 96; ++code)
      dxf.wrInt32(code, code == 91 || code == 92 ? 1 : 0);
    dxf.wrDouble(141, 9.0, -1);
    dxf.wrDouble(142, 63.5, -1);
    for (int code : {171, 172, 173, 174, 175, 176})
      dxf.wrInt16(code, code == 171 || code >= 175 ? 1 : 0);
    dxf.wrInt32(from2007 ? 91 : 177, 0);
    dxf.wrInt16(178, 0);
    dxf.wrDouble(145, 0.0, -1);
    if (from2007)
    {
      dxf.wrInt32(92, 0);
      dxf.wrString(301, L"CELL_VALUE");
      dxf.wrInt32(93, 3);
      dxf.wrInt32(90, 0);
      dxf.wrInt32(91, 0);
      dxf.wrInt32(94, 0);
      dxf.wrString(300, KaString());
      dxf.wrString(302, KaString());
      dxf.wrString(304, L"ACVALUE_END");
    }
    else
    {
      dxf.wrString(2, KaString(L'a', 250));
      dxf.wrString(1, L"b");
    }
    dxf.wrDouble(40, 0.06, -1); // the table's horizontal margin
    KaDbTablePtr p = KaDbTable::createObject();
    ASSERT_EQ(p->dxfInFields(&dxf), eOk) << version;
    EXPECT_TRUE(dxf.atEOF());
    EXPECT_EQ(p->position(), KaGePoint3d(1, 2, 0));
    ASSERT_EQ(p->cells().size(), 1u);
    const KaDbTable::Cell cell = p->cells()[0];
    EXPECT_EQ(cell.value.text, from2007 ? KaString() : KaString(L'a', 250) + L"b");
    EXPECT_EQ(cell.value.flags, from2007 ? 3 : 0);
    EXPECT_TRUE(cell.extra.empty() && cell.extraAfterText.empty());
    EXPECT_EQ(p->scaleFactors().sx, 1.0) << "the table's 40 is no insert's scale";
    KaMemoryDxfFiler back;
    back.setVersion(version);
    p->dxfOutFields(&back);
    KaDbTablePtr again = KaDbTable::createObject();
    ASSERT_EQ(again->dxfInFields(&back), eOk);
    EXPECT_TRUE(sameTable(p.get(), again.get())) << version;
  }
}

// Counts that do not match the cells given refuse the table, naming what is wrong.
TEST_F(TableClasses, TableWithWrongCountsRefused)
{
  struct Case
  {
    const char* name;
    int cells;
    int heights;
    const wchar_t* named;
  } cases[] = {{"too few cells", 1, 2, L"1 cells where its 2 rows"},
               {"too many cells", 3, 2, L"more cells than its 2 rows"},
               {"heights missing", 2, 1, L"1 row heights"}};
  for (const Case& c : cases)
  {
    KaMemoryDxfFiler dxf;
    dxf.setVersion(KaDb::kDHL_2000);
    dxf.wrSubclassMarker(KaString(L"AcDbTable"));
    dxf.wrInt32(91, 2);
    dxf.wrInt32(92, 1);
    for (int i = 0; i < c.heights; ++i)
      dxf.wrDouble(141, 1.0, -1);
    dxf.wrDouble(142, 1.0, -1);
    for (int i = 0; i < c.cells; ++i)
    {
      dxf.wrInt16(171, 1);
      dxf.wrString(1, L"t");
    }
    KaDbTablePtr p = KaDbTable::createObject();
    try
    {
      p->dxfInFields(&dxf);
      ADD_FAILURE() << c.name << ": read";
    }
    catch (const KaError& e)
    {
      EXPECT_GE(e.description().find(c.named), 0) << c.name << ": " << e.description().c_str();
    }
  }
}

// Written before 2007 a cell holds its text only: a value with more is written as its text, named once.
TEST_F(TableClasses, TableValuesOfOlderFormNamed)
{
  KaDbTablePtr p = tableOffDefaults(false);
  m_pDb->addKaDbObject(p);
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2000);
  p->dxfOutFields(&dxf);
  EXPECT_TRUE(logged(L"ACAD_TABLE handle " + p->objectId().getHandle().ascii() +
                     L": its cells' values written as their text"));
  KaDbTablePtr back = KaDbTable::createObject();
  ASSERT_EQ(back->dxfInFields(&dxf), eOk);
  EXPECT_EQ(back->cells()[3].value.text, KaString(L"2687.50"));
}

// The flags every value of the newer form carries (empty, and 2 and 4) and the has-value flag of its cells have no
// place before 2007 and lose nothing there; any other flag is named.
TEST_F(TableClasses, StateFlagsOfNewerValuesNotNamedBefore2007)
{
  const struct
  {
    KaInt32 valueFlags, cellOverrides;
    bool named;
  } rows[] = {{6, 0x40000, false}, {7, 0, false}, {0xE, 0x40000, true}};
  for (const auto& row : rows)
  {
    m_host.lines.clear();
    KaDbTablePtr p = tableOffDefaults(true);
    std::vector<KaDbTable::Cell> cells = p->cells();
    cells[3].value.flags = row.valueFlags;
    cells[3].value.formatted = cells[3].value.text;
    cells[3].overrides = row.cellOverrides;
    cells[3].extra.clear();
    ASSERT_EQ(p->setCells(p->rowHeights(), p->columnWidths(), cells), eOk);
    m_pDb->addKaDbObject(p);
    KaMemoryDxfFiler dxf;
    dxf.setVersion(KaDb::kDHL_2000);
    p->dxfOutFields(&dxf);
    EXPECT_EQ(logged(L"its cells' values written as their text"), row.named) << row.valueFlags;
    EXPECT_FALSE(logged(L"override flags of its cells")) << row.cellOverrides;
    KaDbTablePtr back = KaDbTable::createObject();
    ASSERT_EQ(back->dxfInFields(&dxf), eOk);
    EXPECT_EQ(back->cells()[3].overrides, 0);
    EXPECT_EQ(back->cells()[3].value.text, KaString(L"x"));
  }
}

// R12: the INSERT of the table's block at its place, named; without its block the table is left out, named.
TEST_F(Tables, R12FormIsTheInsertOfItsBlock)
{
  KaDbTablePtr p = placedTable();
  KaDbObjectId replacement;
  bool exchange = false;
  KaSmartPtr<KaDbObject> pSaved = p->decomposeForSave(KaDb::kDHL_R12, replacement, exchange);
  KaDbBlockReferencePtr pInsert = KaDbBlockReference::cast(pSaved.get());
  ASSERT_FALSE(pInsert.isNull());
  EXPECT_TRUE(KaDbTable::cast(pInsert.get()).isNull());
  EXPECT_EQ(pInsert->blockTableRecord(), p->blockTableRecord());
  EXPECT_EQ(pInsert->position(), KaGePoint3d(3, 4, 0));
  EXPECT_TRUE(logged(L": written as an INSERT of its block \"*T"));
  EXPECT_TRUE(p->decomposeForSave(KaDb::kDHL_2000, replacement, exchange).isNull());

  KaDbTablePtr pLost = KaDbTable::createObject();
  m_pDb->addKaDbObject(pLost);
  EXPECT_TRUE(pLost->decomposeForSave(KaDb::kDHL_R12, replacement, exchange).isNull());
  EXPECT_TRUE(logged(L"ACAD_TABLE handle " + pLost->objectId().getHandle().ascii() + L": left out, the drawing lacks"));
}

// The audit mends a direction that is none, a negative height and a span beyond the table, then finds nothing.
TEST_F(Tables, AuditMendsItsFields)
{
  KaDbTablePtr p = placedTable();
  std::vector<KaDbTable::Cell> cells = p->cells();
  cells[1].columnSpan = 3;
  ASSERT_EQ(p->setCells({-1.0, 9.0}, p->columnWidths(), cells), eOk);
  KaDbTableImpl* pImpl = KaDbTableImpl::getImpl(p.get());
  pImpl->m_direction = KaGeVector3d();
  KaDbAuditInfo audit;
  audit.setFixErrors(true);
  p->audit(&audit);
  EXPECT_EQ(audit.numErrors(), 3);
  EXPECT_EQ(p->direction(), KaGeVector3d(1, 0, 0));
  EXPECT_EQ(p->rowHeights()[0], 0.0);
  EXPECT_EQ(p->cells()[1].columnSpan, 1);
  KaDbAuditInfo again;
  again.setFixErrors(true);
  p->audit(&again);
  EXPECT_EQ(again.numErrors(), 0);
  EXPECT_EQ(p->setDirection(KaGeVector3d()), eInvalidInput);
  EXPECT_EQ(p->setCells({1.0}, {1.0}, {}), eInvalidInput);
}

// Moved and turned, the table's direction turns with it; its extents are its block's, placed.
TEST_F(Tables, TransformByAndExtents)
{
  KaDbTablePtr p = placedTable();
  ASSERT_EQ(p->setDirection(KaGeVector3d(1, 0, 0)), eOk);
  KaGeExtents3d extents;
  ASSERT_EQ(p->getGeomExtents(extents), eOk);
  EXPECT_TRUE(kaNear(extents.minPoint(), KaGePoint3d(3, -1, 0)));
  EXPECT_TRUE(kaNear(extents.maxPoint(), KaGePoint3d(13, 4, 0)));
  ASSERT_EQ(p->transformBy(KaGeMatrix3d::rotation(std::acos(-1.0) / 2, KaGeVector3d(0, 0, 1))), eOk);
  EXPECT_TRUE(kaNear(p->direction(), KaGeVector3d(0, 1, 0)));
  EXPECT_TRUE(kaNear(p->position(), KaGePoint3d(-4, 3, 0)));
  KaGeMatrix3d stretch;
  stretch(1, 1) = 2.0;
  EXPECT_EQ(p->transformBy(stretch), static_cast<KaResult>(137)) << "no non-uniform scaling";
}

// ---- ACDBDATATABLE ----

namespace
{
KaDbDataTablePtr dataTableOffDefaults()
{
  KaDbDataTablePtr p = KaDbDataTable::createObject();
  p->setName(L"data");
  p->setFlags(2);
  KaDbDataTable::Column reals, integers, objects;
  reals.name = L"r";
  reals.reals = {1127.0, -0.5};
  integers.type = KaDbDataTable::kInteger;
  integers.integers = {7, -3};
  objects.type = KaDbDataTable::kOwnedObject;
  objects.objects = {KaDbObjectId(), KaDbObjectId()};
  EXPECT_EQ(p->setColumns(2, {reals, integers, objects}), eOk);
  return p;
}

bool sameDataTable(const KaDbObject* a, const KaDbObject* b)
{
  const auto* x = static_cast<const KaDbDataTable*>(a);
  const auto* y = static_cast<const KaDbDataTable*>(b);
  return x->name() == y->name() && x->flags() == y->flags() && x->numRows() == y->numRows() &&
         x->columns() == y->columns();
}
} // namespace

TEST_F(TableClasses, DataTableRoundTripInEveryVersionAndBothForms)
{
  kaExpectRoundTrip({"ACDBDATATABLE", [] { return KaDbObjectPtr(dataTableOffDefaults()); }, sameDataTable});
  KaDbDataTable::Column wrong;
  wrong.reals = {1.0};
  EXPECT_EQ(KaDbDataTable::createObject()->setColumns(2, {wrong}), eInvalidInput);
  wrong.type = 3;
  EXPECT_EQ(KaDbDataTable::createObject()->setColumns(1, {wrong}), eInvalidInput);
}

// A column of a data type not read refuses the table, named (DXF) or leaves it carried (DWG).
TEST_F(TableClasses, DataTableOfUnreadTypeRefused)
{
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2000);
  dxf.wrSubclassMarker(KaString(L"ACDBDATATABLE"));
  dxf.wrInt16(70, 2);
  dxf.wrInt32(90, 1);
  dxf.wrInt32(91, 1);
  dxf.wrString(1, KaString());
  dxf.wrInt32(92, 3);
  try
  {
    KaDbDataTable::createObject()->dxfInFields(&dxf);
    ADD_FAILURE() << "read";
  }
  catch (const KaError& e)
  {
    EXPECT_GE(e.description().find(L"data type 3"), 0);
  }
  KaDbDataTablePtr pOdd = dataTableOffDefaults();
  KaDbDataTableImpl::getImpl(pOdd.get())->m_columns[0].type = 3;
  KaMemoryDwgFiler dwg;
  dwg.setVersion(KaDb::kDHL_2000);
  dwg.setFilerType(KaDb::kFileFiler);
  pOdd->dwgOutFields(&dwg);
  dwg.rewind();
  EXPECT_EQ(KaDbDataTable::createObject()->dwgInFields(&dwg), eMakeMeProxy);
}

// A DXF file's table reaches a DWG file of 2010 on through the contents and laid-out cells its round-trip record
// names: values without the state flags DXF adds, a cell of its own without contents holding an empty text (one
// merged into another none), cells of empty values not laid out, the breaks after the contents. Contents that
// say otherwise than the table, or a record of another form, refuse it with the reason.
TEST_F(TableClasses, TableContentFormMadeOfRoundTripRecord)
{
  // Two columns, one row: "a" spanning both, its neighbour merged into it; and a second row of an empty cell and a
  // cell without contents.
  KaDbTableContentPtr pContent = KaDbTableContent::createObject();
  KaDbTableContent::Column column;
  column.width = 10.0;
  KaDbTableContent::Row first, second;
  first.height = second.height = 4.0;
  first.cells.resize(2);
  second.cells.resize(2);
  KaDbTableContent::Content text;
  text.value.flags = 6;
  text.value.dataType = KaDbFieldValue::kString;
  text.value.text = L"a";
  text.value.formatted = L"a";
  first.cells[0].contents.push_back(text);
  KaDbTableContent::Content empty;
  empty.value.flags = 5;
  empty.value.dataType = KaDbFieldValue::kGeneral;
  second.cells[0].contents.push_back(empty);
  ASSERT_EQ(pContent->setCells({column, column}, {first, second}), eOk);
  ASSERT_EQ(pContent->setMergedRanges({{0, 0, 0, 1}}), eOk);
  m_pDb->addKaDbObject(pContent);

  KaDbTableGeometry::Cell laid;
  laid.flags = 3;
  laid.widthWithGap = laid.heightWithGap = 3.0;
  laid.contents.push_back({KaGePoint3d(1, -1, 0), KaGePoint3d(5, -2, 0), 2.0, 1.0, 2.0, 1.0, 0});
  KaDbTableGeometryPtr pGeometry = KaDbTableGeometry::createObject();
  ASSERT_EQ(pGeometry->set(2, 2, {laid, laid, laid, KaDbTableGeometry::Cell()}), eOk);
  m_pDb->addKaDbObject(pGeometry);

  KaDbTable::Cell a;
  a.columnSpan = 2;
  a.value = text.value;
  KaDbTable::Cell merged;
  merged.merged = 1;
  KaDbTablePtr pTable = KaDbTable::createObject();
  ASSERT_EQ(pTable->setCells({4.0, 4.0}, {10.0, 10.0}, {a, merged, KaDbTable::Cell(), KaDbTable::Cell()}), eOk);
  pTable->setFlags(22);
  m_pDb->addKaDbObject(pTable);
  pTable->createExtensionDictionary();
  const auto record = [&](KaInt16 form, bool withGeometry) {
    KaResBufPtr pChain = KaResBuf::newRb(102, KaString(L"ACAD_ROUNDTRIP_2008_TABLE_ENTITY"));
    KaResBufPtr pLast = pChain;
    const auto add = [&](KaResBufPtr pRb) { pLast = pLast->setNext(pRb.get()); };
    KaResBufPtr pId = KaResBuf::newRb(360);
    pId->setObjectId(pContent->objectId());
    add(pId);
    add(KaResBuf::newRb(70, form));
    add(KaResBuf::newRb(90, KaInt32(1)));
    KaResBufPtr pOffset = KaResBuf::newRb(10);
    pOffset->setPoint3d(KaGePoint3d());
    add(pOffset);
    add(KaResBuf::newRb(90, KaInt32(0)));
    add(KaResBuf::newRb(90, KaInt32(1)));
    if (withGeometry)
    {
      KaResBufPtr pGeo = KaResBuf::newRb(361);
      pGeo->setObjectId(pGeometry->objectId());
      add(pGeo);
    }
    KaDbXrecordPtr pRecord = KaDbXrecord::createObject();
    pRecord->setFromRbChain(pChain.get(), m_pDb.get());
    KaDbDictionaryPtr pDict = KaDbDictionary::cast(pTable->extensionDictionary().openObject(KaDb::kForWrite).get());
    pDict->setAt(KaString(L"ACAD_XREC_ROUNDTRIP"), pRecord.get());
  };
  KaDbTableImpl* p = KaDbTableImpl::getImpl(pTable.get());

  record(2, true);
  ASSERT_EQ(p->makeContentForm(pTable.get()), KaString());
  KaBinaryData data;
  KaStaticRxObject<KaFileDwgStream> out;
  out.version = KaDb::kDHL_2018;
  out.openW(&data);
  p->dwgOutContentForm(&out);
  out.close();
  KaStaticRxObject<KaFileDwgStream> in;
  in.version = KaDb::kDHL_2018;
  in.openR(&data);
  KaDbTablePtr pBack = KaDbTable::createObject();
  KaDbTableImpl* back = KaDbTableImpl::getImpl(pBack.get());
  back->dwgInContentForm(&in);
  ASSERT_FALSE(back->m_content.isNull()) << back->m_fileFormRefused.toUtf8();
  const std::vector<KaDbTableContent::Row> rows = back->m_content->rows();
  ASSERT_EQ(rows.size(), 2u);
  const KaDbTableContent::Cell& withText = rows[0].cells[0];
  ASSERT_EQ(withText.contents.size(), 1u);
  EXPECT_EQ(withText.contents[0].value.flags, 0);
  EXPECT_TRUE(withText.contents[0].value.formatted.isEmpty());
  EXPECT_EQ(withText.geometry.width, 3.0);
  EXPECT_EQ(withText.geometry.parts.at(0).topLeft, KaGePoint3d(1, -1, 0));
  EXPECT_TRUE(rows[0].cells[1].contents.empty()); // merged into "a"
  EXPECT_EQ(rows[0].cells[1].geometry.flags, 3);
  const KaDbTableContent::Cell& emptyValue = rows[1].cells[0];
  ASSERT_EQ(emptyValue.contents.size(), 1u);
  EXPECT_EQ(emptyValue.contents[0].value.flags, 0);
  EXPECT_EQ(emptyValue.geometry.flags, 0);
  EXPECT_EQ(emptyValue.geometry.width, 0.0);
  EXPECT_EQ(emptyValue.geometry.parts.at(0).topLeft, KaGePoint3d());
  EXPECT_EQ(emptyValue.geometry.parts.at(0).center, KaGePoint3d(5, -2, 0));
  const KaDbTableContent::Cell& none = rows[1].cells[1];
  ASSERT_EQ(none.contents.size(), 1u);
  EXPECT_EQ(none.contents[0].value.dataType, KaDbFieldValue::kString);
  EXPECT_EQ(none.contents[0].value.flags, 2);
  EXPECT_TRUE(none.contents[0].hasFormat);
  // The break settings as files show them, then one break: offset (0, 0, 0), rows 0 to 1.
  const std::string breaks = "010000011001101010" "0100000001" "101010" "10" "0100000001";
  ASSERT_GE(back->m_tailBits.bitSize(), breaks.size());
  std::string bits;
  for (size_t i = 0; i < breaks.size(); ++i)
    bits += (back->m_tailBits.getPtr()[i / 8] >> (7 - i % 8)) & 1 ? '1' : '0';
  EXPECT_EQ(bits, breaks);
  const std::vector<KaDbTable::Cell> cells = pBack->cells();
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(cells[0].value.text, KaString(L"a"));
  EXPECT_EQ(cells[0].columnSpan, 2);
  EXPECT_EQ(cells[1].merged, 1);

  // Refused, with the reason.
  record(3, true);
  EXPECT_EQ(p->makeContentForm(pTable.get()), KaString(L"break settings of form 3"));
  record(2, false);
  EXPECT_EQ(p->makeContentForm(pTable.get()), KaString(L"its round-trip record without its laid-out cells"));
  record(2, true);
  ASSERT_EQ(pTable->setCells({4.0, 5.0}, {10.0, 10.0}, pTable->cells()), eOk);
  EXPECT_EQ(p->makeContentForm(pTable.get()), KaString(L"its kept contents with other rows or columns than the table's"));
  std::vector<KaDbTable::Cell> other = pTable->cells();
  other[0].value.text = L"b";
  ASSERT_EQ(pTable->setCells({4.0, 4.0}, {10.0, 10.0}, other), eOk);
  EXPECT_EQ(p->makeContentForm(pTable.get()), KaString(L"its kept contents with another cell 0,0 than the table's"));
  KaStaticRxObject<KaFileDwgStream> refused;
  refused.version = KaDb::kDHL_2018;
  KaBinaryData none2;
  refused.openW(&none2);
  EXPECT_THROW(pTable->dwgOutFields(&refused), KaError);
}
