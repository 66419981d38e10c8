/*
 * Checks a dictionary variable, which keeps a single value as text beside a schema number. The
 * typed setters format into that text and valueAs() parses it again, so a value may be read as
 * another type than it was set. A number that is too large is refused before the text changes, and
 * the error names the variable by its key in the owning dictionary. Filing is checked with DWG and
 * DXF filers that work in memory.
 */
#include "KaCoreFixture.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryVar.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaResultOf.h"

#include <functional>

namespace
{
class DictionaryVar : public KaDatabaseTest
{
};
} // namespace

// Reals are written with six decimals, the parts of a point are joined by semicolons, and true is
// stored as 1.
TEST_F(DictionaryVar, TypedValues)
{
  struct Case
  {
    const char* name;
    std::function<void(KaDbDictionaryVar*)> set;
    const wchar_t* stored;
  } cases[] = {
      {"int", [](KaDbDictionaryVar* p) { p->setValue(-42); }, L"-42"},
      {"bool", [](KaDbDictionaryVar* p) { p->setValue(true); }, L"1"},
      {"double", [](KaDbDictionaryVar* p) { p->setValue(2.5); }, L"2.500000"},
      {"2d", [](KaDbDictionaryVar* p) { p->setValue(KaGePoint2d(1, -2)); }, L"1.000000;-2.000000"},
      {"3d", [](KaDbDictionaryVar* p) { p->setValue(KaGePoint3d(1, 2, 3)); }, L"1.000000;2.000000;3.000000"},
  };
  for (const Case& c : cases)
  {
    KaDbDictionaryVarPtr p = KaDbDictionaryVar::createObject();
    c.set(p);
    EXPECT_EQ(p->value(), KaString(c.stored)) << c.name;
  }

  KaDbDictionaryVarPtr p = KaDbDictionaryVar::createObject();
  bool b = true;
  int n = 7;
  double d = 0;
  // With no text stored, valueAs() returns false. The bool is overwritten all the same: b goes in
  // as true and comes out false.
  EXPECT_FALSE(p->valueAs(b));
  EXPECT_FALSE(b);
  EXPECT_FALSE(p->valueAs(n));
  EXPECT_FALSE(p->valueAs(d));
  p->setValue(2.5);
  EXPECT_TRUE(p->valueAs(d));
  EXPECT_EQ(d, 2.5);
  p->setValue(true);
  EXPECT_TRUE(p->valueAs(b));
  EXPECT_TRUE(b);
  p->setValue(L"abc");
  // Text that is not a number still counts as a value: the call returns true and gives 0. For an
  // int, true therefore does not prove that the text was numeric.
  EXPECT_TRUE(p->valueAs(n));
  EXPECT_EQ(n, 0);

  p->setValue(KaGePoint3d(1, 2, 3));
  KaGePoint3d p3;
  KaGePoint2d p2;
  EXPECT_TRUE(p->valueAs(p3));
  EXPECT_EQ(p3.x, 1);
  EXPECT_EQ(p3.y, 2);
  EXPECT_EQ(p3.z, 3);
  // A 2d point takes the first two parts of the stored three. The reverse fails below, since
  // "4.000000;5.000000" has no third part.
  EXPECT_TRUE(p->valueAs(p2));
  EXPECT_EQ(p2.x, 1);
  EXPECT_EQ(p2.y, 2);
  p->setValue(KaGePoint2d(4, 5));
  EXPECT_FALSE(p->valueAs(p3));
}

TEST_F(DictionaryVar, RefusedValuesNameTheVariable)
{
  KaDbDictionaryPtr pRoot = KaDbDictionary::createObject();
  const KaDbObjectId rootId = m_pDb->addKaDbObject(pRoot);
  // Makes pRoot the named objects dictionary, so that the variable sits on the path a real one
  // has: root, AcDbVariableDictionary, OLEFRAME.
  KaDbDatabaseImpl::getImpl(m_pDb)->m_namedObjectsDictId = rootId;
  KaDbDictionaryPtr pVars = KaDbDictionary::createObject();
  pRoot->setAt(L"AcDbVariableDictionary", pVars);
  KaDbDictionaryVarPtr pVar = KaDbDictionaryVar::createObject();
  pVars->setAt(L"OLEFRAME", pVar);
  pVars.release();
  pRoot.release();
  pVar->setValue(2);
  try
  {
    pVar->setValue(1e100);
    FAIL() << "accepted";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eInvalidInput);
    // The variable was never told its name; OLEFRAME is only its key in pVars. find() gives -1
    // when the text is absent.
    EXPECT_NE(e.detail().find(L"OLEFRAME"), -1);
  }
  EXPECT_EQ(pVar->value(), KaString(L"2"));
  // One coordinate out of range is enough to refuse the whole point, and a negative one is judged
  // by its size.
  EXPECT_EQ(kaResultOf([&] { pVar->setValue(KaGePoint3d(0, -1e101, 0)); }), eInvalidInput);
  EXPECT_EQ(pVar->value(), KaString(L"2"));

  // A variable in no dictionary has no key to report, but must fail with the same code and stay
  // empty.
  KaDbDictionaryVarPtr pLoose = KaDbDictionaryVar::createObject();
  EXPECT_EQ(kaResultOf([&] { pLoose->setValue(-1e100); }), eInvalidInput);
  EXPECT_TRUE(pLoose->value().isEmpty());
}

TEST_F(DictionaryVar, DwgFilesTheLowByteOfTheSchema)
{
  KaDbDictionaryVarPtr p = KaDbDictionaryVar::createObject();
  p->setSchema(300);
  p->setValue(L"v");
  KaMemoryDwgFiler out;
  p->dwgOutFields(&out);
  // The last two calls in the log are the variable's own; those before them come from the base
  // class.
  const std::vector<std::string> own(out.log.end() - 2, out.log.end());
  EXPECT_EQ(own, (std::vector<std::string>{"wrUInt8", "wrString"}));
  KaDbDictionaryVarPtr q = KaDbDictionaryVar::createObject();
  out.rewind();
  q->dwgInFields(&out);
  // One byte holds the schema: 300 is 256 + 44, so 44 comes back.
  EXPECT_EQ(q->getSchema(), 44);
  EXPECT_EQ(q->value(), KaString(L"v"));
}

TEST_F(DictionaryVar, DxfGroups)
{
  KaDbDictionaryVarPtr p = KaDbDictionaryVar::createObject();
  p->setSchema(1);
  p->setValue(L"x");
  KaMemoryDxfFiler out;
  p->dxfOutFields(&out);
  ASSERT_EQ(out.groups.size(), 3u);
  EXPECT_EQ(out.groups[0].code, 100);
  EXPECT_EQ(out.groups[0].text, KaString(L"DictionaryVariables"));
  EXPECT_EQ(out.groups[1].code, 280);
  EXPECT_EQ(out.groups[1].integer, 1);
  EXPECT_EQ(out.groups[2].code, 1);
  EXPECT_EQ(out.groups[2].text, KaString(L"x"));

  // Both inputs carry schema 2 and value "y". Without the subclass marker in front, the groups are
  // not taken, yet reading still returns eOk and leaves the defaults.
  struct Case
  {
    bool marker;
    const wchar_t* value;
    int schema;
  } cases[] = {{true, L"y", 2}, {false, L"", 0}};
  for (const Case& c : cases)
  {
    KaMemoryDxfFiler in;
    if (c.marker)
    {
      in.groups.push_back({});
      in.groups.back().code = 100;
      in.groups.back().text = L"DictionaryVariables";
    }
    in.groups.push_back({});
    in.groups.back().code = 280;
    in.groups.back().integer = 2;
    in.groups.push_back({});
    in.groups.back().code = 1;
    in.groups.back().text = L"y";
    KaDbDictionaryVarPtr q = KaDbDictionaryVar::createObject();
    EXPECT_EQ(q->dxfInFields(&in), eOk);
    EXPECT_EQ(q->value(), KaString(c.value)) << c.marker;
    EXPECT_EQ(q->getSchema(), c.schema) << c.marker;
  }
}
