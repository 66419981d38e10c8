#ifndef KA_DB_TEXT_STYLE_TABLE_RECORD_H
#define KA_DB_TEXT_STYLE_TABLE_RECORD_H

#include "KaDbFixedClassMembers.h"
#include "KaDbSymbolTableRecord.h"
#include "KaGiTextStyle.h"

class KaGiTraits;

// A text style, or a shape file: a record that names a shape font, may be unnamed and is kept unique
// by its font file within the text style table. The style's values live in the graphics text style
// of the implementation; the TrueType face travels in DWG files as "ACAD" extended data.
class KA_EXPORT KaDbTextStyleTableRecord : public KaDbSymbolTableRecord
{
public:
  KA_DB_DECLARE_FIXED_MEMBERS(KaDbTextStyleTableRecord);

  KaDbTextStyleTableRecord();

  bool isShapeFile() const;
  void setIsShapeFile(bool shapeFile);
  bool isVertical() const;
  void setIsVertical(bool vertical);
  bool isBackwards() const;
  void setIsBackwards(bool backwards);
  bool isUpsideDown() const;
  void setIsUpsideDown(bool upsideDown);
  double textSize() const;
  void setTextSize(double size);
  double xScale() const;
  void setXScale(double scale);
  double obliquingAngle() const;
  void setObliquingAngle(double angle);
  double priorSize() const;
  // 5 for a size that is zero or negative.
  void setPriorSize(double size);
  KaString fileName() const;
  // Rewrites the TrueType extended data too.
  void setFileName(const KaString& name);
  KaString bigFontFileName() const;
  void setBigFontFileName(const KaString& name);
  void font(KaString& typeface, bool& bold, bool& italic, int& charset, int& pitchAndFamily) const;
  // A TrueType face; its file comes from the host's search when the record is in a database.
  void setFont(const KaString& typeface, bool bold, bool italic, int charset, int pitchAndFamily);

  KaResult subClose() override;
  // 116 for the standard and the current text style.
  KaResult subErase(bool erasing) override;
  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
  KaResult dxfInFields_R12(KaDbDxfFiler* pFiler) override;
  void dxfOutFields_R12(KaDbDxfFiler* pFiler) const override;
  // A description found in new extended data is taken when the record has no typeface of its own.
  void setXData(const KaResBuf* pChain) override;

protected:
  explicit KaDbTextStyleTableRecord(KaDbSymbolTableRecordImpl* pImpl);
};

using KaDbTextStyleTableRecordPtr = KaSmartPtr<KaDbTextStyleTableRecord>;

// The graphics text style of a record, for drawing code: fonts loaded once per record (under the
// record's lock in multi-threaded mode), the record's name as style name. Ids that do not open as a
// text style record leave the style untouched (giFromDbTextStyle) or give a default one.
KA_EXPORT void giFromDbTextStyle(const KaDbObjectId& id, KaGiTextStyle& style);
KA_EXPORT void giFromDbTextStyle(const KaDbTextStyleTableRecord* pRecord, KaGiTextStyle& style);
KA_EXPORT KaGiTextStyle giTextStyleFromDb(const KaDbTextStyleTableRecord* pRecord);
KA_EXPORT KaGiTextStyle giTextStyleFromDb(const KaDbObjectId& id);

#endif
