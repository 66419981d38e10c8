#ifndef KA_CM_COLOR_H
#define KA_CM_COLOR_H

#include "KaCmColorBase.h"
#include "KaColorBook.h"

class KaDbAuditInfo;
class KaDbDwgFiler;
class KaDbDxfFiler;
class KaDbFiler;
class KaDbObject;

// A colour value with an optional colour name and the colour book the name comes from. A book name is
// held only together with a colour name.
class KaCmColor : public KaCmColorBase
{
public:
  static const KaUInt16 MaxColorIndex = 257;

  // By layer, unnamed.
  KaCmColor();
  KaCmColor(const KaCmColor& other) = default;
  KaCmColor(const KaCmColorBase& other);
  explicit KaCmColor(KaCmEntityColor::ColorMethod method);
  ~KaCmColor() override = default;
  KaCmColor& operator=(const KaCmColor& other) = default;
  KaCmColor& operator=(const KaCmColorBase& other);

  // Same packed value and the same names, compared exactly.
  bool operator==(const KaCmColor& other) const;
  bool operator==(const KaCmColorBase& other) const;
  bool operator!=(const KaCmColor& other) const { return !(*this == other); }
  bool operator!=(const KaCmColorBase& other) const { return !(*this == other); }

  KaCmEntityColor::ColorMethod colorMethod() const override;
  void setColorMethod(KaCmEntityColor::ColorMethod method) override;
  bool isByColor() const override;
  bool isByLayer() const override;
  bool isByBlock() const override;
  bool isByACI() const override;
  bool isForeground() const override;
  bool isByDgnIndex() const override;
  bool isNone() const;
  KaUInt32 color() const override;
  void setColor(KaUInt32 rgbm) override;
  void setRGB(KaUInt8 red, KaUInt8 green, KaUInt8 blue) override;
  // 4 unless the colour is a true colour.
  void setRed(KaUInt8 red) override;
  void setGreen(KaUInt8 green) override;
  void setBlue(KaUInt8 blue) override;
  KaUInt8 red() const override;
  KaUInt8 green() const override;
  KaUInt8 blue() const override;
  KaUInt16 colorIndex() const override;
  void setColorIndex(KaUInt16 index) override;
  // False (and both names empty) for a book name without a colour name.
  bool setNames(const KaString& colorName, const KaString& bookName = KaString::kEmpty) override;
  KaString colorName() const override;
  KaString bookName() const override;
  KaString colorNameForDisplay() override;

  KaCmEntityColor entityColor() const { return m_color; }

  // "<book or UNNAMED>$<colour name>"; empty for an unnamed colour.
  KaString getDictionaryKey() const;
  // False, changing nothing, for a key without "$".
  bool setNamesFromDictionaryKey(const KaString& key);

  // A named colour of a colour book: from the books given (5 for none or empty names, 26 for an
  // unknown book, 175 for an unknown colour), or from the process's colour-book cache (450 without).
  static KaResult kacmGetColorFromColorBookName(KaCmColor& color, const KaColorBook::BooksMap* pBooks,
                                                const KaString& bookName, const KaString& colorName);
  static KaResult kacmGetColorFromColorBookName(KaCmColor& color, const KaString& bookName,
                                                const KaString& colorName);

  KaString getDescription() const { return KaString(); }
  KaString getExplanation() const { return KaString(); }
  void audit(KaDbAuditInfo*) {}

  // By the filer's version: the index alone up to 2000, the packed value with its names after.
  void dwgIn(KaDbDwgFiler* pFiler);
  void dwgOut(KaDbDwgFiler* pFiler) const;
  void dwgInAsTrueColor(KaDbDwgFiler* pFiler);
  void dwgOutAsTrueColor(KaDbDwgFiler* pFiler) const;

  // Groups offset+62 (index), offset+420 (true colour, after 2000) and offset+430 (name key).
  void dxfOut(KaDbDxfFiler* pFiler, int groupCodeOffset = 0) const;
  void dxfIn(KaDbDxfFiler* pFiler, int groupCodeOffset, bool forceTrueColor);
  void dxfIn(KaDbDxfFiler* pFiler, int groupCodeOffset = 0) { dxfIn(pFiler, groupCodeOffset, true); }
  // A second form with an explicit marker for "no value" and "no name"; false, leaving the colour
  // unchanged, when the groups do not come in that form.
  void dxfOutXRec(KaDbDxfFiler* pFiler, int groupCodeOffset = 0) const;
  bool dxfInXRec(KaDbDxfFiler* pFiler, int groupCodeOffset = 0);

private:
  KaCmEntityColor m_color;
  KaString m_colorName;
  KaString m_bookName;
};

// Repairs a colour index read from a file: anything outside 0..257 becomes 256 (by layer) and is
// reported through the filer's audit context, or else as a warning of the database's host services.
void fixColorIndex(KaInt16& index, KaDbFiler* pFiler, KaDbObject* pObject);

#endif
