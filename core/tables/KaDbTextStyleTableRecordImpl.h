#ifndef KA_DB_TEXT_STYLE_TABLE_RECORD_IMPL_H
#define KA_DB_TEXT_STYLE_TABLE_RECORD_IMPL_H

#include "KaDbSymbolTableRecordImpl.h"
#include "KaDbTextStyleFileDependency.h"
#include "KaGiTextStyle.h"

class KaDbTextStyleTableRecord;
class KaResBuf;

// The state of a text style record: the graphics text style (fonts, size, width factor, obliquing
// angle, shape-file, vertical, backwards and upside-down flags) and what only the drawing keeps.
class KA_EXPORT KaDbTextStyleTableRecordImpl : public KaDbSymbolTableRecordImpl, public KaGiTextStyle
{
public:
  // Generation flags of group 71; other bits are not kept.
  enum : int
  {
    kBackwards = 0x02,
    kUpsideDown = 0x04,
  };
  // Bits of group 70 the graphics style holds; the rest stay in the record's flags byte.
  enum : int
  {
    kShapeFileFlag = 0x01,
    kVerticalFlag = 0x04,
  };

  static KaDbTextStyleTableRecordImpl* getImpl(const KaDbTextStyleTableRecord* pRecord);

  KaUInt16 flags() const override;
  void setFlags(KaUInt16 flags) override;
  int getGenerationFlags() const;
  void setGenerationFlags(int flags);

  void audit(KaDbAuditInfo* pAuditInfo) override;
  bool isAnnotative() const override;
  KaString getDxfName() const override;
  void verifyName(KaDbAuditInfo* pAuditInfo) override;
  // A text style is named as every record is; a shape file takes fixed names: "SHAPE|REF" when an external
  // reference is loaded, "SHAPE$n$REF" when one is bound with new names, none when names are unmangled.
  bool mangleName(KaDb::DeepCloneType context, KaDb::DuplicateRecordCloning drc, const KaString& name, int counter,
                  const KaString& prefix) override;

  // Text size 0, obliquing angle 0, width factor 1, no generation flags, prior size 2.5 in a metric
  // drawing (measurement 1), else 0.2.
  static void setDefaultVar(KaDbTextStyleTableRecord* pRecord, int measurement);
  // Each 1000 sets the typeface, each 1071 the flags word; the last one wins, other groups are passed.
  void setTtfParams(const KaResBuf* pChain);
  // The TrueType description as the record's "ACAD" extended data; removed when there is none.
  static void setTTFXData(KaDbTextStyleTableRecord* pRecord);
  // The shape of a shape file by name or number; 0 or empty for anything that is no shape file.
  static int shapeIndexByName(const KaDbObjectId& styleId, const KaString& shapeName);
  static KaString shapeNameByIndex(const KaDbObjectId& styleId, KaUInt16 shapeNumber);

  // The groups after the class's marker (or of an R12 record) until the end of the object or its
  // extended data.
  void dxfInStyle(KaDbTextStyleTableRecord* pRecord, KaDbDxfFiler* pFiler);
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  // A style that depends on an external reference is erased for DXF of R12 and older.
  bool decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  // The base's rule; a dependent shape file that no dependent linetype claimed for its reference is
  // marked erased.
  void adjustXrefDependenceFromDXF(KaDbSymbolTable* pTable) override;
  // A TrueType face read as "ACAD" extended data of a file.
  void composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;

  // Enters the font and big-font names in the drawing's file list (again, when given, after a change).
  static void updateFileDependencies(KaDbTextStyleTableRecord* pRecord, bool onlyNotCreated);

  double m_priorSize = 0.2;
  KaDb::TextStyleFileDependency m_fontDependency;
  KaDb::TextStyleFileDependency m_bigFontDependency;
  KaInt32 m_changeCount = 0;
};

#endif
