/*
 * Checks the plain record of dimension variables without a drawing. Two records are compared
 * variable by variable through the shared variable table, which shows what the imperial and metric
 * defaults have in common and that copies are independent. The tests also pin down how the older
 * single-number fit and unit settings are split into pairs of newer variables and joined again.
 * The last test reads and writes variables by DXF group code, where values travel as extended-data
 * items and a wrong type is refused.
 */
#include "KaCoreFixture.h"
#include "KaDimensionInfo.h"
#include "KaDmUtil.h"
#include "KaResultOf.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
// The names of the variables in which two records differ, in table order.
std::vector<std::string> differences(const KaDimensionInfo& a, const KaDimensionInfo& b)
{
  std::vector<std::string> names;
// Expanded once for each row of the variable table. The string is made from the lower-case
// accessor name, so results read "dimasz", and the trailing dots swallow the columns not needed
// here. Reals are compared exactly.
#define KA_TEST_COMPARE(Name, name, ...) \
  if (!(a.name() == b.name()))           \
    names.push_back(#name);
  KA_DIMENSION_VARIABLES(KA_TEST_COMPARE)
#undef KA_TEST_COMPARE
  return names;
}

class DimensionInfoCore : public KaCoreTest
{
};

KaDimensionInfo reset(KaDb::MeasurementValue measurement)
{
  KaDimensionInfo info;
  info.setDefaultVar(measurement);
  return info;
}
} // namespace

TEST(DimensionInfo, FreshRecordHoldsTheImperialSet)
{
  // Valid indices run from 0 to 77. Index 78 is one past the end and gives a null name, not an
  // error. Adding a variable changes this count, the last name and the number of DXF codes checked
  // below.
  EXPECT_EQ(KaDimensionInfo::kCount, 78);
  EXPECT_TRUE(differences(KaDimensionInfo(), reset(KaDb::kEnglish)).empty());
  EXPECT_EQ(KaDimensionInfo::variableName(0), KaString(L"DIMADEC"));
  EXPECT_EQ(KaDimensionInfo::variableName(77), KaString(L"DIMALTMZS"));
  EXPECT_EQ(KaDimensionInfo::variableName(78), nullptr);
}

TEST(DimensionInfo, MetricSetDiffersInTwentyVariables)
{
  // Kept in table order, because the result is compared as a whole list and not as a set.
  const std::vector<std::string> expected = {"dimaltd", "dimaltf", "dimalttd", "dimasz", "dimcen",  "dimdec", "dimdli",
                                             "dimdsep", "dimexe",  "dimexo",   "dimgap", "dimtad",  "dimtdec", "dimtih",
                                             "dimtofl", "dimtoh",  "dimtolj",  "dimtxt", "dimtzin", "dimzin"};
  EXPECT_EQ(differences(reset(KaDb::kEnglish), reset(KaDb::kMetric)), expected);
  // A measurement of 2, forced in by a cast, gets the metric set.
  EXPECT_TRUE(differences(reset(KaDb::kMetric), reset(static_cast<KaDb::MeasurementValue>(2))).empty());

  const KaDimensionInfo metric = reset(KaDb::kMetric);
  EXPECT_EQ(metric.dimdsep(), 44);
  EXPECT_EQ(metric.dimtad(), 1);
  EXPECT_TRUE(metric.dimtofl());
  EXPECT_FALSE(metric.dimtih());
  EXPECT_FALSE(metric.dimtoh());
  EXPECT_EQ(metric.dimtolj(), 0);
  EXPECT_EQ(metric.dimzin(), 8);
  EXPECT_EQ(metric.dimtzin(), 8);
  // This is 1 / 25.4 rounded to 14 decimals, the inverse of the imperial factor. The comparison is
  // exact, so the default must be this rounded number and not a computed quotient.
  EXPECT_EQ(metric.dimaltf(), 0.03937007874016);
  const KaDimensionInfo imperial = reset(KaDb::kEnglish);
  EXPECT_EQ(imperial.dimdsep(), 46);
  EXPECT_TRUE(imperial.dimtih());
  EXPECT_EQ(imperial.dimtolj(), 1);
  EXPECT_EQ(imperial.dimasz(), 0.18);
  EXPECT_EQ(imperial.dimjogang(), 0.7853981633974483);
  EXPECT_EQ(imperial.dimlwd(), KaDb::kLnWtByBlock);
  EXPECT_TRUE(imperial.dimclrd() == KaCmColor(KaCmEntityColor::kByBlock));
  EXPECT_EQ(imperial.dimmzf(), 100.0);

  // The defaults can also be asked for one at a time, with no record at hand.
  EXPECT_TRUE(KaDimensionInfo::defValDimtih(KaDb::kEnglish));
  EXPECT_FALSE(KaDimensionInfo::defValDimtih(KaDb::kMetric));
  EXPECT_EQ(KaDimensionInfo::defValDimdsep(KaDb::kMetric), 44);
  EXPECT_EQ(KaDimensionInfo::defValDimjogang(KaDb::kMetric), KaDimensionInfo::defValDimjogang(KaDb::kEnglish));
  EXPECT_EQ(KaDimensionInfo::defValDimlfac(KaDb::kMetric), 1.0);
}

TEST(DimensionInfo, SettersStoreRawAndCopiesShareNothing)
{
  KaDimensionInfo info;
  // The record's setters check nothing, unlike the header's, which refuse -1.0. Finding bad values
  // is left to the audit.
  info.setDimasz(-1.0);
  info.setDimdec(99);
  EXPECT_EQ(info.dimasz(), -1.0);
  EXPECT_EQ(info.dimdec(), 99);
  info.setDimpost(L"<> mm");
  KaDimensionInfo copy;
  copy = info;
  EXPECT_TRUE(differences(copy, info).empty());
  copy.setDimpost(L"x");
  EXPECT_EQ(info.dimpost(), KaString(L"<> mm"));
  // A reset clears ids whatever they held.
  info.setDimblk(KaDbHardPointerId(reinterpret_cast<KaDbStub*>(64)));
  // The id just stored wraps a made-up address, so the reset has to overwrite it without following
  // it.
  info.setDefaultVar(KaDb::kMetric);
  EXPECT_TRUE(info.dimblk().isNull());
}

TEST(DimensionInfo, LegacyDimfitAndDimunit)
{
  struct Fit
  {
    int dimfit, atfit, tmove, back;
  };
  // One old number becomes two variables. 0 to 3 go straight to Dimatfit with Dimtmove 0, while 4
  // and 5 keep Dimatfit at 3 and are told apart by Dimtmove 1 and 2. Anything else, such as 6, 9
  // or -1, acts as 3 and reads back as 3.
  const Fit fits[] = {{0, 0, 0, 0}, {1, 1, 0, 1}, {2, 2, 0, 2}, {3, 3, 0, 3},
                      {4, 3, 1, 4}, {5, 3, 2, 5}, {6, 3, 0, 3}, {9, 3, 0, 3}, {-1, 3, 0, 3}};
  for (const Fit& f : fits)
  {
    KaDimensionInfo info;
    info.setDimfit(f.dimfit);
    EXPECT_EQ(info.dimatfit(), f.atfit) << f.dimfit;
    EXPECT_EQ(info.dimtmove(), f.tmove) << f.dimfit;
    EXPECT_EQ(info.dimfit(), f.back) << f.dimfit;
  }
  struct Unit
  {
    int dimunit, lunit, frac, back;
  };
  // 6 and 7 share the units of 4 and 5 and differ by a Dimfrac of 2, so 6 is stored as 4 with 2
  // and reads back as 6. Old 8 becomes unit 6. Out-of-range 0 and 9 become unit 2 with fraction 2
  // and read back as 2.
  const Unit units[] = {{1, 1, 0, 1}, {2, 2, 0, 2}, {3, 3, 0, 3}, {4, 4, 0, 4}, {5, 5, 0, 5},
                        {6, 4, 2, 6}, {7, 5, 2, 7}, {8, 6, 0, 8}, {0, 2, 2, 2}, {9, 2, 2, 2}};
  for (const Unit& u : units)
  {
    KaDimensionInfo info;
    info.setDimunit(u.dimunit);
    EXPECT_EQ(info.dimlunit(), u.lunit) << u.dimunit;
    EXPECT_EQ(info.dimfrac(), u.frac) << u.dimunit;
    EXPECT_EQ(info.dimunit(), u.back) << u.dimunit;
  }
  // The fraction does not matter for unit 6. An unknown unit, or unit 4 with fraction 3, gives 2.
  EXPECT_EQ(KaDmUtil::dimunit(6, 1), 8);
  EXPECT_EQ(KaDmUtil::dimunit(7, 0), 2);
  EXPECT_EQ(KaDmUtil::dimunit(4, 3), 2);
  EXPECT_EQ(KaDmUtil::dimfit(4, 0), 3);
  EXPECT_EQ(KaDmUtil::dimfit(0, 3), 3);
  // A Dimtmove of 2 decides the result whatever Dimatfit says here: 2 with 2 gives 5, not 2.
  EXPECT_EQ(KaDmUtil::dimfit(2, 2), 5);
}

TEST_F(DimensionInfoCore, DxfCodes)
{
  std::set<int> codes;
  // A negative index means that no variable has the code. The scan goes well past the codes in use
  // to catch strays.
  for (int code = -1; code < 1100; ++code)
    if (KaDimensionInfo::indexOfDxfCode(code) >= 0)
      codes.insert(code);
  EXPECT_EQ(codes.size(), 78u);
  EXPECT_EQ(KaDimensionInfo::indexOfDxfCode(179), 0);
  EXPECT_EQ(KaDimensionInfo::indexOfDxfCode(296), 77);

  KaDimensionInfo info;
  KaResBufPtr pAsz = info.getByDxfCode(41);
  ASSERT_FALSE(pAsz.isNull());
  // Values come out in extended-data types and not under their own code: reals as 1040, integers
  // and colour indices as 1070, references as 1005 handles.
  EXPECT_EQ(pAsz->restype(), 1040);
  EXPECT_EQ(pAsz->getDouble(), 0.18);
  KaResBufPtr pClrd = info.getByDxfCode(176);
  EXPECT_EQ(pClrd->restype(), 1070);
  EXPECT_EQ(pClrd->getInt16(), info.dimclrd().colorIndex());
  KaResBufPtr pTxsty = info.getByDxfCode(340);
  EXPECT_EQ(pTxsty->restype(), 1005);
  EXPECT_TRUE(pTxsty->getHandle().isNull());
  for (int code : {0, 5, 270, 287})
    EXPECT_TRUE(info.getByDxfCode(code).isNull()) << code;

  info.setByDxfCode(77, KaResBuf::newRb(1070, KaInt16(1)).get(), nullptr);
  EXPECT_EQ(info.dimtad(), 1);
  EXPECT_EQ(kaResultOf([&] { info.setByDxfCode(41, KaResBuf::newRb(1000, KaString(L"0.25")).get(), nullptr); }),
            eInvalidResBuf);
  // The refused string must leave the old value in place.
  EXPECT_EQ(info.dimasz(), 0.18);
  // 287 can be written but not read: getByDxfCode gave null for it above. The 4 is an old fit
  // number, which leaves Dimatfit at 3 as in the fit table.
  info.setByDxfCode(287, KaResBuf::newRb(1070, KaInt16(4)).get(), nullptr);
  EXPECT_EQ(info.dimatfit(), 3);
  EXPECT_EQ(kaResultOf([&] { info.setByDxfCode(287, nullptr, nullptr); }), eInvalidResBuf);
  // Starts from ByLayer so that the change to index 0 is visible. An index of 300 becomes 0; it is
  // not cut to 44 as Dimzin is below.
  info.setDimclrd(KaCmColor(KaCmEntityColor::kByLayer));
  info.setByDxfCode(176, KaResBuf::newRb(1070, KaInt16(300)).get(), nullptr);
  EXPECT_EQ(info.dimclrd().colorIndex(), 0);
  info.setByDxfCode(176, KaResBuf::newRb(1070, KaInt16(3)).get(), nullptr);
  EXPECT_EQ(info.dimclrd().colorIndex(), 3);
  info.setByDxfCode(78, KaResBuf::newRb(1070, KaInt16(300)).get(), nullptr);
  EXPECT_EQ(info.dimzin(), 44); // cut to 8 bits
  info.setByDxfCode(371, KaResBuf::newRb(1070, KaInt16(-1)).get(), nullptr);
  EXPECT_EQ(info.dimlwd(), KaDb::kLnWtByLayer);
  // Arrow blocks by name need a database to look them up in.
  EXPECT_EQ(kaResultOf([&] { info.setByDxfCode(6, KaResBuf::newRb(1000, KaString(L"Dot")).get(), nullptr); }),
            eNoDatabase);
}
