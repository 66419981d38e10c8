/*
 * Checks how a record answers questions about its text, in two different ways. The product
 * information queries search the raw text for a key and a quoted value, so they work on text that
 * is not valid XML. The property queries parse the text as XML and pick a value by the id of its
 * prop element. In both, a query that finds nothing returns false and leaves the caller's string
 * as it was. The last tests cover what the parser must not load or expand, and characters outside
 * the basic plane.
 */
#include "KaDbAppInfoRecordImpl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace
{
using ProductQuery = bool (KaDbAppInfoRecord::*)(KaString&) const;
using PropertyQuery = bool (KaDbAppInfoRecord::*)(KaString&);

// Wraps a text in a record with a default GUID, as these tests look at the text alone.
KaDbAppInfoRecordImpl record(const std::wstring& text)
{
  return KaDbAppInfoRecordImpl(KaGUID(), KaString(text));
}

// Holds one prop element for each property queried below. The value sits in a string element
// except for ids 10 and 12, which use datetime. Id 6 is a CDATA section, so its ampersand needs no
// escape, and id 2 has characters beyond ASCII.
const wchar_t* const kProperties =
    L"<?xml version=\"1.0\"?>\n"
    L"<prop_set name=\"summary\">"
    L"<prop id=\"2\"><string>Title \u00c4 \u20ac</string></prop>"
    L"<prop id=\"3\"><string>Subject</string></prop>"
    L"<prop id=\"4\"><string>Author</string></prop>"
    L"<prop id=\"5\"><string>Keywords</string></prop>"
    L"<prop id=\"6\"><string><![CDATA[Comments & more]]></string></prop>"
    L"<prop id=\"8\"><string>Saver</string></prop>"
    L"<prop id=\"9\"><string>17</string></prop>"
    L"<prop id=\"10\"><datetime>2026-12-14T10:00:00</datetime></prop>"
    L"<prop id=\"12\"><datetime>2020-01-02T03:04:05</datetime></prop>"
    L"<prop id=\"257\"><string>http://base/</string></prop>"
    L"<prop id=\"258\"><string>Product</string></prop>"
    L"<prop id=\"259\"><string>1.2.3</string></prop>"
    L"</prop_set>";
} // namespace

TEST(KaDbAppInfoRecordImpl, RecordTypeBySubstring)
{
  // The match is a case-sensitive substring search, and ProductInformation wins over prop_set: the
  // third text contains both and gives 1. Text with neither, the empty one included, gives 0.
  const struct
  {
    const wchar_t* text;
    int type;
  } cases[] = {
      {L"<ProductInformation name=\"x\"/>", 1},
      {L"<prop_set/>", 2},
      {L"<prop_set><ProductInformation/></prop_set>", 1},
      {L"<productinformation/>", 0},
      {L"", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(record(c.text).recordType(), c.type) << KaString(c.text).toUtf8();
}

TEST(KaDbAppInfoRecordImpl, ProductInformationSearch)
{
  // The key matches anywhere, even inside a longer word: "filename" comes first and answers for
  // "name". After the key an equals sign is needed, then the value runs from the next double quote
  // to the one after it. So 'x' in single quotes is passed over and "q" is taken, and a value
  // without a closing quote runs to the end of the text. Trailing backslashes are dropped from the
  // value.
  const struct
  {
    const wchar_t* text;
    ProductQuery query;
    bool found;
    const wchar_t* value;
  } cases[] = {
      {L"<P name=\"Prod\" build_version=\"1.2\"/>", &KaDbAppInfoRecord::getProductInformation_name, true, L"Prod"},
      {L"<P name=\"Prod\" build_version=\"1.2\"/>", &KaDbAppInfoRecord::getProductInformation_build_version, true,
       L"1.2"},
      {L"<P git_commit_id=\"abc\\\\\"/>", &KaDbAppInfoRecord::getProductInformation_git_commit_id, true, L"abc"},
      {L"<P registry_localeID=\"1033", &KaDbAppInfoRecord::getProductInformation_registry_localeID, true, L"1033"},
      {L"<P filename=\"first\" name=\"second\"/>", &KaDbAppInfoRecord::getProductInformation_name, true, L"first"},
      {L"<P install_id_string = 'x' y=\"q\"/>", &KaDbAppInfoRecord::getProductInformation_install_id_string, true,
       L"q"},
      {L"<P other=\"1\"/>", &KaDbAppInfoRecord::getProductInformation_registry_version, false, L"kept"},
      {L"<P name \"x\"/>", &KaDbAppInfoRecord::getProductInformation_name, false, L"kept"},
      {L"<P name=x/>", &KaDbAppInfoRecord::getProductInformation_name, false, L"kept"},
  };
  for (const auto& c : cases)
  {
    KaDbAppInfoRecordImpl r = record(c.text);
    // Filled beforehand to show that a query returning false does not touch it.
    KaString value(L"kept");
    EXPECT_EQ((r.*c.query)(value), c.found) << KaString(c.text).toUtf8();
    EXPECT_EQ(value, c.value) << KaString(c.text).toUtf8();
  }
}

TEST(KaDbAppInfoRecordImpl, PropertiesThroughXPath)
{
  const struct
  {
    PropertyQuery query;
    const wchar_t* value;
  } cases[] = {
      {&KaDbAppInfoRecord::getProperty_Title, L"Title \u00c4 \u20ac"},
      {&KaDbAppInfoRecord::getProperty_Subject, L"Subject"},
      {&KaDbAppInfoRecord::getProperty_Author, L"Author"},
      {&KaDbAppInfoRecord::getProperty_Keywords, L"Keywords"},
      {&KaDbAppInfoRecord::getProperty_Comments, L"Comments & more"},
      {&KaDbAppInfoRecord::getProperty_LastSavedBy, L"Saver"},
      {&KaDbAppInfoRecord::getProperty_RevisionNumber, L"17"},
      {&KaDbAppInfoRecord::getProperty_TduUpdate, L"2026-12-14T10:00:00"},
      {&KaDbAppInfoRecord::getProperty_TduCreate, L"2020-01-02T03:04:05"},
      {&KaDbAppInfoRecord::getProperty_HyperlinkBase, L"http://base/"},
      {&KaDbAppInfoRecord::getProperty_ProductName, L"Product"},
      {&KaDbAppInfoRecord::getProperty_ProductBuildVersion, L"1.2.3"},
  };
  // One record serves the twelve queries in turn, so an earlier query must not disturb a later
  // one.
  KaDbAppInfoRecordImpl r = record(kProperties);
  for (const auto& c : cases)
  {
    KaString value;
    EXPECT_TRUE((r.*c.query)(value)) << KaString(c.value).toUtf8();
    EXPECT_EQ(value, c.value);
  }
}

TEST(KaDbAppInfoRecordImpl, AbsentPropertiesAnswerFalseAndLeaveTheValue)
{
  // Being absent covers an empty string element, another id, the wrong element type for the id,
  // XML that is not well formed, plain text and empty text. Title is read from a string element,
  // so the datetime under id 2 does not count.
  const wchar_t* const texts[] = {
      L"<prop_set><prop id=\"2\"><string/></prop></prop_set>",
      L"<prop_set><prop id=\"3\"><string>other</string></prop></prop_set>",
      L"<prop_set><prop id=\"2\"><datetime>wrong element</datetime></prop></prop_set>",
      L"<prop_set><prop id=\"2\"><string>unclosed</prop_set>",
      L"not xml at all",
      L"",
  };
  for (const wchar_t* text : texts)
  {
    KaDbAppInfoRecordImpl r = record(text);
    KaString value(L"kept");
    EXPECT_FALSE(r.getProperty_Title(value)) << KaString(text).toUtf8();
    // A failed parse is tried again, with the same answer.
    EXPECT_FALSE(r.getProperty_Title(value)) << KaString(text).toUtf8();
    EXPECT_EQ(value, L"kept");
  }
}

// Text from a file must reach neither the file system nor the network, and no entity is expanded.
TEST(KaDbAppInfoRecordImpl, EntitiesAndOutsideDocumentsAreNotLoaded)
{
  const std::string secretPath = ::testing::TempDir() + "ka_appinfo_secret.txt";
  const std::string dtdPath = ::testing::TempDir() + "ka_appinfo_leak.dtd";
  // Both streams are temporaries that close at the end of their statement, so the contents are on
  // disk before a record is parsed. If the parser did load a file, its text would show up as the
  // title.
  std::ofstream(secretPath) << "SECRET";
  std::ofstream(dtdPath) << "<!ENTITY leak \"LEAK\">";
  const std::wstring secret = KaString(secretPath.c_str()).str();
  const std::wstring dtd = KaString(dtdPath.c_str()).str();
  // The texts try an entity from a file, a DTD from a file, an entity defined inline, nested
  // entities and a DTD over HTTP. In the nested one, a is 10 letters, b is ten times a and c ten
  // times b, so expanding it would give 1000 letters.
  const std::wstring texts[] = {
      L"<!DOCTYPE prop_set [<!ENTITY x SYSTEM \"file://" + secret +
          L"\">]><prop_set><prop id=\"2\"><string>&x;</string></prop></prop_set>",
      L"<!DOCTYPE prop_set SYSTEM \"file://" + dtd +
          L"\"><prop_set><prop id=\"2\"><string>&leak;</string></prop></prop_set>",
      L"<!DOCTYPE prop_set [<!ENTITY t \"inner\">]><prop_set><prop id=\"2\"><string>&t;</string></prop></prop_set>",
      L"<!DOCTYPE prop_set [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
      L"<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><prop_set><prop id=\"2\"><string>&c;</string></prop>"
      L"</prop_set>",
      L"<!DOCTYPE prop_set SYSTEM \"http://127.0.0.1:9/none.dtd\"><prop_set><prop id=\"2\"><string>&n;</string>"
      L"</prop></prop_set>",
  };
  for (const std::wstring& text : texts)
  {
    KaDbAppInfoRecordImpl r = record(text);
    KaString value(L"kept");
    // Even the short inline entity "t" gives false: a value that consists of an entity reference
    // counts as not found.
    EXPECT_FALSE(r.getProperty_Title(value)) << KaString(text).toUtf8();
    EXPECT_EQ(value, L"kept");
  }
  // An outside DTD is not fetched, but the document itself still answers.
  KaDbAppInfoRecordImpl r = record(L"<!DOCTYPE prop_set SYSTEM \"http://127.0.0.1:9/none.dtd\"><prop_set>"
                                   L"<prop id=\"4\"><string>Author</string></prop></prop_set>");
  KaString author;
  // Naming a DTD does not by itself make the parse fail; this document has no entity reference, so
  // the author is found.
  EXPECT_TRUE(r.getProperty_Author(author));
  EXPECT_EQ(author, L"Author");
  // The checks above are EXPECT, which lets the test go on, so the files are removed after a
  // failed check too.
  std::remove(secretPath.c_str());
  std::remove(dtdPath.c_str());
}

TEST(KaDbAppInfoRecordImpl, SurrogatePairsReachTheParserAsOneCharacter)
{
  std::wstring text = L"<prop_set><prop id=\"2\"><string>a";
  // The pair stands for 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. The title is therefore "a" plus
  // one character, which gives length 2, and holding it in one element needs a wchar_t wider than
  // 16 bits.
  text += wchar_t(0xD83D);
  text += wchar_t(0xDE00);
  text += L"</string></prop></prop_set>";
  KaDbAppInfoRecordImpl r = record(text);
  KaString value;
  ASSERT_TRUE(r.getProperty_Title(value));
  ASSERT_EQ(value.getLength(), 2);
  EXPECT_EQ(static_cast<unsigned>(value[1]), 0x1F600u);
}
