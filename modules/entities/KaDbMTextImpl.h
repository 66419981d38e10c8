#ifndef KA_DB_MTEXT_IMPL_H
#define KA_DB_MTEXT_IMPL_H

#include "KaCmColor.h"
#include "KaCmTransparency.h"
#include "KaDbDxfFiler.h"
#include "KaDbEntityImpl.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

#include <memory>
#include <vector>

class KaDbDatabase;
class KaDbMText;
class KaXData;

// The record of an MTEXT, filed as KaDbClassDescription<KaDbMText> says (KaDbMText.cpp).
class KaDbMTextImpl : public KaDbEntityImpl
{
public:
  static KaDbMTextImpl* getImpl(const KaDbMText* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);
  void finishDxfRead(KaDbMText* pText, KaDbDxfFiler* pFiler);
  // What a DXF read of a record keeps until its end: on the reading thread's stack, not in every record.
  struct DxfRead
  {
    const KaDbMTextImpl* pImpl = nullptr;
    DxfRead* pOuter = nullptr;
    // The rotation group, for a file that gives no direction.
    double rotation = 0.0;
    // Inside the embedded object; the text chunks of groups 3 and 1; which groups came.
    bool inEmbedded = false;
    bool textStarted = false;
    bool directionRead = false;
    bool rotationRead = false;
    bool trueBackground = false;
  };
  // The read of this record on this thread; a fresh one each time when it is not being read.
  DxfRead& dxfRead() const;
  // The direction's X axis of the plane when none was given.
  KaGeVector3d directionOrDefault() const;
  // The DWG body alone, without the entity's common part: also the multiline part of a DWG attribute.
  static KaResult dwgInBodyOf(KaDbMText* pText, KaDbDwgFiler* pFiler);
  static void dwgOutBodyOf(const KaDbMText* pText, KaDbDwgFiler* pFiler);
  // The extents and column groups (42 43 71-74 44 45) into a record that has the text's column fields:
  // the text's own and its context data's. False: not one of them.
  template <class Columns>
  static bool dxfInColumnGroup(Columns& c, KaDbDxfFiler* pFiler, int groupCode);
  // Defined with its context data (KaDbMTextObjectContextData.cpp).
  void copyFromContextData(KaDbObject* pObject, KaDbObjectContextData* pData, KaDbObjectContextData* pDefault) override;

  enum BackgroundFlags : KaInt32
  {
    kFillOn = 0x01,
    kFillWindowColor = 0x02,
    kFillDrawingColor = 0x04,
    kTextFrame = 0x10
  };

  // World coordinates.
  KaGePoint3d m_location;
  KaGeVector3d m_normal{0.0, 0.0, 1.0};
  // World direction; zero until given (the plane's X axis).
  KaGeVector3d m_direction;
  double m_textHeight = 0.2;
  double m_width = 0.0;
  double m_definedHeight = 0.0;
  KaInt16 m_attachment = 1;
  KaInt16 m_flow = 1;
  KaString m_text;
  KaDbObjectId m_styleId;
  KaString m_styleName;
  KaInt16 m_lineSpacingStyle = 1;
  double m_lineSpacingFactor = 1.0;
  double m_extentsWidth = 0.0;
  double m_extentsHeight = 0.0;
  KaInt32 m_backgroundFlags = 0;
  KaCmColor m_backgroundColor;
  double m_backgroundScale = 1.5;
  KaCmTransparency m_backgroundTransparency{KaCmTransparency::kByLayer};
  // Columns (2018 form; linked columns of older files stay in the extended data until a save to 2018).
  KaInt16 m_columnType = 0;
  KaInt32 m_columnCount = 0;
  double m_columnWidth = 0.0;
  double m_columnGutter = 0.0;
  bool m_columnAutoHeight = false;
  bool m_columnFlowReversed = false;
  std::vector<double> m_columnHeights;
  // The further columns of the linked form, as the extended data listed them.
  std::vector<KaDbObjectId> m_linkedColumns;

  // Save state: the text of the linked columns of a save to 2018; written by another MTEXT (a linked
  // column of a save to 2018, left out); written as TEXT lines (R12).
  KaString m_mergedText;
  bool m_merged = false;
  bool m_writtenByOther = false;
  bool m_r12Lines = false;

  // What a save's conversion changed to write the columns in the form of its version (merged for 2018,
  // linked up to 2013), put back once the file is written: the drawing in memory keeps its own form (a copy,
  // an explode, a later save see it as before).
  struct BeforeSave
  {
    std::shared_ptr<KaXData> pXData; // null: none
    KaString text;
    KaInt16 columnType = 0;
    KaInt32 columnCount = 0;
    double columnWidth = 0.0;
    double columnGutter = 0.0;
    bool columnAutoHeight = false;
    bool columnFlowReversed = false;
    std::vector<double> columnHeights;
    double definedHeight = 0.0;
    std::vector<KaDbObjectId> linkedColumns;
    std::vector<KaDbObjectId> writtenHere; // the columns it marked as written by it (2018)
    std::vector<KaDbObjectId> made;        // the MTEXTs made for its columns (up to 2013)
  };
  std::shared_ptr<BeforeSave> m_pBeforeSave;
  // Each MTEXT of the drawing that a save converted goes back to its state before (nothing when none was).
  static void restoreAfterSave(KaDbDatabase* pDb);
};

template <class Columns>
bool KaDbMTextImpl::dxfInColumnGroup(Columns& c, KaDbDxfFiler* pFiler, int groupCode)
{
  switch (groupCode)
  {
  case 42:
    c.m_extentsWidth = pFiler->rdDouble();
    return true;
  case 43:
    c.m_extentsHeight = pFiler->rdDouble();
    return true;
  case 71:
    c.m_columnType = pFiler->rdInt16();
    return true;
  case 72:
    c.m_columnCount = pFiler->rdInt16();
    return true;
  case 44:
    c.m_columnWidth = pFiler->rdDouble();
    return true;
  case 45:
    c.m_columnGutter = pFiler->rdDouble();
    return true;
  case 73:
    c.m_columnAutoHeight = pFiler->rdInt16() != 0;
    return true;
  case 74:
    c.m_columnFlowReversed = pFiler->rdInt16() != 0;
    return true;
  default:
    return false;
  }
}

#endif
