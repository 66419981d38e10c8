#ifndef KA_COLOR_BOOK_H
#define KA_COLOR_BOOK_H

#include "KaArray.h"
#include "KaSharedPtr.h"
#include "KaString.h"

#include <map>

// A colour book as the colour lookups read it: pages of named true colours.
namespace KaColorBook
{
struct ColorRGB8
{
  KaUInt32 rgbm = 0; // the packed colour value
  KaString name;
};

struct KaColorPageRGB8
{
  KaArray<ColorRGB8> colors;
};

struct KaColorBookRGB8
{
  KaArray<KaColorPageRGB8> pages;
};

// Books by name; names compare without regard to case.
using BooksMap = std::map<KaString, KaSharedPtr<KaColorBookRGB8>, KaString::lessnocase>;

// The first colour of the name in page order, compared without regard to case; false when none.
KA_EXPORT bool findColor(KaUInt32& rgbm, const KaArray<KaColorPageRGB8>& pages, const KaString& colorName);
} // namespace KaColorBook

#endif
