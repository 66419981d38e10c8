#ifndef KA_DB_TABLE_STYLE_IMPL_H
#define KA_DB_TABLE_STYLE_IMPL_H

#include "KaCmColor.h"
#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"

#include <array>

class KaDbTableStyle;

// The record of a table style, filed as KaDbClassDescription<KaDbTableStyle> says: the plain fields
// described, the three rows as one step.
class KaDbTableStyleImpl : public KaDbObjectImpl
{
public:
  static KaDbTableStyleImpl* getImpl(const KaDbTableStyle* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  struct Border
  {
    KaInt16 lineWeight = -2;
    bool visible = true;
    KaCmColor color{KaCmEntityColor::kByBlock};
  };
  struct Row
  {
    KaDbObjectId textStyle;
    KaString textStyleName; // as filed, for a drawing whose text styles are not known
    double textHeight = 0.18;
    KaInt16 alignment = 2;
    KaCmColor textColor{KaCmEntityColor::kByBlock};
    KaCmColor fillColor{KaCmEntityColor::kByACI};
    bool fillOn = false;
    KaInt32 dataType = 512;
    KaInt32 unitType = 0;
    KaString format;
    std::array<Border, 6> borders;
  };

  KaInt16 m_version = 0;
  KaString m_description;
  KaInt16 m_flowDirection = 0;
  KaInt16 m_flags = 0;
  double m_horzMargin = 0.06;
  double m_vertMargin = 0.06;
  bool m_titleSuppressed = false;
  bool m_headerSuppressed = false;
  // Data, title, header: the file order.
  std::array<Row, 3> m_rows;
  KaDbDxfReadState m_read;
  // Where a DXF reading is: past the style's own values, in which row.
  bool m_readHeadSeen = false;
  int m_readRow = -1;
};

#endif
