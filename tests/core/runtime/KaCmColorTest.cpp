/*
 * Checks colour and transparency values: how the method in the top byte of a 32-bit value and the
 * index or RGB in the low bytes are read, set and named, and how they survive storage. Colours are
 * written to in-memory DWG and DXF filers and read back, and the form depends on the filer's
 * version: a lone index for 2000, the full value and names for later ones. Bad indexes read from a
 * filer turn into by layer. The last fixture adds a database whose host collects the warnings
 * raised by such repairs.
 */
#include "../filing/KaFilingTestCore.h"
#include "KaCmColor.h"
#include "KaCmTransparency.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaResultOf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using EC = KaCmEntityColor;

KaCmColor indexColor(KaUInt16 index)
{
  KaCmColor c;
  c.setColorIndex(index);
  return c;
}

KaCmColor trueColor(KaUInt8 r, KaUInt8 g, KaUInt8 b, const wchar_t* name = L"", const wchar_t* book = L"")
{
  KaCmColor c;
  c.setRGB(r, g, b);
  c.setNames(name, book);
  return c;
}

KaCmColor methodColor(EC::ColorMethod method)
{
  return KaCmColor(method);
}

std::vector<std::string> writers(const KaMemoryDxfFilerBase& filer)
{
  std::vector<std::string> out;
  for (const auto& g : filer.groups)
    out.push_back(std::to_string(g.code) + ":" + g.writer);
  return out;
}

// Written as 64 bits so that a value such as 0xC3000004 stays positive instead of wrapping in a
// signed 32-bit integer.
void addGroup(KaMemoryDxfFilerBase& filer, int code, KaInt64 value)
{
  filer.wrInt64(code, value);
}

void addText(KaMemoryDxfFilerBase& filer, int code, const wchar_t* text)
{
  filer.wrString(code, text);
}
} // namespace

TEST(KaCmEntityColor, MethodTestsAcceptTheMethodOrItsIndex)
{
  const struct
  {
    // The top byte is the method and the low part the index, and either may answer: under C3,
    // 0x100 (256) counts as by layer, 0 as by block, 7 as foreground and 0x101 (257) as none. The
    // same 0x100 under C2 is part of an RGB value and matches none of them.
    KaUInt32 rgbm;
    bool byLayer, byBlock, foreground, none;
  } cases[] = {
      {0xC0000000, true, false, false, false},  {0xC3000100, true, false, false, false},
      {0xC1000000, false, true, false, false},  {0xC3000000, false, true, false, false},
      {0xC5000000, false, false, true, false},  {0xC3000007, false, false, true, false},
      {0xC8000000, false, false, false, true},  {0xC3000101, false, false, false, true},
      {0xC3000005, false, false, false, false}, {0xC2000100, false, false, false, false},
  };
  for (const auto& c : cases)
  {
    EC color;
    color.setColor(c.rgbm);
    EXPECT_EQ(color.isByLayer(), c.byLayer) << std::hex << c.rgbm;
    EXPECT_EQ(color.isByBlock(), c.byBlock) << std::hex << c.rgbm;
    EXPECT_EQ(color.isForeground(), c.foreground) << std::hex << c.rgbm;
    EXPECT_EQ(color.isNone(), c.none) << std::hex << c.rgbm;
  }
  EC black;
  // Unlike KaCmColor, which starts as by layer, this type starts as the RGB colour black.
  EXPECT_TRUE(black.isByColor());
  EXPECT_EQ(black.color(), 0xC2000000u);
}

TEST(KaCmEntityColor, IndexOfEachMethod)
{
  const struct
  {
    KaUInt32 rgbm;
    // For an index value the low 16 bits are read as signed, so FFFB gives -5. RGB values give a
    // table index instead: FF0000 is 1.
    KaInt16 index;
  } cases[] = {
      {0xC0000000, 256}, {0xC1000000, 0},  {0xC5000000, 7},  {0xC8000000, 257},
      {0xC3000005, 5},   {0xC300FFFB, -5}, {0xC4000009, 9},  {0xC2FF0000, 1},
      {0xC20000FF, 5},   {0xC2FFFFFF, 7},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EC::colorIndex(&c.rgbm), c.index) << std::hex << c.rgbm;

  // Setting an index that stands for a method gives that method.
  const struct
  {
    KaInt16 index;
    // An index of 7 stays an index and does not become the foreground method, and 300 (0x12C) is
    // stored as given, without a range check.
    KaUInt32 rgbm;
  } set[] = {{0, 0xC1000000}, {256, 0xC0000000}, {257, 0xC8000000}, {7, 0xC3000007}, {300, 0xC300012C}};
  for (const auto& s : set)
  {
    KaUInt32 rgbm = 0;
    EC::setColorIndex(&rgbm, s.index);
    EXPECT_EQ(rgbm, s.rgbm) << s.index;
    EXPECT_EQ(EC::colorIndex(&rgbm), s.index);
  }
}

TEST(KaCmEntityColor, IndexColourTable)
{
  const struct
  {
    int index;
    KaUInt8 r, g, b;
  } known[] = {{1, 255, 0, 0}, {2, 255, 255, 0}, {3, 0, 255, 0}, {4, 0, 255, 255},
               {5, 0, 0, 255}, {6, 255, 0, 255}, {7, 255, 255, 255}, {10, 255, 0, 0}, {255, 255, 255, 255}};
  for (const auto& k : known)
  {
    EXPECT_EQ(EC::mLUT[k.index][0], k.r) << k.index;
    EXPECT_EQ(EC::mLUT[k.index][1], k.g) << k.index;
    EXPECT_EQ(EC::mLUT[k.index][2], k.b) << k.index;
  }
  // Every table colour looks up to an index of the same colour.
  for (int i = 1; i < 256; ++i)
  {
    const KaUInt8 found = EC::lookUpACI(EC::mLUT[i][0], EC::mLUT[i][1], EC::mLUT[i][2]);
    EXPECT_EQ(EC::mLUT[found][0], EC::mLUT[i][0]);
    EXPECT_EQ(EC::mLUT[found][1], EC::mLUT[i][1]);
    EXPECT_EQ(EC::mLUT[found][2], EC::mLUT[i][2]);
    // Table colours repeat: entries 1 and 10 are both 255,0,0, so the search may return a lower
    // index than i but not a higher one.
    EXPECT_LE(found, i);
  }
  EXPECT_EQ(EC::lookUpACI(250, 5, 5), 1);
}

TEST(KaCmColor, DefaultIsByLayerAndUnnamed)
{
  KaCmColor c;
  EXPECT_TRUE(c.isByLayer());
  EXPECT_EQ(c.colorMethod(), EC::kByLayer);
  EXPECT_FALSE(c.hasColorName());
  EXPECT_FALSE(c.hasBookName());
  EXPECT_EQ(c.colorNameForDisplay(), KaString(L"BYLAYER"));
  EXPECT_EQ(c.colorIndex(), 256);
  EXPECT_FALSE(c.isByDgnIndex());
  EXPECT_EQ(KaCmColor(EC::kByLayer), c);
}

TEST(KaCmColor, DisplayNames)
{
  const struct
  {
    KaCmColor color;
    // An RGB colour shows its name without the book, or its three components when it has no name.
    const wchar_t* text;
  } cases[] = {
      {indexColor(3), L"green"},
      {indexColor(1), L"red"},
      {indexColor(7), L"white"},
      {indexColor(8), L"8"},
      {indexColor(0), L"BYBLOCK"},
      {indexColor(257), L"None"},
      {trueColor(10, 20, 30), L"10,20,30"},
      {trueColor(10, 20, 30, L"Sky", L"Book"), L"Sky"},
      {methodColor(EC::kForeground), L"white"},
      {methodColor(EC::kLayerOff), L""},
  };
  for (auto c : cases)
    EXPECT_EQ(c.color.colorNameForDisplay(), KaString(c.text)) << KaString(c.text).toUtf8();
  KaCmColor pen;
  pen.setColor(0xC4000009);
  EXPECT_EQ(pen.colorNameForDisplay(), KaString(L"9"));
}

TEST(KaCmColor, NamesKeepABookOnlyWithAColourName)
{
  const struct
  {
    const wchar_t *colorName, *bookName;
    bool result;
    const wchar_t *keptColor, *keptBook;
  } cases[] = {
      {L"", L"Book", false, L"", L""},
      {L"", L"", true, L"", L""},
      {L"Sky", L"", true, L"Sky", L""},
      {L"Sky", L"Book", true, L"Sky", L"Book"},
  };
  for (const auto& c : cases)
  {
    // Starting with names shows that a book without a colour name is refused with false and yet
    // clears the old names.
    KaCmColor color = trueColor(1, 2, 3, L"Old", L"OldBook");
    EXPECT_EQ(color.setNames(c.colorName, c.bookName), c.result);
    EXPECT_EQ(color.colorName(), KaString(c.keptColor));
    EXPECT_EQ(color.bookName(), KaString(c.keptBook));
  }
}

TEST(KaCmColor, DictionaryKeys)
{
  EXPECT_EQ(trueColor(1, 2, 3, L"Sky").getDictionaryKey(), KaString(L"UNNAMED$Sky"));
  EXPECT_EQ(trueColor(1, 2, 3, L"Sky", L"Book").getDictionaryKey(), KaString(L"Book$Sky"));
  EXPECT_TRUE(trueColor(1, 2, 3).getDictionaryKey().isEmpty());

  KaCmColor c;
  EXPECT_TRUE(c.setNamesFromDictionaryKey(L"UNNAMED$Sky"));
  EXPECT_EQ(c.colorName(), KaString(L"Sky"));
  EXPECT_TRUE(c.bookName().isEmpty());
  // The split is at the first dollar sign, so later ones belong to the colour name.
  EXPECT_TRUE(c.setNamesFromDictionaryKey(L"Book$A$B"));
  EXPECT_EQ(c.bookName(), KaString(L"Book"));
  EXPECT_EQ(c.colorName(), KaString(L"A$B"));
  // Without a dollar sign the key is refused and, unlike after a refused setNames, the old names
  // stay.
  EXPECT_FALSE(c.setNamesFromDictionaryKey(L"NoDollar"));
  EXPECT_EQ(c.colorName(), KaString(L"A$B"));
}

TEST(KaCmColor, ComponentsAndTheirSetters)
{
  KaCmColor c = indexColor(1);
  EXPECT_EQ(c.red(), 255);
  EXPECT_EQ(c.green(), 0);
  // A single component can be changed in an RGB colour, but an index colour refuses the setters
  // even though its components can be read from the table.
  EXPECT_EQ(kaResultOf([&] { c.setRed(1); }), eNotApplicable);
  EXPECT_EQ(kaResultOf([&] { c.setGreen(1); }), eNotApplicable);
  EXPECT_EQ(kaResultOf([&] { c.setBlue(1); }), eNotApplicable);
  EXPECT_EQ(KaCmColor().red(), 0);
  c.setRGB(1, 2, 3);
  c.setGreen(20);
  // Red, green and blue run from high to low: 1, 20 (0x14) and 3 under the method byte C2.
  EXPECT_EQ(c.color(), 0xC2011403u);
  EXPECT_EQ(c.blue(), 3);
}

TEST(KaCmColor, EqualityAndCopiesTakeValueAndNames)
{
  const KaCmColor named = trueColor(1, 2, 3, L"Sky", L"Book");
  const KaCmColorBase& base = named;
  KaCmColor copy(base);
  EXPECT_EQ(copy, named);
  EXPECT_TRUE(copy == base);
  KaCmColor other;
  other = base;
  EXPECT_EQ(other, named);
  EXPECT_NE(trueColor(1, 2, 3, L"sky", L"Book"), named);
  EXPECT_NE(trueColor(1, 2, 3), named);
  EXPECT_NE(indexColor(5), indexColor(6));
}

TEST(KaCmColor, DwgFormByVersion)
{
  const KaCmColor named = trueColor(0x12, 0x34, 0x56, L"Sky", L"Book");
  KaMemoryDwgFiler later;
  later.setVersion(KaDb::kDHL_2004);
  named.dwgOut(&later);
  EXPECT_EQ(later.log, (std::vector<std::string>{"wrInt16", "wrInt32", "wrUInt8", "wrString", "wrString"}));
  EXPECT_EQ(later.rdInt16(), 0);
  EXPECT_EQ(static_cast<KaUInt32>(later.rdInt32()), 0xC2123456u);
  // This byte tells which strings follow: 3 for both names here, and 0 for none in the bad-index
  // test.
  EXPECT_EQ(later.rdUInt8(), 3);
  EXPECT_EQ(later.rdString(), KaString(L"Sky"));
  EXPECT_EQ(later.rdString(), KaString(L"Book"));

  KaMemoryDwgFiler older;
  older.setVersion(KaDb::kDHL_2000);
  // Version 2000 stores an index alone, so the RGB value and the names are given up for the
  // colour's table index.
  named.dwgOut(&older);
  EXPECT_EQ(older.log, std::vector<std::string>{"wrInt16"});
  EXPECT_EQ(older.rdInt16(), static_cast<KaInt16>(named.colorIndex()));
}

TEST(KaCmColor, DwgRoundTrips)
{
  const KaCmColor colors[] = {KaCmColor(), indexColor(0), indexColor(5), indexColor(257),
                              trueColor(1, 2, 3), trueColor(1, 2, 3, L"Sky"), trueColor(9, 8, 7, L"A", L"B"),
                              methodColor(EC::kForeground)};
  for (KaDb::DwgVersion version : {KaDb::kDHL_2004, KaDb::kDHL_2018})
  {
    for (const KaCmColor& c : colors)
    {
      KaMemoryDwgFiler filer;
      filer.setVersion(version);
      filer.setFilerType(KaDb::kFileFiler);
      c.dwgOut(&filer);
      // Read into a colour that held other names: only what was written comes back.
      KaCmColor back = trueColor(200, 200, 200, L"Stale", L"StaleBook");
      back.dwgIn(&filer);
      EXPECT_EQ(back, c) << std::hex << c.color();
      // The reader must consume exactly what was written, or whatever follows would be read from
      // the wrong position.
      EXPECT_EQ(filer.tell(), filer.bytes().size());
    }
  }
  // Version 2000: the index comes back for a file filer and for copies alike.
  for (KaDb::FilerType type : {KaDb::kFileFiler, KaDb::kCopyFiler})
  {
    KaMemoryDwgFiler filer;
    filer.setVersion(KaDb::kDHL_2000);
    filer.setFilerType(type);
    indexColor(5).dwgOut(&filer);
    KaCmColor back;
    back.dwgIn(&filer);
    EXPECT_EQ(back, indexColor(5));
    EXPECT_EQ(filer.tell(), 2u);
  }
}

TEST(KaCmColor, BadIndexesFromAFileBecomeByLayer)
{
  for (KaInt16 bad : {KaInt16(-1), KaInt16(258), KaInt16(300), KaInt16(-32768)})
  {
    KaMemoryDwgFiler older;
    older.setVersion(KaDb::kDHL_2000);
    older.setFilerType(KaDb::kFileFiler);
    older.wrInt16(bad);
    // Starts as index 5, since a default colour is already by layer and would hide a read that did
    // nothing.
    KaCmColor c = indexColor(5);
    c.dwgIn(&older);
    EXPECT_TRUE(c.isByLayer()) << bad;

    KaMemoryDwgFiler later;
    later.setVersion(KaDb::kDHL_2004);
    later.setFilerType(KaDb::kFileFiler);
    later.wrInt16(0);
    // The cast to 16 bits keeps a negative index out of the method byte: -1 becomes 0xC300FFFF and
    // not 0xFFFFFFFF.
    later.wrInt32(static_cast<KaInt32>(0xC3000000u | static_cast<KaUInt16>(bad)));
    later.wrUInt8(0);
    c = indexColor(5);
    c.dwgIn(&later);
    EXPECT_TRUE(c.isByLayer()) << bad;
  }
  for (KaInt16 good : {KaInt16(0), KaInt16(1), KaInt16(255), KaInt16(256), KaInt16(257)})
  {
    KaInt16 index = good;
    fixColorIndex(index, nullptr, nullptr);
    EXPECT_EQ(index, good);
  }
}

TEST(KaCmColor, DxfFormByVersion)
{
  const KaCmColor named = trueColor(0x12, 0x34, 0x56, L"Sky");
  KaMemoryDxfFiler older;
  older.setVersion(KaDb::kDHL_2000);
  named.dxfOut(&older);
  EXPECT_EQ(writers(older), std::vector<std::string>{"62:wrInt16"});

  KaMemoryDxfFiler later;
  named.dxfOut(&later, 100);
  // The offset of 100 is added to each group code: 62, 420 and 430 become 162, 520 and 530. The
  // 420 value holds RGB without the method byte, and the 430 text is the dictionary key.
  EXPECT_EQ(writers(later), (std::vector<std::string>{"162:wrInt16", "520:wrInt32", "530:wrString"}));
  EXPECT_EQ(later.groups[1].integer, 0x123456);
  EXPECT_EQ(later.groups[2].text, KaString(L"UNNAMED$Sky"));

  KaMemoryDxfFiler index;
  indexColor(5).dxfOut(&index);
  EXPECT_EQ(writers(index), std::vector<std::string>{"62:wrInt16"});
  EXPECT_EQ(index.groups[0].integer, 5);
}

TEST(KaCmColor, DxfIn)
{
  {
    KaMemoryDxfFiler filer;
    addGroup(filer, 62, 5);
    addGroup(filer, 420, 0x123456);
    KaCmColor c = trueColor(1, 1, 1, L"Old");
    // The 420 value overrides the index read from 62, and the old name goes because no 430 group
    // is present.
    c.dxfIn(&filer);
    EXPECT_TRUE(c.isByColor());
    EXPECT_EQ(c.red(), 0x12);
    EXPECT_EQ(c.green(), 0x34);
    EXPECT_EQ(c.blue(), 0x56);
    EXPECT_FALSE(c.hasColorName());
  }
  {
    // Without the force flag the value is stored as it comes.
    KaMemoryDxfFiler filer;
    addGroup(filer, 420, 0xC3000004);
    addText(filer, 430, L"Book$Sky");
    addGroup(filer, 8, 0);
    KaCmColor c;
    // 0xC3000004 keeps its own method byte here, whereas 0x123456 above was given the RGB method.
    c.dxfIn(&filer, 0, false);
    EXPECT_EQ(c.color(), 0xC3000004u);
    EXPECT_EQ(c.getDictionaryKey(), KaString(L"Book$Sky"));
    EXPECT_EQ(filer.nextItem(), 8); // the next group is left for the caller
  }
  {
    KaMemoryDxfFiler filer;
    addGroup(filer, 62, 300);
    addGroup(filer, 10, 0);
    KaCmColor c = indexColor(5);
    c.dxfIn(&filer);
    EXPECT_TRUE(c.isByLayer());
    // Group 10 is not part of the colour, so only one group is consumed.
    EXPECT_EQ(filer.position(), 1u);
  }
  {
    KaMemoryDxfFiler filer;
    addGroup(filer, 8, 0);
    KaCmColor c = indexColor(5);
    c.dxfIn(&filer);
    EXPECT_EQ(c, indexColor(5));
    EXPECT_EQ(filer.position(), 0u);
  }
}

TEST(KaCmColor, SecondDxfForm)
{
  const KaCmColor colors[] = {KaCmColor(), indexColor(0), indexColor(5), indexColor(257),
                              trueColor(1, 2, 3), trueColor(1, 2, 3, L"Sky", L"Book")};
  for (int offset : {0, 100})
  {
    for (const KaCmColor& c : colors)
    {
      KaMemoryDxfFiler filer;
      c.dxfOutXRec(&filer, offset);
      // Holds a stale value and name, so anything the reader fails to replace or clear breaks the
      // comparison.
      KaCmColor back = trueColor(7, 7, 7, L"Stale");
      EXPECT_TRUE(back.dxfInXRec(&filer, offset));
      EXPECT_EQ(back, c) << offset << " " << std::hex << c.color();
    }
  }
  {
    KaMemoryDxfFiler filer;
    addGroup(filer, 62, 257);
    addGroup(filer, 420, static_cast<KaInt32>(0xFF000000u));
    addGroup(filer, 291, 0);
    KaCmColor c;
    EXPECT_TRUE(c.dxfInXRec(&filer));
    EXPECT_EQ(c.colorMethod(), EC::kNone);
  }
  {
    // The boolean form of the value is 0 or 1.
    KaMemoryDxfFiler filer;
    addGroup(filer, 62, 5);
    // Group 290 takes the place of 420 and carries just 0 or 1; the 1 becomes the RGB value
    // 0xC2000001 and outweighs index 5.
    addGroup(filer, 290, 1);
    addGroup(filer, 291, 0);
    KaCmColor c;
    EXPECT_TRUE(c.dxfInXRec(&filer));
    EXPECT_EQ(c.color(), 0xC2000001u);
  }
  {
    KaMemoryDxfFiler filer;
    addGroup(filer, 420, 5);
    addGroup(filer, 62, 5);
    KaCmColor c = indexColor(3);
    // The index group must come first; with the order reversed the read fails and leaves the
    // colour as it was.
    EXPECT_FALSE(c.dxfInXRec(&filer));
    EXPECT_EQ(c, indexColor(3));
  }
}

TEST(KaCmTransparency, MethodsAndAlpha)
{
  const struct
  {
    // The fraction is limited to the range 0 to 1, multiplied by 255 and truncated, so 0.5 gives
    // 127.5 and then 127. NaN fails every ordered comparison, so the limiting has to allow for it;
    // it ends as 0.
    double fraction;
    KaUInt8 alpha;
  } percents[] = {{0.5, 127}, {1.5, 255}, {-1.0, 0}, {1.0, 255}, {0.0, 0}, {std::nan(""), 0}};
  for (const auto& p : percents)
  {
    KaCmTransparency t;
    t.setAlphaPercent(p.fraction);
    EXPECT_TRUE(t.isByAlpha());
    EXPECT_EQ(t.alpha(), p.alpha) << p.fraction;
  }
  KaCmTransparency byLayer;
  EXPECT_TRUE(byLayer.isByLayer());
  EXPECT_EQ(byLayer.serializeOut(), 0u);
  KaCmTransparency byBlock(KaCmTransparency::kByBlock);
  // By block reports full alpha, 255, but stores only its method, 1 in the top byte.
  EXPECT_EQ(byBlock.alpha(), 255);
  EXPECT_EQ(byBlock.serializeOut(), 0x01000000u);
  KaCmTransparency invalid(KaCmTransparency::kErrorValue);
  EXPECT_TRUE(invalid.isInvalid());
  KaCmTransparency half(KaUInt8(128));
  // Method 2 in the top byte marks an explicit alpha, with 128 (0x80) in the lowest byte.
  EXPECT_EQ(half.serializeOut(), 0x02000080u);
  EXPECT_DOUBLE_EQ(half.alphaPercent(), 128 / 255.0);
  EXPECT_NE(half, byLayer);

  KaMemoryDwgFiler filer;
  half.dwgOut(&filer);
  EXPECT_EQ(filer.log, std::vector<std::string>{"wrInt32"});
  KaCmTransparency back;
  back.dwgIn(&filer);
  EXPECT_EQ(back, half);
}

// KaFilingTestCore supplies the database m_pDb and the host m_host, whose warnings list the test
// inspects.
class KaCmColorRepair : public KaFilingTestCore
{
};

TEST_F(KaCmColorRepair, ReportedToTheHostOfTheFilersDatabase)
{
  KaMemoryDwgFiler filer;
  filer.setVersion(KaDb::kDHL_2000);
  filer.setFilerType(KaDb::kFileFiler);
  // The warning reaches the host through the filer's database; the earlier bad-index test sets
  // none.
  filer.setDatabase(m_pDb);
  filer.wrInt16(300);
  KaCmColor c;
  c.dwgIn(&filer);
  EXPECT_TRUE(c.isByLayer());
  ASSERT_EQ(m_host.warnings.size(), 1u);
  EXPECT_EQ(m_host.warnings[0], KaString(L"Color index 300"));

  KaMemoryDxfFiler dxf;
  dxf.setDatabase(m_pDb);
  dxf.wrInt16(62, -4);
  c.dxfIn(&dxf);
  // Warnings add up, so the DXF repair of -4 is the second entry. The text quotes the index as
  // read and not the repaired one.
  ASSERT_EQ(m_host.warnings.size(), 2u);
  EXPECT_EQ(m_host.warnings[1], KaString(L"Color index -4"));
}
