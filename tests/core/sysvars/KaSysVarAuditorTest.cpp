// The validator's rules at their boundaries, the auditor's report lines and repairs, and the audit of a
// drawing's header, default tables and dictionaries.

#include "KaSysVarFixture.h"
#include "KaDbAuditInfo.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbHeaderVariables.h"
#include "KaDbLayerTable.h"
#include "KaDbLinetypeTable.h"
#include "KaDbSymbolTable.h"
#include "KaDbSymbolTableRecord.h"
#include "KaDbTextStyleTableRecord.h"
#include "KaDbDimStyleTableRecord.h"
#include "KaDbDimStyleTableRecordImpl.h"
#include "KaDbViewportTable.h"
#include "KaDbUCSTable.h"
#include "KaDbLinetypeTableRecord.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbSymbolTableImpl.h"
#include "KaDbSymbolTableIterator.h"
#include "KaDimensionInfo.h"
#include "KaSysVarAuditor.h"
#include "KaLineAudit.h"
#include "KaResultOf.h"
#include "KaDbDictionary.h"
#include "KaDbXrecord.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Ordered comparisons with a NaN are false, so a rule that refuses only when a value is below one
// bound or above the other would let it through. The NaN rows in the tests below hold each rule on
// reals to refusing it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The message of a refusal, empty when the value passed.
std::string refusal(const std::function<void()>& rule)
{
  // Only the refusal error is turned into text. Any other error leaves this function and fails the
  // test, which is why the errors of a wrong or null table are checked with kaResultOf instead. An
  // empty result stands for "accepted", so a refusal with an empty message could not be told from
  // a pass.
  try
  {
    rule();
  }
  catch (const KaError_InvalidSysvarValue& e)
  {
    return e.description().toUtf8();
  }
  return std::string();
}

using LineAudit = KaLineAudit;

using Validator = KaSysVarValidator<double>;
}

// Gives each test a drawing that already audits clean, so that every line a later audit prints
// comes from the damage the test did. Tests change the drawing through header() or
// KaDbDatabaseFiling, call auditDrawing(false) to see what is named and auditDrawing(true) to see
// it repaired, and mostly end with one more audit that must be empty. The counts in m_found and
// m_fixed belong to the latest completed call of auditDrawing only.
class SysVarAuditorTest : public KaSysVarTest
{
protected:
  // A drawing with the standard tables of a new one, completed by a repairing audit (the standard records
  // of a new drawing are not made by its set-up yet).
  void SetUp() override
  {
    // An overriding SetUp replaces the inherited one, so the base has to be called here, and
    // first: the next two lines already use m_pDb.
    KaSysVarTest::SetUp();
    kadbCreateStandardTables(m_pDb.get());
    // The lines of this first repair are kept, because a test can no longer provoke them once the
    // drawing is complete. The test of a new drawing compares them one by one.
    m_completion = auditDrawing(true);
  }
  // The database object's own audit and the final one, as the audit driver runs them.
  std::vector<std::string> auditDrawing(bool fix)
  {
    // One LineAudit goes through both audits, so the lines come in the order of the two passes and
    // the counts cover both. If the first audit throws, m_found and m_fixed keep their earlier
    // values and no lines are returned.
    LineAudit audit(fix);
    // The qualified name calls the base class's audit directly, without virtual dispatch to an
    // override.
    m_pDb->KaDbObject::audit(&audit);
    KaDbDatabaseFiling(m_pDb.get()).auditFinal(&audit);
    m_found = audit.numErrors();
    m_fixed = audit.numFixes();
    return audit.lines;
  }
  // The filing object is a temporary that dies at the end of the statement, while the returned
  // reference lives on. It must therefore refer to storage of the database; tests rely on this
  // when they set a value in one call and read it back in another.
  KaDbHeaderVariables& header() { return KaDbDatabaseFiling(m_pDb.get()).header(); }
  int m_found = 0;
  int m_fixed = 0;
  std::vector<std::string> m_completion;
};

TEST_F(SysVarAuditorTest, RulesRefuseOutsideTheirBoundsWithTheirMessage)
{
  const std::string none;
  // Pairs of rows fix each boundary from both sides. At an upper bound of 1, the value 1 + 5e-11
  // is refused by ValidateRange but accepted by ValidateDouble, which in turn refuses 1 + 2e-10,
  // so its tolerance lies between those two. The unsigned rows guard against a signed comparison:
  // 40000 taken as a signed 16-bit number would be -25536, and 200 as a signed 8-bit one -56, both
  // below their ranges.
  struct Case
  {
    const char* what;
    std::function<void()> rule;
    // The whole message is compared, with the variable's name X in it where the rule prints one.
    // The bounds 0 and 1 have a wording of their own for integers, "Requires 0 or 1 only."
    std::string message;
  } cases[] = {
      {"two values, above", [] { KaSysVarValidator<short>(nullptr, L"X", 2).ValidateRange(0, 1); }, "Requires 0 or 1 only."},
      {"two values, ends", [] { KaSysVarValidator<short>(nullptr, L"X", 1).ValidateRange(0, 1); }, none},
      {"range, above", [] { KaSysVarValidator<short>(nullptr, L"X", 5).ValidateRange(0, 4); }, "Requires an integer between 0 and 4."},
      {"range, below", [] { KaSysVarValidator<short>(nullptr, L"X", -1).ValidateRange(0, 4); }, "Requires an integer between 0 and 4."},
      {"range, low end", [] { KaSysVarValidator<short>(nullptr, L"X", 0).ValidateRange(0, 4); }, none},
      {"unsigned short", [] { KaSysVarValidator<unsigned short>(nullptr, L"X", 40000).ValidateRange(1, 65535); }, none},
      {"unsigned char", [] { KaSysVarValidator<unsigned char>(nullptr, L"X", 200).ValidateRange(0, 255); }, none},
      {"real range, just above", [] { Validator(nullptr, L"X", 1 + 5e-11).ValidateRange(0.0, 1.0); }, "Requires a real between 0 and 1."},
      {"tolerant range, within", [] { Validator(nullptr, L"X", 1 + 5e-11).ValidateDouble(0, 1); }, none},
      {"tolerant range, beyond", [] { Validator(nullptr, L"X", 1 + 2e-10).ValidateDouble(0, 1); }, "Requires a real between 0 and 1."},
      {"positive, 0", [] { Validator(nullptr, L"X", 0.0).ValidatePositive(); }, none},
      {"positive, -0", [] { Validator(nullptr, L"X", -0.0).ValidatePositive(); }, none},
      {"positive non-zero, 0", [] { Validator(nullptr, L"X", 0.0).ValidatePositiveNonZero(); }, "Cannot set X to that value."},
      {"positive non-zero, -0", [] { Validator(nullptr, L"X", -0.0).ValidatePositiveNonZero(); }, "Cannot set X to that value."},
      {"greater, 0", [] { Validator(nullptr, L"X", 0.0).ValidateGr(0); }, "Cannot set X to that value."},
      {"greater or equal, 0", [] { Validator(nullptr, L"X", 0.0).ValidateEqGr(0); }, none},
      {"PDMODE 100", [] { KaSysVarValidator<short>(nullptr, L"X", 100).ValidatePDMODE(); }, none},
      {"PDMODE 5", [] { KaSysVarValidator<short>(nullptr, L"X", 5).ValidatePDMODE(); }, "Cannot set X to that value."},
      {"PDMODE -1", [] { KaSysVarValidator<short>(nullptr, L"X", -1).ValidatePDMODE(); }, "Cannot set X to that value."},
      {"lineweight by layer", [] { KaSysVarValidator<KaDb::LineWeight>(nullptr, L"X", KaDb::kLnWtByLayer).ValidateLineWeight(false); }, none},
      {"lineweight standard only", [] { KaSysVarValidator<KaDb::LineWeight>(nullptr, L"X", KaDb::kLnWtByLayer).ValidateLineWeight(true); }, "Cannot set X to that value."},
      {"lineweight 212", [] { KaSysVarValidator<KaDb::LineWeight>(nullptr, L"X", static_cast<KaDb::LineWeight>(212)).ValidateLineWeight(false); }, "Cannot set X to that value."},
      // A NaN is refused by every rule on reals.
      {"NaN, range", [] { Validator(nullptr, L"X", kNaN).ValidateRange(0.0, 1.0); }, "Requires a real between 0 and 1."},
      {"NaN, tolerant range", [] { Validator(nullptr, L"X", kNaN).ValidateDouble(0, 1); }, "Requires a real between 0 and 1."},
      {"NaN, greater", [] { Validator(nullptr, L"X", kNaN).ValidateGr(0); }, "Cannot set X to that value."},
      {"NaN, greater or equal", [] { Validator(nullptr, L"X", kNaN).ValidateEqGr(0); }, "Cannot set X to that value."},
      {"NaN, positive", [] { Validator(nullptr, L"X", kNaN).ValidatePositive(); }, "Cannot set X to that value."},
      {"NaN, positive non-zero", [] { Validator(nullptr, L"X", kNaN).ValidatePositiveNonZero(); }, "Cannot set X to that value."},
      {"NaN, multileader scale", [] { Validator(nullptr, L"X", kNaN).ValidateMLeaderScale(); }, "Cannot set X to that value."},
  };
  // A failing row does not stop the others; its label in the output tells which one it was.
  for (const Case& c : cases)
    EXPECT_EQ(refusal(c.rule), c.message) << c.what;
}

// The reference rules: membership of a given table or dictionary, and the drawing asked for before a null
// value is accepted by the layer and text-style rules (not by the linetype rule).
TEST_F(SysVarAuditorTest, ReferenceRulesAskTheirTableOrDictionaryAndTheDrawing)
{
  using IdRule = KaSysVarValidator<KaDbObjectId>;
  KaDbDatabase* db = m_pDb.get();
  const KaDbObjectId layers = db->getLayerTableId();
  // Layer 0 serves both as a good value and as a bad one: it is a record of the layer table, but
  // neither a record of the linetype table nor an entry of the named objects dictionary.
  const KaDbObjectId zero = db->getLayerZeroId();
  const KaDbObjectId named = db->getNamedObjectsDictionaryId();
  // The group dictionary is the example of an accepted entry, so it has to exist inside the named
  // objects dictionary before the rows run.
  const KaDbObjectId groups = db->getGroupDictionaryId(true);
  const KaDbObjectId none;
  const std::string refused = "Cannot set X to that value.";
  const std::string accepted;
  // The rows vary the value, the table and the drawing separately. A null drawing turns an allowed
  // null layer or text style into a refusal, yet layer 0 with a null drawing is accepted, because
  // the layer rule can then go by the drawing the id itself belongs to.
  struct Case
  {
    const char* what;
    std::function<void()> rule;
    std::string message;
  } cases[] = {
      {"record of its table", [=] { IdRule(db, L"X", zero).ValidateTableRecordId(layers, false); }, accepted},
      {"record of another table", [=] { IdRule(db, L"X", zero).ValidateTableRecordId(db->getLinetypeTableId(), false); }, refused},
      {"null, not allowed", [=] { IdRule(db, L"X", none).ValidateTableRecordId(layers, false); }, refused},
      {"null, allowed", [=] { IdRule(db, L"X", none).ValidateTableRecordId(layers, true); }, accepted},
      {"null, allowed, no drawing", [=] { IdRule(nullptr, L"X", none).ValidateTableRecordId(layers, true); }, refused},
      {"entry of its dictionary", [=] { IdRule(db, L"X", groups).ValidateDictObjectId(named); }, accepted},
      {"no entry", [=] { IdRule(db, L"X", zero).ValidateDictObjectId(named); }, refused},
      {"null entry", [=] { IdRule(db, L"X", none).ValidateDictObjectId(named); }, refused},
      {"layer, null allowed", [=] { IdRule(db, L"X", none).ValidateLayer(true); }, accepted},
      {"layer, null allowed, no drawing", [] { IdRule(nullptr, L"X", KaDbObjectId()).ValidateLayer(true); }, refused},
      {"text style, null allowed, no drawing", [] { IdRule(nullptr, L"X", KaDbObjectId()).ValidateTextStyle(true); }, refused},
      {"linetype, null allowed, no drawing", [] { IdRule(nullptr, L"X", KaDbObjectId()).ValidateLinetype(true); }, accepted},
      {"layer of the value's drawing", [=] { IdRule(nullptr, L"X", zero).ValidateLayer(false); }, accepted},
  };
  for (const Case& c : cases)
    EXPECT_EQ(refusal(c.rule), c.message) << c.what;
  // A style check on a drawing without the styles' dictionary makes it empty, and refuses.
  KaDbDictionaryPtr pNamed = KaDbDictionary::cast(named.safeOpenObject(KaDb::kForRead).get());
  // Without this precondition the check after the rule would prove nothing, since the entry could
  // have been there all along.
  ASSERT_FALSE(pNamed->has(KaString(L"ACAD_TABLESTYLE")));
  // Closes the dictionary before the rule runs, as the rule has to add an entry to it. The pointer
  // is opened again afterwards to see the new state.
  pNamed.release();
  // The value is refused even though the dictionary now exists: it has just been made empty, so
  // layer 0 cannot be one of its entries.
  EXPECT_EQ(refusal([=] { IdRule(db, L"X", zero).ValidateTableStyle(); }), refused);
  pNamed = KaDbDictionary::cast(named.safeOpenObject(KaDb::kForRead).get());
  EXPECT_TRUE(pNamed->has(KaString(L"ACAD_TABLESTYLE")));
  pNamed.release();
  // A table or dictionary that is none: the open's or the cast's error, not a refusal.
  EXPECT_EQ(kaResultOf([&] { IdRule(db, L"X", zero).ValidateDictObjectId(layers); }), eNotThatKindOfClass);
  // A null table id fails when it is opened, before membership is ever asked, so the value being
  // tested plays no part in the result.
  EXPECT_EQ(kaResultOf([&] { IdRule(db, L"X", zero).ValidateTableRecordId(none, false); }), eNullObjectId);
}

TEST_F(SysVarAuditorTest, AuditorsReportWhatTheyWriteAndRepairOnlyWhenAsked)
{
  // Each rule makes its own stored variable and passes the auditor that variable, a repair value
  // and the audit. The auditor changes the variable in place when repairing. The printed line is
  // the same for a check and a repair, so "Set to 0" in a check says what a repair would write,
  // and only the variable and the fix count tell the two apart.
  struct Case
  {
    const char* what;
    bool fix;
    std::function<void(KaDbAuditInfo*)> rule;
    std::string line;
  } cases[] = {
      {"PDMODE checked",
       false,
       [&](KaDbAuditInfo* a) {
         // In a check the variable must still be 5 afterwards, although the line already says "Set
         // to 0".
         short stored = 5;
         KaSysVarAuditor<short>(m_pDb.get(), L"PDMODE", stored, 0, a).ValidatePDMODE();
         EXPECT_EQ(stored, 5);
       },
       "Database header | System Variable \"PDMODE\" | Invalid | Set to 0"},
      {"PDMODE repaired",
       true,
       [&](KaDbAuditInfo* a) {
         short stored = 5;
         KaSysVarAuditor<short>(m_pDb.get(), L"PDMODE", stored, 0, a).ValidatePDMODE();
         EXPECT_EQ(stored, 0);
       },
       "Database header | System Variable \"PDMODE\" | Invalid | Set to 0"},
      {"range",
       true,
       [&](KaDbAuditInfo* a) {
         // 7 lies outside 0 to 4, so the repair value 2 is written. It is neither clamped to 4 nor
         // set to the lower bound.
         short stored = 7;
         KaSysVarAuditor<short>(m_pDb.get(), L"AUNITS", stored, 2, a).ValidateRange(0, 4);
         EXPECT_EQ(stored, 2);
       },
       "Database header | System Variable \"AUNITS\" | Not 0..4 | Set to 2"},
      {"NaN",
       true,
       [&](KaDbAuditInfo* a) {
         // The NaN is reported with the rule's ordinary wording, "Not >0". The comparison after
         // the repair also proves the NaN is gone, since a NaN equals nothing, not even itself.
         double stored = kNaN;
         KaSysVarAuditor<double>(m_pDb.get(), L"LTSCALE", stored, 1.0, a).ValidatePositiveNonZero();
         EXPECT_EQ(stored, 1.0);
       },
       "Database header | System Variable \"LTSCALE\" | Not >0 | Set to 1"},
      {"NaN in a range",
       true,
       [&](KaDbAuditInfo* a) {
         // Bounds are printed in their shortest form: 10.0 appears as "10" in "Not 0.01..10".
         double stored = kNaN;
         KaSysVarAuditor<double>(m_pDb.get(), L"FACETRES", stored, 0.5, a).ValidateRange(0.01, 10.0);
         EXPECT_EQ(stored, 0.5);
       },
       "Database header | System Variable \"FACETRES\" | Not 0.01..10 | Set to 0.5"},
      {"two values",
       false,
       [&](KaDbAuditInfo* a) {
         // The stored type is a character type, but the repair value has to be printed as the
         // number 0 and not as the character with that code.
         signed char stored = 2;
         KaSysVarAuditor<signed char>(m_pDb.get(), L"ANNOTATIVEDWG", stored, 0, a).ValidateANNOTATIVEDWG();
       },
       "Database header | System Variable \"ANNOTATIVEDWG\" | Not 0..1 | Set to 0"},
      {"transparency",
       true,
       [&](KaDbAuditInfo* a) {
         // A default transparency is the repair value, and the line prints it by name as ByLayer
         // instead of as a number.
         KaCmTransparency stored;
         stored.setMethod(KaCmTransparency::kErrorValue);
         KaSysVarAuditor<KaCmTransparency>(m_pDb.get(), L"CETRANSPARENCY", stored, KaCmTransparency(), a)
             .ValidateTransparency();
         EXPECT_FALSE(stored.isInvalid());
       },
       "Database header | System Variable \"CETRANSPARENCY\" | Invalid | Set to ByLayer"},
      {"text style not in its table",
       true,
       [&](KaDbAuditInfo* a) {
         // Adding the record to the database gives it a valid id but puts it in no table. It
         // therefore opens as a text style and fails only the membership step, which has its own
         // wording, "Is not in Table".
         KaDbTextStyleTableRecordPtr pLoose = KaDbTextStyleTableRecord::createObject();
         KaDbObjectId stored = m_pDb->addKaDbObject(pLoose.get());
         // Closes the new record, which would otherwise still be open for writing when the rule
         // opens it through its id.
         pLoose.release();
         // The repair value passed is null, yet the result is the drawing's standard text style:
         // for references the auditor finds the replacement itself and names it at the end of the
         // line.
         KaSysVarAuditor<KaDbObjectId>(m_pDb.get(), L"TEXTSTYLE", stored, KaDbObjectId(), a).ValidateTextStyle(false);
         EXPECT_EQ(stored, kaDbAuditStandardTextStyle(m_pDb.get()));
       },
       "Database header | System Variable \"TEXTSTYLE\" | Is not in Table | Standard"},
      // A value that does not open as a text style is named by the open's error.
      {"text style of another kind",
       false,
       [&](KaDbAuditInfo* a) {
         // A layer is a live object of the wrong kind. The expected text is taken from the error
         // class itself, so the row follows that class's wording without repeating it.
         KaDbObjectId stored = m_pDb->getLayerZeroId();
         KaSysVarAuditor<KaDbObjectId>(m_pDb.get(), L"TEXTSTYLE", stored, KaDbObjectId(), a).ValidateTextStyle(false);
       },
       "Database header | System Variable \"TEXTSTYLE\" | " +
           KaError_NotThatKindOfClass(KaDbLayerTableRecord::desc(), KaDbTextStyleTableRecord::desc()).description().toUtf8() +
           " | Standard"},
      {"null text style",
       false,
       [&](KaDbAuditInfo* a) {
         // A null id fails before any kind or table can be looked at, so the line carries the open
         // error for a null id, with its handle 0.
         KaDbObjectId stored;
         KaSysVarAuditor<KaDbObjectId>(m_pDb.get(), L"TEXTSTYLE", stored, KaDbObjectId(), a).ValidateTextStyle(false);
       },
       "Database header | System Variable \"TEXTSTYLE\" | Null object Id: (handle 0) | Standard"},
      {"shape file",
       false,
       [&](KaDbAuditInfo* a) {
         KaDbObjectId stored = kaDbAuditStandardTextStyle(m_pDb.get());
         // The flag is set on the standard style itself, so the style opens and is in its table
         // and only the shape-file step can object. The temporary pointer closes the record at the
         // end of the statement, before the rule opens it again.
         KaSmartPtr<KaDbTextStyleTableRecord>(KaDbTextStyleTableRecord::cast(stored.openObject(KaDb::kForWrite).get()))
             ->setIsShapeFile(true);
         KaSysVarAuditor<KaDbObjectId>(m_pDb.get(), L"TEXTSTYLE", stored, KaDbObjectId(), a).ValidateTextStyle(false);
         // The rows share one drawing. Left as a shape file, the standard style would spoil
         // whatever uses it after this row.
         KaSmartPtr<KaDbTextStyleTableRecord>(KaDbTextStyleTableRecord::cast(stored.openObject(KaDb::kForWrite).get()))
             ->setIsShapeFile(false);
       },
       "Database header | System Variable \"TEXTSTYLE\" | Is Shape file | Standard"},
      {"lineweight",
       true,
       [&](KaDbAuditInfo* a) {
         // 7 is no lineweight of the enumeration. The repair value by layer is printed as its
         // number, -1, not by name.
         KaDb::LineWeight stored = static_cast<KaDb::LineWeight>(7);
         KaSysVarAuditor<KaDb::LineWeight>(m_pDb.get(), L"CELWEIGHT", stored, KaDb::kLnWtByLayer, a)
             .ValidateLineWeight(false);
         EXPECT_EQ(stored, KaDb::kLnWtByLayer);
       },
       "Database header | System Variable \"CELWEIGHT\" | Invalid | Set to -1"},
      {"colour none",
       true,
       [&](KaDbAuditInfo* a) {
         // Unlike a lineweight, a colour is printed by name, so the line ends in BYLAYER.
         KaCmColor stored;
         stored.setColorMethod(KaCmEntityColor::kNone);
         KaSysVarAuditor<KaCmColor>(m_pDb.get(), L"CECOLOR", stored, KaCmColor(KaCmEntityColor::kByLayer), a)
             .ValidateCmColor();
         EXPECT_EQ(stored.colorMethod(), KaCmEntityColor::kByLayer);
       },
       "Database header | System Variable \"CECOLOR\" | Invalid | Set to BYLAYER"},
      {"dimension style checked",
       false,
       [&](KaDbAuditInfo* a) {
         KaDbObjectId stored = m_pDb->getLayerZeroId();
         KaSysVarAuditor<KaDbObjectId>(m_pDb.get(), L"DIMSTYLE", stored, KaDbObjectId(), a).ValidateDimStyle();
         EXPECT_EQ(stored, m_pDb->getLayerZeroId());
       },
       "Database header | System Variable \"DIMSTYLE\" | Invalid | Standard"},
      {"dimension style of a metric drawing checked",
       false,
       [&](KaDbAuditInfo* a) {
         // The style offered depends on the drawing's measurement: "ISO-25" for a metric drawing,
         // "Standard" for an English one. The setting must be put back below, since the later
         // repair row on this same drawing expects "Standard".
         header().setMEASUREMENT(KaDb::kMetric);
         KaDbObjectId stored = m_pDb->getLayerZeroId();
         KaSysVarAuditor<KaDbObjectId>(m_pDb.get(), L"DIMSTYLE", stored, KaDbObjectId(), a).ValidateDimStyle();
         header().setMEASUREMENT(KaDb::kEnglish);
       },
       "Database header | System Variable \"DIMSTYLE\" | Invalid | ISO-25"},
      {"repair value that fails the rule itself",
       true,
       [&](KaDbAuditInfo* a) {
         // The auditor writes the repair value without putting it through the rule: 5 becomes 7,
         // with one line and one fix, even though 7 would be reported by the next audit. A caller
         // must therefore pass a repair value that satisfies the rule.
         short stored = 5;
         KaSysVarAuditor<short>(m_pDb.get(), L"PDMODE", stored, 7, a).ValidatePDMODE();
         EXPECT_EQ(stored, 7);
       },
       "Database header | System Variable \"PDMODE\" | Invalid | Set to 7"},
      {"dimension style repaired",
       true,
       [&](KaDbAuditInfo* a) {
         // The repaired id is compared with what the helper finds as the drawing's standard style,
         // not with the null repair value that was passed.
         KaDbObjectId stored = m_pDb->getLayerZeroId();
         KaSysVarAuditor<KaDbObjectId>(m_pDb.get(), L"DIMSTYLE", stored, KaDbObjectId(), a).ValidateDimStyle();
         EXPECT_EQ(stored, kaDbAuditStandardDimStyle(m_pDb.get()));
       },
       "Database header | System Variable \"DIMSTYLE\" | Invalid | Standard"},
      {"erased layer",
       true,
       [&](KaDbAuditInfo* a) {
         // The stored id here is a null one. As null is not allowed, the repair puts in layer 0,
         // and the line prints that layer's name, "0".
         KaDbObjectId stored = KaDbObjectId();
         KaSysVarAuditor<KaDbObjectId>(m_pDb.get(), L"CLAYER", stored, KaDbObjectId(), a).ValidateLayer(false);
         EXPECT_EQ(stored, m_pDb->getLayerZeroId());
       },
       "Database header | System Variable \"CLAYER\" | Invalid | 0"},
  };
  for (const Case& c : cases)
  {
    // A fresh audit for each row starts the counts at zero, so exactly one error is expected, and
    // one fix only when repairing.
    LineAudit audit(c.fix);
    c.rule(&audit);
    // This has to stop the test when it fails, because the next line reads lines[0].
    ASSERT_EQ(audit.lines.size(), 1u) << c.what;
    EXPECT_EQ(audit.lines[0], c.line) << c.what;
    EXPECT_EQ(audit.numErrors(), 1) << c.what;
    EXPECT_EQ(audit.numFixes(), c.fix ? 1 : 0) << c.what;
  }
  // Rules without a test, and values within their rule, print nothing.
  LineAudit quiet(true);
  // The audit is a repairing one on purpose: a rule that wrongly found fault here would also print
  // a line.
  short inRange = 3;
  bool flag = true;
  KaSysVarAuditor<short>(m_pDb.get(), L"AUNITS", inRange, 0, &quiet).ValidateRange(0, 4);
  KaSysVarAuditor<bool>(m_pDb.get(), L"ORTHOMODE", flag, false, &quiet).ValidateBOOL();
  EXPECT_TRUE(quiet.lines.empty());
}

TEST_F(SysVarAuditorTest, ANewDrawingIsCompletedOnceAndThenAuditsClean)
{
  // The standard records and dictionaries the set-up left out, each named as made, and the current layer
  // and linetype set to them.
  const std::vector<std::string> made = {"LineType ByBlock missing",
                                         "LineType ByLayer missing",
                                         "LineType Continuous missing",
                                         "TextStyle Standard missing",
                                         "DimensionStyle Standard missing",
                                         "Layer 0 missing",
                                         "Named objects Dictionary missing",
                                         "System Variable \"CLAYER\" | Invalid | 0",
                                         "System Variable \"CELTYPE\" | Invalid | ByLayer"};
  // The number is asserted first because the loop and the checks after it index both lists. The
  // order is part of the expectation too: linetypes, text style, dimension style, layer 0, the
  // dictionary, then the two header variables that refer to records made before them.
  ASSERT_EQ(m_completion.size(), made.size());
  for (std::size_t i = 0; i < made.size(); ++i)
    EXPECT_NE(m_completion[i].find(made[i]), std::string::npos) << m_completion[i];
  // rfind with position 0 can match only at the start of the string, so this is a "begins with"
  // test. The handle that follows is left open.
  EXPECT_EQ(m_completion[0].rfind("LTYPE handle ", 0), 0u) << m_completion[0];
  EXPECT_EQ(m_completion[4].rfind("DIMSTYLE handle ", 0), 0u) << m_completion[4];
  EXPECT_EQ(m_completion[5].rfind("LAYER handle ", 0), 0u) << m_completion[5];
  EXPECT_EQ(m_completion[6].rfind("DICTIONARY handle ", 0), 0u) << m_completion[6];
  // The check comes first, so it sees the drawing just as the completing repair left it, before
  // another repair could hide something.
  for (bool fix : {false, true})
  {
    EXPECT_EQ(auditDrawing(fix), std::vector<std::string>()) << fix;
    EXPECT_EQ(m_found, 0);
  }
}

// A drawing read from DXF has block records but no viewport-entity table: while viewports are carried
// nothing could make one, so the final audit reports nothing (a second audit of the output would find the
// same again).
TEST_F(SysVarAuditorTest, NoViewportEntityTableIsNoFindingWhileViewportsAreCarried)
{
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
  ASSERT_FALSE(pTable.isNull());
  for (const wchar_t* name : {L"*Model_Space", L"*Paper_Space"})
  {
    // The two layout blocks are added through the table, each closing at the end of its turn. They
    // give the drawing the block records that the completed drawing of the fixture does not depend
    // on.
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
    pBlock->setName(name);
    pTable->add(pBlock.get());
  }
  pTable.release();
  // Makes sure the drawing really has a paper space. Without it, a silent audit would say nothing
  // about the missing viewport table.
  ASSERT_FALSE(m_pDb->getPaperSpaceId().isNull());
  for (bool fix : {false, true})
  {
    EXPECT_EQ(auditDrawing(fix), std::vector<std::string>()) << fix;
    EXPECT_EQ(m_found, 0);
  }
}

TEST_F(SysVarAuditorTest, HeaderValuesAreRepairedToTheDefaultsOfTheDrawingsMeasurement)
{
  // 2 lies outside 0 to 1 and is repaired to 1, metric. The text size already gets the metric
  // default 2.5 in the check, while the stored measurement is still 2 and its own line comes
  // later.
  header().setMEASUREMENT(static_cast<KaDb::MeasurementValue>(2));
  header().setTEXTSIZE(0.0);
  header().setLTSCALE(kNaN);
  header().setPDMODE(5);
  // 1e-8 is positive but small enough to count as zero, so it is reported as "Not >0". A factor of
  // -2 passes, as another test below shows: the rule is about being non-zero in spite of its
  // wording.
  KaDbDatabaseFiling(m_pDb.get()).dimensionInfo().setDimlfac(1e-8);
  const std::vector<std::string> checked = auditDrawing(false);
  EXPECT_EQ(checked, (std::vector<std::string>{
                         "Database header | System Variable \"LTSCALE\" | Not >0 | Set to 1",
                         "Database header | System Variable \"TEXTSIZE\" | Not >0 | Set to 2.5",
                         "Database header | System Variable \"PDMODE\" | Invalid | Set to 0",
                         "Database header | System Variable \"MEASUREMENT\" | Not 0..1 | Set to 1",
                         "Database header | System Variable \"Dimlfac\" | Not >0 | Set to 1",
                     }));
  // The tail's finding is counted with the others; nothing is fixed in a check.
  EXPECT_EQ(m_found, 5);
  // Four findings come from the header variables and one from DIMLFAC, five in all, and a check
  // must fix none of them.
  EXPECT_EQ(m_fixed, 0);
  EXPECT_EQ(header().getPDMODE(), 5);

  // The call has to come before m_fixed is read, as it is this call that sets it.
  EXPECT_EQ(auditDrawing(true).size(), 5u);
  EXPECT_EQ(m_fixed, 5);
  EXPECT_EQ(header().getTEXTSIZE(), 2.5);
  EXPECT_EQ(header().getLTSCALE(), 1.0);
  EXPECT_EQ(header().getMEASUREMENT(), KaDb::kMetric);
  EXPECT_EQ(KaDbDatabaseFiling(m_pDb.get()).dimensionInfo().dimlfac(), 1.0);
  // A repaired drawing audits clean.
  EXPECT_TRUE(auditDrawing(true).empty());
}

TEST_F(SysVarAuditorTest, AMissingByLayerLinetypeIsFoundThroughItsTableNotAStaleCache)
{
  // A drawing whose linetype table has no records, while the database's cached ByLayer id names something.
  m_pDb = m_pHost->createDatabase(false);
  // Unlike the fixture's set-up, no repairing audit follows, so the tables exist without their
  // standard records.
  kadbCreateStandardTables(m_pDb.get());
  const KaDbDatabaseFiling filing(m_pDb.get());
  // filing is const, yet cachedId gives a writable reference into the database. The layer table's
  // id is not null, so an audit that only asked whether the cache is filled would miss the absent
  // ByLayer record.
  filing.cachedId(KaDbDatabaseFiling::kLinetypeByLayer) = m_pDb->getLayerTableId();
  const std::vector<std::string> checked = auditDrawing(false);
  ASSERT_GE(checked.size(), 2u);
  // ByBlock is reported first and ByLayer second, hence index 1. The two bars with nothing between
  // them are an empty field of the line.
  EXPECT_NE(checked[1].find("| LineType ByLayer missing |  | Created"), std::string::npos) << checked[1];
  EXPECT_EQ(m_fixed, 0);

  auditDrawing(true);
  KaSmartPtr<KaDbLinetypeTable> pLinetypes =
      KaDbLinetypeTable::cast(m_pDb->getLinetypeTableId().openObject(KaDb::kForRead).get());
  ASSERT_FALSE(pLinetypes.isNull());
  EXPECT_FALSE(pLinetypes->getLinetypeByLayerId().isNull());
  // The repair also has to replace the stale cached id. Making the record alone would leave the
  // cache on the layer table.
  EXPECT_EQ(filing.cachedId(KaDbDatabaseFiling::kLinetypeByLayer), pLinetypes->getLinetypeByLayerId());
  // CLAYER and CELTYPE were null: never left null, set to what was made.
  EXPECT_EQ(header().getCLAYER(), m_pDb->getLayerZeroId());
  EXPECT_EQ(header().getCELTYPE(), pLinetypes->getLinetypeByLayerId());
  EXPECT_TRUE(auditDrawing(true).empty());
}

// The standard records a check only names, a repair makes: the model space's "*Active" view with the defaults
// of the drawing's measurement, and a dimension style where the table has none, its text style the drawing's
// standard one. A table of styles without the standard name lends its first one.
TEST_F(SysVarAuditorTest, AMissingActiveViewAndDimensionStyleAreNamedByACheckAndMadeByARepair)
{
  const KaDbDatabaseFiling filing(m_pDb.get());
  // The temporary pointer closes the record within the statement, so the erased style is not held
  // open during the audit. The cache still holds the id of the erased record, which the audit must
  // not take for a standard style.
  KaDbObjectPtr(filing.cachedId(KaDbDatabaseFiling::kDimStyleStandard).safeOpenObject(KaDb::kForWrite))->erase();
  {
    // The inner scope closes the viewport table before the audits, one of which has to add a
    // record to it.
    KaSmartPtr<KaDbViewportTable> pViewports =
        KaDbViewportTable::cast(m_pDb->getViewportTableId().safeOpenObject(KaDb::kForRead).get());
    KaDbObjectPtr(pViewports->getActiveViewportId().safeOpenObject(KaDb::kForWrite))->erase();
  }
  header().setDIMSTYLE(KaDbObjectId());
  const std::vector<std::string> checked = auditDrawing(false);
  // At least two lines are enough: others may follow, such as one for the DIMSTYLE variable set to
  // null above.
  ASSERT_GE(checked.size(), 2u);
  EXPECT_NE(checked[0].find("| DimensionStyle Standard missing |  | Created"), std::string::npos) << checked[0];
  EXPECT_NE(checked[1].find("| Viewport *Active missing |  | Created"), std::string::npos) << checked[1];
  EXPECT_EQ(m_fixed, 0);

  auditDrawing(true);
  KaSmartPtr<KaDbViewportTable> pViewports =
      KaDbViewportTable::cast(m_pDb->getViewportTableId().safeOpenObject(KaDb::kForRead).get());
  EXPECT_FALSE(pViewports->getActiveViewportId().isNull());
  // This is a copy of the id, taken after the repair. It still names the new style further down,
  // when the cache has moved on to another one.
  const KaDbObjectId standard = filing.cachedId(KaDbDatabaseFiling::kDimStyleStandard);
  // The erased record's id would still be non-null, so only this shows that the cache now names a
  // living style.
  ASSERT_FALSE(standard.isErased());
  EXPECT_EQ(header().getDIMSTYLE(), standard);
  KaSmartPtr<KaDbDimStyleTableRecord> pStyle = KaDbDimStyleTableRecord::cast(standard.safeOpenObject(KaDb::kForRead).get());
  ASSERT_FALSE(pStyle.isNull());
  EXPECT_EQ(KaDbDimStyleTableRecordImpl::getImpl(pStyle.get())->dimensionInfo().dimtxsty(),
            filing.cachedId(KaDbDatabaseFiling::kTextStyleStandard));
  // Closes the style, which is next audited and then opened for writing to be erased.
  pStyle.release();
  EXPECT_TRUE(auditDrawing(true).empty());

  // Another name only: that style serves, nothing is made.
  KaDbObjectPtr(standard.safeOpenObject(KaDb::kForWrite))->erase();
  KaDbDimStyleTableRecordPtr pOther = KaDbDimStyleTableRecord::createObject();
  // The record gets its name before it is added, since the table finds its records by name.
  pOther->setName(KaString(L"Mine"));
  const KaDbObjectId mine =
      KaDbSymbolTable::cast(m_pDb->getDimStyleTableId().safeOpenObject(KaDb::kForWrite).get())->add(pOther.get());
  pOther.release();
  header().setDIMSTYLE(KaDbObjectId());
  // The null DIMSTYLE is filled in without a line: borrowing the first style is no finding,
  // although the repair does change the header and the cache, as the next two checks show.
  EXPECT_TRUE(auditDrawing(true).empty());
  EXPECT_EQ(filing.cachedId(KaDbDatabaseFiling::kDimStyleStandard), mine);
  EXPECT_EQ(header().getDIMSTYLE(), mine);
}

// The checks after the header variables: the current plot style named by id, the orthographic references of
// the coordinate systems, MLEADERSCALE, DIMLFAC and the variable dictionary. Each is named by a check, repaired
// by a repair, and a repaired drawing audits clean.
TEST_F(SysVarAuditorTest, TheChecksAfterTheHeaderVariablesRepairForGood)
{
  const KaDbDatabaseFiling filing(m_pDb.get());
  // A live id of the wrong kind: it is not null and opens without trouble, so only a rule that
  // looks at membership or kind can object to it.
  const KaDbObjectId notThere = m_pDb->getLayerZeroId();
  // The rows run in order on one drawing, so each repair has to leave it clean for the next row.
  // Rows with an empty line are not repaired, and their change stays: the unused plot style id and
  // the factor of -2 are still there during the later rows, which must not be disturbed by them.
  const struct
  {
    const char* what;
    std::function<void()> damage;
    std::string line; // empty: nothing to report
    std::function<void()> repaired;
  } cases[] = {
      {"plot style not in its dictionary",
       [&] {
         // The type has to be "by id" for the id to matter. The next row stores the same id under
         // a type of by layer, and nothing is reported.
         header().setCEPSNTYPE(KaDb::kPlotStyleNameById);
         header().setCEPSNID(notThere);
       },
       "Database header | System Variable \"PlotStyleNameId\" | Invalid | ByLayer",
       [&] {
         EXPECT_EQ(header().getCEPSNTYPE(), KaDb::kPlotStyleNameByLayer);
         EXPECT_TRUE(header().getCEPSNID().isNull());
       }},
      {"plot style by layer names nothing", [&] { header().setCEPSNID(notThere); }, "", [] {}},
      {"orthographic reference of model space",
       [&] { filing.cachedId(KaDbDatabaseFiling::kUcsOrthoRef) = notThere; },
       "Database header | System Variable \"CurUcsOrthoRefId\" | Invalid | Set to Null",
       [&] { EXPECT_TRUE(filing.cachedId(KaDbDatabaseFiling::kUcsOrthoRef).isNull()); }},
      {"orthographic reference of paper space",
       [&] { filing.cachedId(KaDbDatabaseFiling::kPUcsOrthoRef) = notThere; },
       "Database header | System Variable \"CurPUcsOrthoRefId\" | Invalid | Set to Null",
       [&] { EXPECT_TRUE(filing.cachedId(KaDbDatabaseFiling::kPUcsOrthoRef).isNull()); }},
      {"negative multileader scale",
       [&] { header().setMLEADERSCALE(-1.0); },
       "Database header | System Variable \"MLEADERSCALE\" | Invalid | Set to 1",
       [&] { EXPECT_EQ(header().getMLEADERSCALE(), 1.0); }},
      {"negative DIMLFAC", [&] { filing.dimensionInfo().setDimlfac(-2.0); }, "", [] {}},
      {"variable dictionary of another kind",
       [&] {
         // The dictionary is open for writing only within this function, so it is closed again
         // before the audit looks into it.
         KaDbDictionaryPtr pNamed =
             KaDbDictionary::cast(m_pDb->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForWrite).get());
         KaDbXrecordPtr pOther = KaDbXrecord::createObject();
         pNamed->setAt(KaString(L"AcDbVariableDictionary"), pOther.get());
       },
       "AcDbVariableDictionary Dictionary | Invalid class type of ",
       [&] {
         // The repair takes the wrong entry out and puts no new dictionary in its place, so the
         // name must be gone altogether.
         KaDbDictionaryPtr pNamed =
             KaDbDictionary::cast(m_pDb->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForRead).get());
         EXPECT_FALSE(pNamed->has(KaString(L"AcDbVariableDictionary")));
       }},
  };
  for (const auto& c : cases)
  {
    c.damage();
    const std::vector<std::string> checked = auditDrawing(false);
    if (c.line.empty())
    {
      EXPECT_TRUE(checked.empty()) << c.what << ": " << ::testing::PrintToString(checked);
      continue;
    }
    ASSERT_EQ(checked.size(), 1u) << c.what << ": " << ::testing::PrintToString(checked);
    // Only the beginning is compared, because the line about the variable dictionary goes on with
    // text that is not fixed here.
    EXPECT_EQ(checked[0].rfind(c.line, 0), 0u) << checked[0];
    EXPECT_EQ(m_fixed, 0) << c.what;
    // A repair must report exactly what the check did, which also shows that the check left the
    // damage as it was.
    EXPECT_EQ(auditDrawing(true), checked) << c.what;
    EXPECT_EQ(m_fixed, 1) << c.what;
    c.repaired();
    EXPECT_TRUE(auditDrawing(true).empty()) << c.what;
  }
}

// An object of another kind where a table belongs: the drawing has no such table. A check names it and stops; a
// repair makes the table and leaves the object alone.
TEST_F(SysVarAuditorTest, AnotherKindOfObjectInATablesPlaceIsNamedAndTheTableMade)
{
  const KaDbDatabaseFiling filing(m_pDb.get());
  // The reference stays bound to the database's own entry. Assigning to it changes which object
  // the drawing takes for its UCS table, and reading it later shows what a repair put there.
  auto& slot = filing.tableId(KaDbDatabaseFiling::kUCSTable);
  const KaDbObjectId other = m_pDb->getNamedObjectsDictionaryId();
  slot = other;
  LineAudit checked(false);
  // The audit is called directly because a check ends here with an error. Through auditDrawing the
  // lines gathered up to then would be lost with it.
  EXPECT_EQ(kaResultOf([&] { m_pDb->KaDbObject::audit(&checked); }), eMissingSymbolTable);
  ASSERT_EQ(checked.lines.size(), 1u);
  EXPECT_NE(checked.lines[0].find("Missing Symbol Table \"AcDbUCSTable\""), std::string::npos) << checked.lines[0];
  EXPECT_EQ(checked.numFixes(), 0);
  EXPECT_EQ(slot, other);

  const std::vector<std::string> repaired = auditDrawing(true);
  ASSERT_EQ(repaired.size(), 1u);
  EXPECT_EQ(m_fixed, 1);
  // The entry now names a new table, while the dictionary that stood in its place is still alive,
  // as the next check shows. That matters because it is the drawing's own named objects
  // dictionary.
  EXPECT_NE(slot, other);
  EXPECT_FALSE(other.isErased());
  EXPECT_FALSE(KaDbUCSTable::cast(slot.safeOpenObject(KaDb::kForRead).get()).isNull());
  EXPECT_TRUE(auditDrawing(true).empty());
}

// A table the file module carries as read, from DXF or DWG alike, is no finding: its records cannot be looked at.
TEST_F(SysVarAuditorTest, ATableCarriedAsReadIsLeftAlone)
{
  const KaDbDatabaseFiling filing(m_pDb.get());
  auto& slot = filing.tableId(KaDbDatabaseFiling::kUCSTable);
  // This must be a copy and not a second reference, or the real table's id would be lost at the
  // first assignment to slot.
  const KaDbObjectId table = slot;
  for (const wchar_t* name : {L"KaDbDxfRawTestObject", L"KaDbDwgRawTestObject"})
  {
    KaRxClass* pClass = newKaRxClass(KaString(name), KaDbObject::desc(), &KaTestObject::pseudoConstructor);
    // The descriptor is a global of the test class, replaced while the carried object lives. The
    // checks in this loop do not stop the test when they fail, so the clean-up below runs in any
    // case and other tests get the descriptor back.
    KaRxClass* const pSaved = KaTestObject::g_pDesc;
    KaTestObject::g_pDesc = pClass;
    KaDbObjectPtr pCarried(pClass->create());
    const KaDbObjectId carried = m_pDb->addKaDbObject(pCarried.get());
    pCarried.release();
    slot = carried;
    EXPECT_TRUE(auditDrawing(true).empty()) << KaString(name).toUtf8();
    EXPECT_EQ(slot, carried);
    // The order of the clean-up matters: the object is erased while its class still exists, then
    // the descriptor goes back, and only then is the class deleted. Otherwise the global would
    // point to a deleted class.
    carried.safeOpenObject(KaDb::kForWrite)->erase();
    KaTestObject::g_pDesc = pSaved;
    deleteKaRxClass(pClass);
  }
  slot = table;
}

// Continuous must be the first ordinary linetype: out of place it is named with its place and, when repairing,
// moved first; a repaired table audits clean.
TEST_F(SysVarAuditorTest, AContinuousLinetypeOutOfPlaceIsMovedFirst)
{
  const KaDbObjectId tableId = m_pDb->getLinetypeTableId();
  // Each new record is moved to the front, so after both turns the ordinary linetypes stand as
  // Dashed, Hidden, Continuous. Both new ones have to move behind Continuous again, yet the audit
  // reports this as a single finding.
  for (const wchar_t* name : {L"Hidden", L"Dashed"})
  {
    KaDbLinetypeTableRecordPtr pRecord = KaDbLinetypeTableRecord::createObject();
    pRecord->setName(name);
    KaDbSymbolTablePtr pTable = KaDbSymbolTable::cast(tableId.safeOpenObject(KaDb::kForWrite).get());
    const KaDbObjectId id = pTable->add(pRecord.get());
    KaDbSymbolTableImpl::getImpl(pTable.get())->makeRecordFirst(id);
  }
  const std::vector<std::string> checked = auditDrawing(false);
  ASSERT_EQ(checked.size(), 1u) << ::testing::PrintToString(checked);
  // The index itself is not pinned down in the expected text, only that the audit names one and
  // offers 0.
  EXPECT_NE(checked[0].find("| LineType Continuous has invalid index "), std::string::npos) << checked[0];
  EXPECT_NE(checked[0].find("| Not 0 | Set to 0"), std::string::npos) << checked[0];
  EXPECT_EQ(auditDrawing(true), checked);
  EXPECT_EQ(m_fixed, 1);
  KaDbSymbolTablePtr pTable = KaDbSymbolTable::cast(tableId.safeOpenObject(KaDb::kForRead).get());
  KaSmartPtr<KaDbSymbolTableIterator> pIter = pTable->newIterator(true, true);
  // ByBlock and ByLayer stand apart, before the ordinary records.
  while (!pIter->done() && (pIter->getRecordId() == m_pDb->getLinetypeByBlockId() ||
                            pIter->getRecordId() == m_pDb->getLinetypeByLayerId()))
    pIter->step();
  // Stops the test if there is no ordinary linetype left, since the next line reads the iterator's
  // current record.
  ASSERT_FALSE(pIter->done());
  EXPECT_EQ(pIter->getRecordId(), pTable->getAt(KaString(L"Continuous"), false));
  // The table was open for reading; it is closed before the last audit, which is again a repairing
  // one.
  pTable.release();
  EXPECT_TRUE(auditDrawing(true).empty());
}
