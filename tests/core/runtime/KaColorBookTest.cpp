/*
 * Checks color lookup by book and color name in two ways: in a map of books passed by the caller,
 * and through a service object found in the service dictionary. The fixture builds a map with one
 * book of two pages, which the first test passes by address. The second test uses no map and
 * registers its own cache for the lookup to find. Both tests check the result code together with
 * the state the color is left in.
 */
#include "KaCmColor.h"
#include "KaCoreFixture.h"
#include "KaRxBooksMapServices.h"
#include "KaRxDictionary.h"
#include "KaRxInit.h"
#include "KaRxObjectImpl.h"

namespace
{
class ColorBook : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    auto* pBook = new KaColorBook::KaColorBookRGB8;
    KaColorBook::KaColorPageRGB8 first, second;
    first.colors.append({0xC2112233, KaString(L"Sea")});
    // Matches the first page's entry apart from case, so a search for "SEA" has two candidates and
    // the expected 0xC2112233 proves that page order decides.
    second.colors.append({0xC2445566, KaString(L"sea")});
    second.colors.append({0xC2778899, KaString(L"Sand")});
    pBook->pages.append(first);
    pBook->pages.append(second);
    m_books[KaString(L"Coast$Line")] = KaSharedPtr<KaColorBook::KaColorBookRGB8>(pBook);
  }
  KaColorBook::BooksMap m_books;
};

class OneColourCache : public KaRxBooksMapServices
{
public:
  KaResult getColor(KaUInt32& rgbm, const KaString&, const KaString& colorName) override
  {
    if (colorName != KaString(L"Known"))
      return eKeyNotFound;
    rgbm = 0xC2010203;
    return eOk;
  }
};

TEST_F(ColorBook, LookupInTheBooksGiven)
{
  struct Case
  {
    const wchar_t* book;
    const wchar_t* color;
    KaResult result;
    KaUInt32 rgbm;
  } cases[] = {{L"coast$line", L"SEA", eOk, 0xC2112233}, // earlier page wins, names without case
               {L"Coast$Line", L"Sand", eOk, 0xC2778899},
               {L"Other", L"Sea", eKeyNotFound, 0},
               {L"Coast$Line", L"Sky", eBadColor, 0},
               {L"", L"Sea", eInvalidInput, 0}};
  for (const Case& c : cases)
  {
    KaCmColor color;
    EXPECT_EQ(KaCmColor::kacmGetColorFromColorBookName(color, &m_books, c.book, c.color), c.result) << c.book;
    // A failed lookup has to leave the color ByLayer, whichever error it returned.
    if (c.result == eOk)
      EXPECT_EQ(color.color(), c.rgbm);
    else
      EXPECT_TRUE(color.isByLayer());
  }
  KaCmColor color;
  EXPECT_EQ(KaCmColor::kacmGetColorFromColorBookName(color, nullptr, L"Coast$Line", L"Sea"), eInvalidInput);
  ASSERT_EQ(KaCmColor::kacmGetColorFromColorBookName(color, &m_books, L"Coast$Line", L"Sea"), eOk);
  // The names read back as if joined to "Coast$Line$Sea" and then cut, so a book name holding a $
  // does not come back whole.
  EXPECT_EQ(color.bookName(), KaString(L"Coast")) << "split at the first $";
  EXPECT_EQ(color.colorName(), KaString(L"Line$Sea"));
}

TEST_F(ColorBook, LookupThroughTheCache)
{
  KaCmColor color;
  // With neither a map nor a registered cache the error is eXvmApplicationError, distinct from a
  // name that is not found.
  EXPECT_EQ(KaCmColor::kacmGetColorFromColorBookName(color, L"Book", L"Known"), eXvmApplicationError);
  // Attaching takes over the reference that comes with the new object instead of adding a second
  // one.
  KaSmartPtr<OneColourCache> pCache(new KaRxObjectImpl<OneColourCache>(), kKaRxObjAttach);
  karxServiceDictionary()->putAt(L"KARX_COLOR_BOOKS_CACHE", pCache.get());
  EXPECT_EQ(KaCmColor::kacmGetColorFromColorBookName(color, L"Book", L"Unknown"), eKeyNotFound);
  EXPECT_TRUE(color.isByLayer());
  EXPECT_EQ(KaCmColor::kacmGetColorFromColorBookName(color, L"Book", L"Known"), eOk);
  EXPECT_EQ(color.color(), 0xC2010203u);
  EXPECT_EQ(color.colorName(), KaString(L"Known"));
  karxServiceDictionary()->remove(L"KARX_COLOR_BOOKS_CACHE");
}
} // namespace
