/*
 * Implements a colour as one packed 32-bit value, with the method in the top byte and red, green
 * and blue below it, plus an optional colour name and book name. It is stored in two binary forms,
 * chosen by drawing version, and in two DXF layouts, one with optional groups and one with a fixed
 * sequence; each reader has to follow the order of its writer. In DXF the two names travel as one
 * key, joined by getDictionaryKey and split by setNamesFromDictionaryKey. An index out of range is
 * replaced and reported by fixColorIndex. Book lookups find a value by name and end in
 * setBookColor.
 */
#include "KaCmColor.h"
#include "KaDbObjectBeingRead.h"
#include "KaDbAuditInfo.h"
#include "KaDbBaseHostAppServices.h"
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaDbValueServices.h"
#include "KaRxBooksMapServices.h"
#include "KaRxDictionary.h"
#include "KaRxInit.h"

namespace
{
// Stands for the missing book in a key and is taken out again when the key is split, so a book
// really called this reads back as no book.
const wchar_t* const kUnnamedBook = L"UNNAMED";

// Index colours 1 to 7 are shown by name.
const wchar_t* const kIndexNames[] = {L"red", L"yellow", L"green", L"cyan", L"blue", L"magenta", L"white"};

// "Color index %d": what a repaired index is reported as.
constexpr unsigned int kColorIndexMessage = 587;
constexpr unsigned int kColorIndexValidationMessage = 589;
constexpr unsigned int kSetToByLayerMessage = 615;
} // namespace

KaCmColor::KaCmColor() : m_color(KaCmEntityColor::kByLayer) {}

KaCmColor::KaCmColor(const KaCmColorBase& other)
{
  m_color.setColor(other.color());
  m_colorName = other.colorName();
  m_bookName = other.bookName();
}

KaCmColor::KaCmColor(KaCmEntityColor::ColorMethod method)
{
  // setColor replaces the whole packed value, top byte included, so it has to come before the
  // method is set.
  m_color.setColor(0);
  m_color.setColorMethod(method);
}

KaCmColor& KaCmColor::operator=(const KaCmColorBase& other)
{
  setColor(other.color());
  m_colorName = other.colorName();
  m_bookName = other.bookName();
  return *this;
}

// Names count as well: two colours with the same components but different colour or book names are
// not equal.
bool KaCmColor::operator==(const KaCmColor& other) const
{
  return m_color.color() == other.m_color.color() && m_colorName == other.m_colorName &&
         m_bookName == other.m_bookName;
}

bool KaCmColor::operator==(const KaCmColorBase& other) const
{
  // Converting first keeps a single rule for equality, names included.
  return *this == KaCmColor(other);
}

KaCmEntityColor::ColorMethod KaCmColor::colorMethod() const
{
  return m_color.colorMethod();
}

void KaCmColor::setColorMethod(KaCmEntityColor::ColorMethod method)
{
  m_color.setColorMethod(method);
}

bool KaCmColor::isByColor() const
{
  return m_color.isByColor();
}

bool KaCmColor::isByLayer() const
{
  return m_color.isByLayer();
}

bool KaCmColor::isByBlock() const
{
  return m_color.isByBlock();
}

bool KaCmColor::isByACI() const
{
  return m_color.isByACI();
}

bool KaCmColor::isForeground() const
{
  return m_color.isForeground();
}

// No colour of this class answers true, whatever its method.
bool KaCmColor::isByDgnIndex() const
{
  return false;
}

bool KaCmColor::isNone() const
{
  return m_color.isNone();
}

KaUInt32 KaCmColor::color() const
{
  return m_color.color();
}

void KaCmColor::setColor(KaUInt32 rgbm)
{
  m_color.setColor(rgbm);
}

void KaCmColor::setRGB(KaUInt8 red, KaUInt8 green, KaUInt8 blue)
{
  m_color.setRGB(red, green, blue);
}

// A single component can be changed only in a colour already held by components; for any other
// method this throws and changes nothing. setRGB has no such test.
void KaCmColor::setRed(KaUInt8 red)
{
  if (!isByColor())
    throw KaError(eNotApplicable);
  m_color.setRed(red);
}

void KaCmColor::setGreen(KaUInt8 green)
{
  if (!isByColor())
    throw KaError(eNotApplicable);
  m_color.setGreen(green);
}

void KaCmColor::setBlue(KaUInt8 blue)
{
  if (!isByColor())
    throw KaError(eNotApplicable);
  m_color.setBlue(blue);
}

KaUInt8 KaCmColor::red() const
{
  return m_color.red();
}

KaUInt8 KaCmColor::green() const
{
  return m_color.green();
}

KaUInt8 KaCmColor::blue() const
{
  return m_color.blue();
}

KaUInt16 KaCmColor::colorIndex() const
{
  // The signed index is passed on bit for bit, so -1 comes out as 65535; setColorIndex and the
  // filing methods cast it back.
  return static_cast<KaUInt16>(m_color.colorIndex());
}

void KaCmColor::setColorIndex(KaUInt16 index)
{
  m_color.setColorIndex(static_cast<KaInt16>(index));
}

// A book name is kept only together with a colour name. With an empty colour name both are
// cleared, and the result is false if a book name was given, since it was dropped.
bool KaCmColor::setNames(const KaString& colorName, const KaString& bookName)
{
  m_colorName = colorName;
  if (colorName.isEmpty())
  {
    m_bookName.empty();
    return bookName.isEmpty();
  }
  m_bookName = bookName;
  return true;
}

KaString KaCmColor::colorName() const
{
  return m_colorName;
}

KaString KaCmColor::bookName() const
{
  return m_bookName;
}

// A colour name wins over everything else. Otherwise the method decides: components give text such
// as "255,128,0", index 1 gives "red", and index 8, which has no name here, gives "8". A method
// not listed gives an empty text.
KaString KaCmColor::colorNameForDisplay()
{
  if (hasColorName())
    return m_colorName;
  KaString text;
  const int index = m_color.colorIndex();
  switch (colorMethod())
  {
  case KaCmEntityColor::kByLayer:
    return KaString(L"BYLAYER");
  case KaCmEntityColor::kByBlock:
    return KaString(L"BYBLOCK");
  case KaCmEntityColor::kByColor:
    return text.format(L"%d,%d,%d", int(red()), int(green()), int(blue()));
  case KaCmEntityColor::kByACI:
  case KaCmEntityColor::kForeground:
    if (index >= 1 && index <= 7)
      return KaString(kIndexNames[index - 1]);
    return text.format(L"%d", index);
  case KaCmEntityColor::kByPen:
  case KaCmEntityColor::kLayerFrozen:
    return text.format(L"%d", index);
  case KaCmEntityColor::kNone:
    return KaString(L"None");
  default:
    return text;
  }
}

// Joins book and colour name with "$": book Paints and colour Sky give "Paints$Sky", and without a
// book "UNNAMED$Sky". Without a colour name the key is empty, which the writers take to mean that
// there are no names.
KaString KaCmColor::getDictionaryKey() const
{
  if (m_colorName.isEmpty())
    return KaString();
  KaString key = m_bookName.isEmpty() ? KaString(kUnnamedBook) : m_bookName;
  key += L"$";
  key += m_colorName;
  return key;
}

// Splits at the first "$", so "A$B$C" gives book A and colour B$C. A key without "$" returns false
// and leaves both names as they were, so a caller that wants them gone must clear them itself.
bool KaCmColor::setNamesFromDictionaryKey(const KaString& key)
{
  const int dollar = key.find(L'$');
  if (dollar < 0)
    return false;
  KaString book = key.left(dollar);
  if (book == kUnnamedBook)
    book.empty();
  return setNames(key.mid(dollar + 1), book);
}

void KaCmColor::dwgIn(KaDbDwgFiler* pFiler)
{
  if (pFiler->dwgVersion() > KaDb::kDHL_2000)
  {
    dwgInAsTrueColor(pFiler);
    return;
  }
  KaInt16 index = pFiler->rdInt16();
  // Copies and undo of the older form carry the index as well: dropping it would lose the colour.
  fixColorIndex(index, pFiler, nullptr);
  setColorIndex(static_cast<KaUInt16>(index));
}

// Up to version 2000 only the 16-bit index is written, so exact components and names do not
// survive that form. dwgIn makes the same version test, and the two must change together.
void KaCmColor::dwgOut(KaDbDwgFiler* pFiler) const
{
  if (pFiler->dwgVersion() > KaDb::kDHL_2000)
    dwgOutAsTrueColor(pFiler);
  else
    pFiler->wrInt16(static_cast<KaInt16>(colorIndex()));
}

void KaCmColor::dwgInAsTrueColor(KaDbDwgFiler* pFiler)
{
  // The value is not used, but it has to be read to reach the fields behind it.
  pFiler->rdInt16(); // the index of older readers
  const KaUInt32 rgbm = static_cast<KaUInt32>(pFiler->rdInt32());
  const KaUInt8 flags = pFiler->rdUInt8();
  // Names the flags do not announce were not written: the colour read has none, whatever this
  // colour held before.
  KaString colorName = (flags & 1) ? pFiler->rdString() : KaString();
  KaString bookName = (flags & 2) ? pFiler->rdString() : KaString();
  m_color.setColor(rgbm);
  setNames(colorName, bookName);
  // Repairs only an indexed colour that comes from a file while no audit is running. Copies made
  // through other filers, and reads under an audit, keep the index as it was read.
  if (pFiler->filerType() == KaDb::kFileFiler && !pFiler->getAuditInfo() && isByACI())
  {
    KaInt16 index = m_color.colorIndex();
    fixColorIndex(index, pFiler, nullptr);
    setColorIndex(static_cast<KaUInt16>(index));
  }
}

void KaCmColor::dwgOutAsTrueColor(KaDbDwgFiler* pFiler) const
{
  // Fills the place of the index that dwgInAsTrueColor reads and drops.
  pFiler->wrInt16(0);
  pFiler->wrInt32(static_cast<KaInt32>(color()));
  // Bit 1 announces the colour name and bit 2 the book name, so 3 means that both strings follow,
  // in that order. For methods other than kByColor the flags stay 0 and no names are written.
  KaUInt8 flags = 0;
  if (isByColor())
    flags = (hasColorName() ? 1 : 0) | (hasBookName() ? 2 : 0);
  pFiler->wrUInt8(flags);
  if (flags & 1)
    pFiler->wrString(m_colorName);
  if (flags & 2)
    pFiler->wrString(m_bookName);
}

void KaCmColor::dxfOut(KaDbDxfFiler* pFiler, int groupCodeOffset) const
{
  // The index goes out in every version, so a reader that knows only group 62 still gets a colour.
  // Newer versions add the components, and the name key if there is one.
  pFiler->wrInt16(groupCodeOffset + 62, static_cast<KaInt16>(colorIndex()));
  if (pFiler->dwgVersion() <= KaDb::kDHL_2000 || !isByColor())
    return;
  // The mask drops the method byte: red 255, green 128 and blue 0 are written as 0x00FF8000, which
  // is 16744448.
  pFiler->wrInt32(groupCodeOffset + 420, static_cast<KaInt32>(color() & 0x00FFFFFF));
  if (hasColorName())
    pFiler->wrString(groupCodeOffset + 430, getDictionaryKey());
}

// Each of the three groups is optional, but they must come in the order 62, 420, 430. nextItem
// takes a group code from the filer, so a code that does not fit is pushed back for whoever reads
// next.
void KaCmColor::dxfIn(KaDbDxfFiler* pFiler, int groupCodeOffset, bool forceTrueColor)
{
  if (pFiler->nextItem() == groupCodeOffset + 62)
  {
    KaInt16 index = pFiler->rdInt16();
    fixColorIndex(index, pFiler, nullptr);
    setColorIndex(static_cast<KaUInt16>(index));
  }
  else
    pFiler->pushBackItem();
  // The colour read carries exactly the names the groups give, also when the data ends early.
  if (pFiler->atEOF())
  {
    setNames(KaString());
    return;
  }
  if (pFiler->nextItem() == groupCodeOffset + 420)
  {
    KaUInt32 rgbm = static_cast<KaUInt32>(pFiler->rdInt32());
    // The 24 bits that dxfOut writes carry no method, so the flag puts kByColor into the top byte.
    // Without it the top byte of the value read becomes the method.
    if (forceTrueColor)
      rgbm = (rgbm & 0x00FFFFFF) | (KaUInt32(KaCmEntityColor::kByColor) << 24);
    setColor(rgbm);
  }
  else
    pFiler->pushBackItem();
  if (pFiler->atEOF())
  {
    setNames(KaString());
    return;
  }
  if (pFiler->nextItem() == groupCodeOffset + 430)
    setNamesFromDictionaryKey(pFiler->rdString());
  else
  {
    setNames(KaString());
    pFiler->pushBackItem();
  }
}

// Always writes exactly three groups, with a boolean in place of a missing key, because dxfInXRec
// gives up as soon as one of them is absent.
void KaCmColor::dxfOutXRec(KaDbDxfFiler* pFiler, int groupCodeOffset) const
{
  pFiler->wrInt16(groupCodeOffset + 62, static_cast<KaInt16>(colorIndex()));
  // 0xFF000000 marks a colour not held by components; on reading, it sends dxfInXRec to the index
  // instead.
  pFiler->wrInt32(groupCodeOffset + 420, static_cast<KaInt32>(isByColor() ? color() : 0xFF000000u));
  const KaString key = getDictionaryKey();
  if (!key.isEmpty())
    pFiler->wrString(groupCodeOffset + 430, key);
  else
    pFiler->wrBool(2 * groupCodeOffset + 291, false);
}

// Returns false at the first group that does not fit, with the colour still unchanged. Only that
// last item is pushed back; groups read before it stay consumed.
bool KaCmColor::dxfInXRec(KaDbDxfFiler* pFiler, int groupCodeOffset)
{
  const int b = groupCodeOffset;
  if (pFiler->nextItem() != b + 62)
  {
    pFiler->pushBackItem();
    return false;
  }
  const KaInt16 index = pFiler->rdInt16();
  KaUInt32 value = 0;
  const int valueCode = pFiler->nextItem();
  if (valueCode == b + 420)
    value = static_cast<KaUInt32>(pFiler->rdInt32());
  else if (valueCode == 2 * b + 290)
    value = pFiler->rdBool() ? 1 : 0;
  else
  {
    pFiler->pushBackItem();
    return false;
  }
  KaString key;
  const int nameCode = pFiler->nextItem();
  if (nameCode == b + 430)
    key = pFiler->rdString();
  else if (nameCode == 2 * b + 291)
    pFiler->rdBool();
  else
  {
    pFiler->pushBackItem();
    return false;
  }

  // Any value but the marker gives the components, from the top down: 0x00FF8000 is red 255, green
  // 128, blue 0. The shifts leave the method byte out, and the index read before is then ignored.
  if (value != 0xFF000000u)
    setRGB(KaUInt8(value >> 16), KaUInt8(value >> 8), KaUInt8(value));
  else if (index == KaCmEntityColor::kACInone)
    setColor(KaUInt32(KaCmEntityColor::kNone) << 24);
  else if (index <= KaCmEntityColor::kACIbyLayer)
    setColorIndex(static_cast<KaUInt16>(index));
  // The colour read carries exactly the names the groups give.
  if (key.isEmpty() || !setNamesFromDictionaryKey(key))
    setNames(KaString());
  return true;
}

// Leaves an index from 0 to MaxColorIndex alone and sets any other to kACIbyLayer. The replacement
// happens whether or not anyone can be told: an audit gets an error entry, otherwise the host gets
// a warning.
void fixColorIndex(KaInt16& index, KaDbFiler* pFiler, KaDbObject* pObject)
{
  if (index >= 0 && index <= static_cast<KaInt16>(KaCmColor::MaxColorIndex))
    return;
  // A colour read with a DXF object's groups belongs to that object: the report names it.
  if (!pObject && pFiler)
    pObject = KaDbObjectBeingRead::current();
  KaDbAuditInfo* pAuditInfo = pFiler ? pFiler->getAuditInfo() : nullptr;
  KaDbDatabase* pDb = pFiler ? pFiler->database() : nullptr;
  KaDbBaseHostAppServices* pHost = pDb ? KaDbValueServices::get().appServices(pDb) : nullptr;
  if (pAuditInfo)
  {
    // The filer may have no database, so the audit's own host is the second source for the message
    // texts.
    if (!pHost)
      pHost = pAuditInfo->hostAppServices();
    const KaString name = pObject ? KaDbValueServices::get().objectName(pObject) : KaString();
    if (pHost)
      pAuditInfo->printError(name, pHost->formatMessage(kColorIndexMessage, int(index)),
                             pHost->formatMessage(kColorIndexValidationMessage),
                             pHost->formatMessage(kSetToByLayerMessage));
    // Counted even if no host was found to format the message, so the audit totals include this
    // repair.
    pAuditInfo->errorsFound(1);
    pAuditInfo->errorsFixed(1);
  }
  else if (pHost)
  {
    KaString text;
    if (pObject)
      text = KaDbValueServices::get().objectName(pObject) + L": ";
    text += pHost->formatMessage(kColorIndexMessage, int(index));
    pHost->warning(text);
  }
  // Without a database there are no host services to tell.
  index = KaCmEntityColor::kACIbyLayer;
}

// Colour books

bool KaColorBook::findColor(KaUInt32& rgbm, const KaArray<KaColorPageRGB8>& pages, const KaString& colorName)
{
  // The first match wins, in page order and then entry order, and rgbm is written only on a match.
  // The pages are const, so the loop reads a shared array without splitting its buffer.
  for (const KaColorPageRGB8& page : pages)
    for (const ColorRGB8& entry : page.colors)
      if (entry.name.iCompare(colorName.c_str()) == 0)
      {
        rgbm = entry.rgbm;
        return true;
      }
  return false;
}

namespace
{
void setBookColor(KaCmColor& color, KaUInt32 rgbm, const KaString& bookName, const KaString& colorName)
{
  color.setColorMethod(KaCmEntityColor::kByColor);
  color.setColor(rgbm);
  // The joined key contains a "$" by construction, so the split that follows goes through and
  // settles the final names. Book "A$B" with colour C ends as book A and colour B$C, and a book
  // called UNNAMED ends as no book.
  color.setNames(colorName, bookName);
  // As the key splits: a "$" in the book name moves the rest into the colour name.
  color.setNamesFromDictionaryKey(bookName + L"$" + colorName);
}
} // namespace

// The colour is changed only once the entry is found. A null map or an empty name gives
// eInvalidInput, a book that is absent or null eKeyNotFound, and a book without that colour
// eBadColor.
KaResult KaCmColor::kacmGetColorFromColorBookName(KaCmColor& color, const KaColorBook::BooksMap* pBooks,
                                                  const KaString& bookName, const KaString& colorName)
{
  if (!pBooks || bookName.isEmpty() || colorName.isEmpty())
    return eInvalidInput;
  const auto it = pBooks->find(bookName);
  if (it == pBooks->end() || it->second.isNull())
    return eKeyNotFound;
  KaUInt32 rgbm = 0;
  if (!KaColorBook::findColor(rgbm, it->second->pages, colorName))
    return eBadColor;
  setBookColor(color, rgbm, bookName, colorName);
  return eOk;
}

// Same task, but the books come from a service registered in the service dictionary. If that
// service cannot be had the result is eXvmApplicationError; an error from its getColor is passed
// on as it is, and the colour stays unchanged.
KaResult KaCmColor::kacmGetColorFromColorBookName(KaCmColor& color, const KaString& bookName,
                                                  const KaString& colorName)
{
  if (bookName.isEmpty() || colorName.isEmpty())
    return eInvalidInput;
  KaRxDictionary* pServices = karxServiceDictionary();
  KaSmartPtr<KaRxBooksMapServices> pCache =
      KaRxBooksMapServices::cast(pServices ? pServices->getAt(KaString(L"KARX_COLOR_BOOKS_CACHE")).get() : nullptr);
  if (pCache.isNull())
    return eXvmApplicationError;
  KaUInt32 rgbm = 0;
  const KaResult res = pCache->getColor(rgbm, bookName, colorName);
  if (res != eOk)
    return res;
  setBookColor(color, rgbm, bookName, colorName);
  return eOk;
}
