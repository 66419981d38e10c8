/*
 * Tests the audit context: the totals of errors and fixes, the print destination, the text lines
 * built for the host, and the sound findings stored for a context. ReportingServices plays the
 * host and collects the lines with their destination, so the tests can compare the exact text.
 * Printing and counting are independent, so a caller that reports an error also has to count it.
 * Sound findings go through free functions that take the context, a record's address and a kind.
 */
#include "KaDbAuditInfo.h"
#include "KaDbAuditSound.h"
#include "KaDbBaseHostAppServices.h"
#include "KaResultOf.h"
#include "KaStaticRxObject.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <vector>

namespace
{
struct Line
{
  KaString text;
  int dest;
};

// Host services that keep the audit lines they are handed.
class ReportingServices : public KaDbBaseHostAppServices
{
public:
  KaString program() override { return L"test"; }
  KaString product() override { return L"test"; }
  KaString companyName() override { return L"test"; }
  int prodcode() override { return 0; }
  KaString releaseMajorMinorString() override { return L"1.0"; }
  KaString versionString() override { return L"1.0"; }
  int releaseMajorVersion() override { return 1; }
  int releaseMinorVersion() override { return 0; }
  void auditPrintReport(KaAuditInfo*, const KaString& line, int printDest) override
  {
    lines.push_back({line, printDest});
  }
  std::vector<Line> lines;
};

// A run-time object of no registered class.
class Plain : public KaRxObject
{
public:
  void addRef() override {}
  void release() override {}
  // With no class to ask for a name, the audit line has to fall back on a general one, KaRxObject.
  KaRxClass* isA() const override { return nullptr; }
};
} // namespace

TEST(KaAuditInfo, CountsAddUpAndRefuseNegativeNumbers)
{
  KaAuditInfo info;
  EXPECT_FALSE(info.fixErrors());
  EXPECT_EQ(info.numErrors(), 0);
  info.errorsFound(2);
  info.errorsFound(0);
  info.errorsFound(3);
  info.errorsFixed(1);
  EXPECT_EQ(info.numErrors(), 5);
  EXPECT_EQ(info.numFixes(), 1);
  // A refused count must leave both totals as they were, 5 and 1.
  EXPECT_EQ(kaResultOf([&] { info.errorsFound(-1); }), eInvalidInput);
  EXPECT_EQ(kaResultOf([&] { info.errorsFixed(-7); }), eInvalidInput);
  EXPECT_EQ(info.numErrors(), 5);
  EXPECT_EQ(info.numFixes(), 1);

  // A count never wraps round to negative.
  info.errorsFound(INT_MAX);
  // The total was 5 already, so a plain int sum would overflow; it stops at INT_MAX instead.
  EXPECT_EQ(info.numErrors(), INT_MAX);

  info.setFixErrors(true);
  EXPECT_TRUE(info.fixErrors());
  EXPECT_FALSE(info.regenRequested());
  info.requestRegen();
  EXPECT_TRUE(info.regenRequested());
}

TEST(KaAuditInfo, PrintDestinationOutsideTheFourIsRefused)
{
  KaAuditInfo info;
  info.setPrintDest(KaAuditInfo::kSilent);
  EXPECT_EQ(info.getPrintDest(), KaAuditInfo::kSilent);
  // Tries a value past each end of the range; the destination set before stays in force after both
  // refusals.
  EXPECT_EQ(kaResultOf([&] { info.setPrintDest(static_cast<KaAuditInfo::PrintDest>(4)); }), eInvalidInput);
  EXPECT_EQ(kaResultOf([&] { info.setPrintDest(static_cast<KaAuditInfo::PrintDest>(-1)); }), eInvalidInput);
  EXPECT_EQ(info.getPrintDest(), KaAuditInfo::kSilent);
}

TEST(KaDbAuditInfo, LinesGoToTheHostUnlessSilentAndTheLastIsKept)
{
  KaStaticRxObject<ReportingServices> services;
  KaDbAuditInfo info;
  info.printError(L"Layer", L"Color 300", L"Invalid", L"Set to 7"); // no host yet: kept, not printed
  EXPECT_TRUE(info.getLastInfo().isError);
  EXPECT_EQ(info.getLastInfo().strValue, KaString(L"Color 300"));

  info.setHostAppServices(&services);
  info.setPrintDest(KaAuditInfo::kBoth);
  info.printError(L"Layer", L"Color 300", L"Invalid", L"Set to 7");
  info.printError(L"Layer", L"", L"Invalid", L""); // empty texts leave no gaps
  info.printInfo(L"5 objects audited");
  info.setPrintDest(KaAuditInfo::kSilent);
  info.printInfo(L"not shown");

  // Five lines were printed but only three arrive: the first had no host yet and the last was
  // silent.
  ASSERT_EQ(services.lines.size(), 3u);
  EXPECT_EQ(services.lines[0].text, KaString(L"Layer  Color 300  Invalid  Set to 7"));
  EXPECT_EQ(services.lines[0].dest, KaAuditInfo::kBoth);
  // An empty part is dropped together with its separator, so Layer, an empty text, Invalid and
  // another empty text join to two words with one double space between them.
  EXPECT_EQ(services.lines[1].text, KaString(L"Layer  Invalid"));
  EXPECT_EQ(services.lines[2].text, KaString(L"5 objects audited"));
  EXPECT_FALSE(info.getLastInfo().isError);
  // A silent line still replaces the last info, and the text of printInfo is found in strName.
  EXPECT_EQ(info.getLastInfo().strName, KaString(L"not shown"));
  // Printing counts nothing: the caller counts.
  EXPECT_EQ(info.numErrors(), 0);
}

TEST(KaDbAuditInfo, ObjectOwnersAreNamed)
{
  KaStaticRxObject<ReportingServices> services;
  KaDbAuditInfo info;
  info.setHostAppServices(&services);
  Plain object;
  info.printError(nullptr, L"v", L"e", L"f");
  info.printError(&object, L"v", L"e", L"f");
  ASSERT_EQ(services.lines.size(), 2u);
  EXPECT_EQ(services.lines[0].text, KaString(L"Null  v  e  f"));
  EXPECT_EQ(services.lines[1].text, KaString(L"KaRxObject  v  e  f"));
}

// Sound findings are the context's own, told apart by kind, and go with the context.
TEST(KaDbAuditInfo, FoundSoundIsKeptPerContextAndKind)
{
  // Both records hold the same zero bytes, so only their addresses can tell them apart.
  alignas(8) static const char records[2][8] = {};
  KaDbAuditInfo one;
  kaDbAuditSetFoundSound(&one, records[0], 2);
  EXPECT_TRUE(kaDbAuditFoundSound(&one, records[0], 2));
  // Same record, other kind: a finding of kind 2 says nothing about kind 3.
  EXPECT_FALSE(kaDbAuditFoundSound(&one, records[0], 3));
  EXPECT_FALSE(kaDbAuditFoundSound(&one, records[1], 2));
  {
    KaDbAuditInfo other;
    EXPECT_FALSE(kaDbAuditFoundSound(&other, records[0], 2));
    kaDbAuditSetFoundSound(&other, records[1], 1);
  }
  // The finding made for the other context, which has ended by now, must not turn up in this one.
  EXPECT_FALSE(kaDbAuditFoundSound(&one, records[1], 1));
}

// A context made where an ended one lived inherits none of its findings, also those asked for since.
TEST(KaDbAuditInfo, FoundSoundEndsWithItsContext)
{
  alignas(8) static const char record[8] = {};
  // An optional keeps its value inside itself, so reset() and emplace() end one context and build
  // the next at the same address.
  std::optional<KaDbAuditInfo> context;
  context.emplace();
  const KaDbAuditInfo* const pFirst = &*context;
  kaDbAuditSetFoundSound(pFirst, record, 3);
  EXPECT_TRUE(kaDbAuditFoundSound(pFirst, record, 3));
  // Asked twice on purpose: if a lookup remembered its answer beyond the life of the context, the
  // check after the second emplace() would show it.
  EXPECT_TRUE(kaDbAuditFoundSound(pFirst, record, 3));
  context.reset();
  context.emplace();
  // The test proves something only if the address really is the same, so it stops here otherwise.
  ASSERT_EQ(&*context, pFirst);
  EXPECT_FALSE(kaDbAuditFoundSound(&*context, record, 3));
  kaDbAuditSetFoundSound(&*context, record, 3);
  EXPECT_TRUE(kaDbAuditFoundSound(&*context, record, 3));
}
