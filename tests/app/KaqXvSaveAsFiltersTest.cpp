/*
 * Pins the list of output formats that the converter offers: its texts, their order, and the
 * version and save type that each text stands for. The position in the list matters too, because
 * the window's tests select entries by index.
 */
#include "KaqXvSaveAsFilters.h"

#include <gtest/gtest.h>

TEST(OutputChoices, ThirtyChoicesInOrderWithVersionAndSaveType)
{
  // Nine DWG, eleven ASCII DXF and ten binary DXF entries make thirty. R10 and R9 exist as ASCII
  // DXF, R10 also as binary DXF, and neither as DWG. Index 9 is "2018 ASCII DXF" and index 17 "R12
  // ASCII DXF".
  const struct
  {
    const char* text;
    KaDb::DwgVersion version;
    KaDb::SaveType type;
  } expected[] = {
      {"2018 DWG", KaDb::kDHL_2018, KaDb::kDwg},         {"2013 DWG", KaDb::kDHL_2013, KaDb::kDwg},
      {"2010 DWG", KaDb::kDHL_2010, KaDb::kDwg},         {"2007 DWG", KaDb::kDHL_2007, KaDb::kDwg},
      {"2004 DWG", KaDb::kDHL_2004, KaDb::kDwg},         {"2000 DWG", KaDb::kDHL_2000, KaDb::kDwg},
      {"R14 DWG", KaDb::kDHL_R14, KaDb::kDwg},           {"R13 DWG", KaDb::kDHL_R13, KaDb::kDwg},
      {"R12 DWG", KaDb::kDHL_R12, KaDb::kDwg},           {"2018 ASCII DXF", KaDb::kDHL_2018, KaDb::kDxf},
      {"2013 ASCII DXF", KaDb::kDHL_2013, KaDb::kDxf},   {"2010 ASCII DXF", KaDb::kDHL_2010, KaDb::kDxf},
      {"2007 ASCII DXF", KaDb::kDHL_2007, KaDb::kDxf},   {"2004 ASCII DXF", KaDb::kDHL_2004, KaDb::kDxf},
      {"2000 ASCII DXF", KaDb::kDHL_2000, KaDb::kDxf},   {"R14 ASCII DXF", KaDb::kDHL_R14, KaDb::kDxf},
      {"R13 ASCII DXF", KaDb::kDHL_R13, KaDb::kDxf},     {"R12 ASCII DXF", KaDb::kDHL_R12, KaDb::kDxf},
      {"R10 ASCII DXF", KaDb::kDHL_R10, KaDb::kDxf},     {"R9 ASCII DXF", KaDb::kDHL_R9, KaDb::kDxf},
      {"2018 Binary DXF", KaDb::kDHL_2018, KaDb::kDxb},  {"2013 Binary DXF", KaDb::kDHL_2013, KaDb::kDxb},
      {"2010 Binary DXF", KaDb::kDHL_2010, KaDb::kDxb},  {"2007 Binary DXF", KaDb::kDHL_2007, KaDb::kDxb},
      {"2004 Binary DXF", KaDb::kDHL_2004, KaDb::kDxb},  {"2000 Binary DXF", KaDb::kDHL_2000, KaDb::kDxb},
      {"R14 Binary DXF", KaDb::kDHL_R14, KaDb::kDxb},    {"R13 Binary DXF", KaDb::kDHL_R13, KaDb::kDxb},
      {"R12 Binary DXF", KaDb::kDHL_R12, KaDb::kDxb},    {"R10 Binary DXF", KaDb::kDHL_R10, KaDb::kDxb},
  };
  const KaqXvSaveAsFilters& choices = KaqXvSaveAsFilters::instance();
  // Stops the test here on a wrong size, since the loop below indexes thirty texts.
  ASSERT_EQ(choices.texts().size(), 30u);
  for (int i = 0; i < 30; ++i)
  {
    const std::string text = expected[i].text;
    EXPECT_EQ(choices.texts()[i], text) << i;
    EXPECT_EQ(choices.version(text), expected[i].version) << i;
    EXPECT_EQ(KaqXvSaveAsFilters::saveTypeOf(text), expected[i].type) << i;
  }
  EXPECT_EQ(choices.versions().size(), 30u);
  // Three combinations that are not offered, and one that differs from an offered text just in
  // case: the lookup is exact and answers with the unknown version instead of throwing.
  for (const char* missing : {"R9 DWG", "R10 DWG", "R9 Binary DXF", "2018 ascii dxf"})
    EXPECT_EQ(choices.version(missing), KaDb::kDHL_Unknown) << missing;
}
