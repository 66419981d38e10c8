// Selection of a small drawing by result-buffer filters (simple and grouped tests give the known sets, and
// malformed filters are refused with 68 without a crash) and by pick, window, crossing, fence and polygon.
#include "KaDxfItems.h"
#include "KaDxfTestCore.h"
#include "KaDbParametrizedSFilter.h"
#include "KaDbSelectionSet.h"
#include "KaDbViewportTableRecord.h"
#include "KaDbVisualSelection.h"
#include "KaError_InvalidResBuf.h"
#include "KaResBuf.h"

#include <algorithm>
#include <random>
#include <variant>

namespace
{
// Model space: 40 LINE on A colour 1, 41 LINE on B colour 2, 42 CIRCLE r 5 on a colour 1 with extended
// data of MYAPP, 44 closed LWPOLYLINE on A; paper space: 43 TEXT on B.
std::string drawing()
{
  // Each entity names its owner in group 330: 1F is model space, 1E paper space. Group 5 is
  // hexadecimal, so 5|40 is the 0x40 the tests expect. TEXT 43 stands before LWPOLYLINE 44 here,
  // yet the expected sets list it last, after the model-space entities. The circle's layer is
  // written "a" to test that case is ignored, and the polyline has no group 62, which the XOR case
  // relies on.
  const std::string e = "100|AcDbEntity;";
  return kaDxfItems(
      "0|SECTION;2|HEADER;9|$ACADVER;1|AC1015;9|$HANDSEED;5|100;0|ENDSEC;0|SECTION;2|TABLES;"
      "0|TABLE;2|LAYER;5|2;330|0;100|AcDbSymbolTable;70|3;"
      "0|LAYER;5|10;330|2;100|AcDbSymbolTableRecord;100|AcDbLayerTableRecord;2|0;70|0;62|7;6|Continuous;"
      "0|LAYER;5|11;330|2;100|AcDbSymbolTableRecord;100|AcDbLayerTableRecord;2|A;70|0;62|7;6|Continuous;"
      "0|LAYER;5|12;330|2;100|AcDbSymbolTableRecord;100|AcDbLayerTableRecord;2|B;70|0;62|7;6|Continuous;"
      "0|ENDTAB;0|TABLE;2|APPID;5|9;330|0;100|AcDbSymbolTable;70|2;"
      "0|APPID;5|13;330|9;100|AcDbSymbolTableRecord;100|AcDbRegAppTableRecord;2|ACAD;70|0;"
      "0|APPID;5|14;330|9;100|AcDbSymbolTableRecord;100|AcDbRegAppTableRecord;2|MYAPP;70|0;"
      "0|ENDTAB;0|TABLE;2|BLOCK_RECORD;5|1;330|0;100|AcDbSymbolTable;70|2;"
      "0|BLOCK_RECORD;5|1F;330|1;100|AcDbSymbolTableRecord;100|AcDbBlockTableRecord;2|*Model_Space;"
      "0|BLOCK_RECORD;5|1E;330|1;100|AcDbSymbolTableRecord;100|AcDbBlockTableRecord;2|*Paper_Space;"
      "0|ENDTAB;0|ENDSEC;0|SECTION;2|BLOCKS;"
      "0|BLOCK;5|20;330|1F;100|AcDbEntity;8|0;100|AcDbBlockBegin;2|*Model_Space;70|0;10|0;20|0;30|0;3|*Model_Space;1|;"
      "0|ENDBLK;5|21;330|1F;100|AcDbEntity;8|0;100|AcDbBlockEnd;"
      "0|BLOCK;5|22;330|1E;100|AcDbEntity;67|1;8|0;100|AcDbBlockBegin;2|*Paper_Space;70|0;10|0;20|0;30|0;3|*Paper_Space;1|;"
      "0|ENDBLK;5|23;330|1E;100|AcDbEntity;67|1;8|0;100|AcDbBlockEnd;"
      "0|ENDSEC;0|SECTION;2|ENTITIES;"
      "0|LINE;5|40;330|1F;" + e + "8|A;62|1;100|AcDbLine;10|0;20|0;30|0;11|10;21|0;31|0;"
      "0|LINE;5|41;330|1F;" + e + "8|B;62|2;100|AcDbLine;10|0;20|5;30|0;11|10;21|5;31|0;"
      "0|CIRCLE;5|42;330|1F;" + e + "8|a;62|1;100|AcDbCircle;10|20;20|0;30|0;40|5;1001|MYAPP;1000|tag;"
      "0|TEXT;5|43;330|1E;" + e + "67|1;8|B;100|AcDbText;10|1;20|1;30|0;40|1;1|Note;100|AcDbText;"
      "0|LWPOLYLINE;5|44;330|1F;" + e + "8|A;100|AcDbPolyline;90|3;70|1;10|0;20|0;10|4;20|0;10|4;20|4;"
      "0|ENDSEC;0|EOF");
}

using Value = std::variant<std::monostate, const wchar_t*, int, double>; // monostate: a node without a value
// One group of a filter. The C++ type of the value matters: {40, 5.0} becomes a real, while {40,
// 5} would become an integer.
struct Item
{
  int code;
  Value value;
};

// Links the items in order into a result-buffer chain and returns its head. An empty list gives a
// null pointer, which the "everything" case passes as no filter at all.
KaResBufPtr chainOf(const std::vector<Item>& items)
{
  KaResBufPtr head, last;
  for (const Item& item : items)
  {
    KaResBufPtr p;
    // The alternative held by the variant picks the newRb overload. Integers under 60, 62, 67 and
    // 70 go in as 16-bit values, any other code's as 32-bit, so {62, 1} makes a KaInt16 node.
    if (std::holds_alternative<std::monostate>(item.value))
      p = KaResBuf::newRb(item.code);
    else if (const auto* text = std::get_if<const wchar_t*>(&item.value))
      p = KaResBuf::newRb(item.code, *text);
    else if (const auto* number = std::get_if<int>(&item.value))
      p = item.code == 70 || item.code == 62 || item.code == 67 || item.code == 60
              ? KaResBuf::newRb(item.code, static_cast<KaInt16>(*number))
              : KaResBuf::newRb(item.code, static_cast<KaInt32>(*number));
    else
      p = KaResBuf::newRb(item.code, std::get<double>(item.value));
    if (last.isNull())
      head = p;
    else
      last->setNext(p.get());
    last = p;
  }
  return head;
}

// Keeps the order of the set, so a comparison with an expected list checks order and duplicates as
// well as membership. The cut to unsigned loses nothing for handles as small as 0x44.
std::vector<unsigned> handlesOf(const KaDbSelectionSet* pSet)
{
  std::vector<unsigned> out;
  for (const KaDbObjectId& id : pSet->objectIdArray())
    out.push_back(static_cast<unsigned>(KaUInt64(id.getHandle())));
  return out;
}

class SelectionByFilter : public KaDxfTestCore
{
};
} // namespace

TEST_F(SelectionByFilter, FiltersGiveTheKnownSets)
{
  KaDbDatabasePtr pDb = readBytes(drawing());
  const struct
  {
    const char* name;
    // In the XOR case, 40 and 42 are on A with colour 1 and pass both tests, 41 and 43 pass
    // neither, and only 44, on A without a colour of its own, passes exactly one. In "or of and",
    // 41 and 43 come from layer B, and 42 from being a circle whose radius 5 is greater than 4.
    // For "bit and", the closed polyline's 70 is 1: 1 & 1 is not zero, 1 & 2 is.
    std::vector<Item> filter;
    std::vector<unsigned> want;
  } cases[] = {
      {"everything", {}, {0x40, 0x41, 0x42, 0x44, 0x43}},
      {"layer, case ignored", {{8, L"A"}}, {0x40, 0x42, 0x44}},
      {"layer pattern", {{8, L"?"}, {0, L"LI*"}}, {0x40, 0x41}},
      {"paper space", {{67, 1}}, {0x43}},
      {"model space", {{67, 0}}, {0x40, 0x41, 0x42, 0x44}},
      {"both spaces, yet 67 of 1 rejects model space", {{67, 0}, {67, 1}}, {0x43}},
      {"text ignores the operator", {{-4, L"!="}, {8, L"B"}}, {0x41, 0x43}},
      {"not", {{-4, L"<NOT"}, {0, L"LINE"}, {-4, L"NOT>"}}, {0x42, 0x44, 0x43}},
      {"or of and",
       {{-4, L"<OR"}, {8, L"B"}, {-4, L"<and"}, {0, L"CIRCLE"}, {-4, L">"}, {40, 4.0}, {-4, L"AND>"}, {-4, L"OR>"}},
       {0x41, 0x42, 0x43}},
      {"relational on a real", {{-4, L">="}, {40, 5.0}}, {0x42}},
      {"bit and", {{-4, L"&"}, {70, 1}}, {0x44}},
      {"bit and, no bit in common", {{-4, L"&"}, {70, 2}}, {}},
      {"masked equality", {{-4, L"&="}, {70, 1}}, {0x44}},
      {"xor", {{-4, L"<XOR"}, {8, L"A"}, {62, 1}, {-4, L"XOR>"}}, {0x44}},
      {"extended data", {{-3, {}}, {1001, L"MY*"}}, {0x42}},
      {"an open group is ignored at the end", {{-4, L"<OR"}, {8, L"A"}, {8, L"B"}}, {0x40, 0x41, 0x42, 0x44, 0x43}},
      {"no such group", {{999, L"x"}}, {}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    KaResBufPtr pChain = chainOf(c.filter);
    KaDbSelectionSetPtr pSet;
    EXPECT_NO_THROW(pSet = KaDbSelectionSet::select(pDb.get(), pChain.get()));
    if (!pSet.isNull())
      EXPECT_EQ(handlesOf(pSet.get()), c.want);
  }
}

TEST_F(SelectionByFilter, DeepNestingWorksAndTooDeepIsRefused)
{
  KaDbDatabasePtr pDb = readBytes(drawing());
  // Tries the shallowest nesting, the deepest one allowed and one level more, so both sides of the
  // limit are pinned. The casts give the braced list a single element type.
  for (std::size_t depth : {std::size_t(1), KaDbParametrizedSFilter::kMaxDepth, KaDbParametrizedSFilter::kMaxDepth + 1})
  {
    std::vector<Item> items;
    for (std::size_t i = 0; i < depth; ++i)
      items.push_back({-4, L"<AND"});
    // An AND around one test changes nothing, so at each accepted depth the result is that of the
    // bare layer filter: 0x41 and 0x43.
    items.push_back({8, L"B"});
    for (std::size_t i = 0; i < depth; ++i)
      items.push_back({-4, L"AND>"});
    KaResBufPtr pChain = chainOf(items);
    if (depth > KaDbParametrizedSFilter::kMaxDepth)
    {
      EXPECT_THROW(KaDbSelectionSet::select(pDb.get(), pChain.get()), KaError_InvalidResBuf);
      continue;
    }
    EXPECT_EQ(handlesOf(KaDbSelectionSet::select(pDb.get(), pChain.get()).get()), (std::vector<unsigned>{0x41, 0x43}));
  }
}

TEST_F(SelectionByFilter, MalformedFiltersAreRefusedWith68)
{
  KaDbDatabasePtr pDb = readBytes(drawing());
  // In order: a NOT with no operand and with two, an XOR with three, a close without an open, a
  // close of another kind, an unknown operator, three codes without a value, and extended-data
  // groups without the -3 that leads them in the accepted case.
  const std::vector<Item> bad[] = {
      {{-4, L"<NOT"}, {-4, L"NOT>"}},
      {{-4, L"<NOT"}, {8, L"A"}, {8, L"B"}, {-4, L"NOT>"}},
      {{-4, L"<XOR"}, {8, L"A"}, {62, 1}, {6, L"X"}, {-4, L"XOR>"}},
      {{-4, L"AND>"}},
      {{-4, L"<AND"}, {8, L"A"}, {-4, L"OR>"}},
      {{-4, L"<FOO"}},
      {{5, {}}},
      {{330, {}}},
      {{-1, {}}},
      {{1001, L"MYAPP"}},
      {{1000, L"tag"}},
  };
  for (const auto& items : bad)
  {
    // The index of the case. It works only because items is a reference into bad; a copy would
    // have an unrelated address.
    SCOPED_TRACE(&items - bad);
    KaResBufPtr pChain = chainOf(items);
    try
    {
      KaDbSelectionSet::select(pDb.get(), pChain.get());
      // Reached only when select did not throw. It records the failure and lets the loop go on to
      // the next case.
      ADD_FAILURE() << "accepted";
    }
    catch (const KaError& e)
    {
      EXPECT_EQ(e.code(), eInvalidResBuf);
    }
  }
  // Without a database the call is refused, even though a null filter is otherwise accepted.
  EXPECT_THROW(KaDbSelectionSet::select(nullptr, nullptr), KaError);
}

// Filters put together at random from good and bad pieces: each selects or is refused with a KaError,
// never anything worse.
TEST_F(SelectionByFilter, RandomFiltersSelectOrAreRefused)
{
  KaDbDatabasePtr pDb = readBytes(drawing());
  const std::vector<Item> pieces = {
      {-4, L"<AND"}, {-4, L"AND>"}, {-4, L"<or"},  {-4, L"OR>"},   {-4, L"<XOR"}, {-4, L"XOR>"}, {-4, L"<NOT"},
      {-4, L"NOT>"}, {-4, L">="},   {-4, L"&"},    {-4, L"?"},     {-4, L"*"},    {0, L"LINE"},  {8, L"A*"},
      {62, 1},       {70, 1},       {40, 5.0},     {10, {}},       {-3, {}},      {1001, L"*"},  {5, {}},
      {330, {}},     {67, 1},       {999, L"x"},   {12345, {}},    {1000, L"t"},  {-1, {}},      {6, L"~*"}};
  // The fixed seed, with plain remainders instead of a library distribution, gives the same
  // filters on each run and platform. Adding or moving a piece changes the filters that follow
  // from it.
  std::mt19937 random(62);
  int selected = 0, refused = 0;
  for (int round = 0; round < 400; ++round)
  {
    std::vector<Item> items;
    // From 0 to 11 pieces; a length of 0 gives the null chain, which selects.
    const int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i)
      items.push_back(pieces[random() % pieces.size()]);
    KaResBufPtr pChain = chainOf(items);
    try
    {
      KaDbSelectionSet::select(pDb.get(), pChain.get());
      ++selected;
    }
    catch (const KaError&)
    {
      ++refused;
    }
  }
  // Both outcomes must occur, or the rounds would prove nothing about one of them.
  EXPECT_GT(selected, 0);
  EXPECT_GT(refused, 0);
}

TEST_F(SelectionByFilter, WindowCrossingFenceAndPolygonsGiveTheKnownSets)
{
  KaDbDatabasePtr pDb = readBytes(drawing());
  // A plan view of model space around (10, 0), 40 units high.
  KaDbViewportTableRecordPtr pView = KaDbViewportTableRecord::createObject();
  pView->setCenterPoint(KaGePoint2d(10, 0));
  pView->setHeight(40.0);
  pView->setViewDirection(KaGeVector3d::kZAxis);
  const KaDbObjectId view = pDb->addKaDbObject(pView.get());
  // The selections below get the viewport by its id, so the pointer to the record is let go first.
  pView.release();
  using V = KaDbVisualSelection;
  const struct
  {
    const char* name;
    int mode;
    std::vector<KaGePoint3d> points;
    std::vector<unsigned> want;
    std::vector<Item> filter;
  } cases[] = {
      {"window", V::kWindow, {{-1, -1, 0}, {11, 6, 0}}, {0x40, 0x41, 0x44}, {}},
      {"crossing", V::kCrossing, {{9, -1, 0}, {16, 1, 0}}, {0x40, 0x42}, {}},
      {"box to the left is a crossing", V::kBox, {{16, 1, 0}, {9, -1, 0}}, {0x40, 0x42}, {}},
      {"box to the right is a window", V::kBox, {{9, -1, 0}, {16, 1, 0}}, {}, {}},
      {"fence", V::kFence, {{5, -1, 0}, {5, 6, 0}}, {0x40, 0x41}, {}},
      {"window polygon", V::kWPoly, {{-1, -1, 0}, {12, -1, 0}, {-1, 12, 0}}, {0x40, 0x44}, {}},
      {"crossing polygon", V::kCPoly, {{-1, -1, 0}, {12, -1, 0}, {-1, 12, 0}}, {0x40, 0x41, 0x44}, {}},
      {"pick within the pick box", V::kPoint, {{5, 0.05, 0}}, {0x40}, {}},
      {"pick on a circle", V::kPoint, {{20, 5, 0}}, {0x42}, {}},
      {"pick on nothing", V::kPoint, {{5, 2.5, 0}}, {}, {}},
      {"fence of one point", V::kFence, {{5, -1, 0}}, {}, {}},
      {"polygon of two points", V::kCPoly, {{-1, -1, 0}, {12, -1, 0}}, {}, {}},
      {"crossing with a filter", V::kCrossing, {{-1, -1, 0}, {11, 6, 0}}, {0x41}, {{8, L"B"}}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    KaResBufPtr pChain = chainOf(c.filter);
    KaDbSelectionSetPtr pSet;
    // Too few points for a fence or polygon must give an empty result here, not an exception.
    EXPECT_NO_THROW(pSet = KaDbSelectionSet::select(view, static_cast<int>(c.points.size()), c.points.data(), c.mode, 0,
                                                    pChain.get()));
    if (pSet.isNull())
      continue;
    EXPECT_EQ(handlesOf(pSet.get()), c.want);
    // Each selected entity remembers how it was picked. The mode is the one asked for: an entity
    // found by kBox reports kBox, not the crossing it acted as.
    for (KaDbSelectionSetIteratorPtr it = pSet->newIterator(); !it->done(); it->next())
    {
      KaSmartPtr<KaDbVisualSelection> pMethod(dynamic_cast<KaDbVisualSelection*>(it->method().get()));
      // ASSERT and not EXPECT, because the next lines use the pointer.
      ASSERT_FALSE(pMethod.isNull());
      EXPECT_EQ(pMethod->mode(), c.mode);
      EXPECT_EQ(pMethod->viewport(), view);
    }
  }
  const KaGePoint3d three[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
  // A box takes two corners, so three points are refused.
  EXPECT_THROW(KaDbSelectionSet::select(view, 3, three, V::kBox, 0, nullptr), KaError);
  // Here the point count is not at fault: the mode 7 itself is refused.
  EXPECT_THROW(KaDbSelectionSet::select(view, 3, three, 7, 0, nullptr), KaError);
  // Subentities asked for of entities that give no parts: nothing throws.
  EXPECT_NO_THROW(KaDbSelectionSet::select(view, 3, three, V::kWindow, V::kEnableSubents, nullptr));
}
