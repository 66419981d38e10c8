#ifndef KA_DB_CELL_STYLE_MAP_H
#define KA_DB_CELL_STYLE_MAP_H

#include "KaDbObject.h"
#include "KaDbTableCellStyle.h"

#include <vector>

// The cell styles of a table style kept for versions whose table style has none of its own: the map sits
// in the style's extension dictionary under "ACAD_ROUNDTRIP_2008_TABLESTYLE_CELLSTYLEMAP". Drawings
// before 2004 cannot hold it (a proxy, or left out for R12).
class KaDbCellStyleMap : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbCellStyleMap);

  static constexpr const wchar_t* kRoundTripKey = L"ACAD_ROUNDTRIP_2008_TABLESTYLE_CELLSTYLEMAP";

  KaDbCellStyleMap();

  int numCellStyles() const;
  // Null when there is no style of that name (names compare without case).
  const KaDbTableCellStyle* cellStyle(const KaString& name) const;
  std::vector<KaDbTableCellStyle> cellStyles() const;
  // Each style is kept as named; eInvalidInput for a style without a name or with a name given twice.
  KaResult setCellStyles(const std::vector<KaDbTableCellStyle>& styles);

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbCellStyleMapPtr = KaSmartPtr<KaDbCellStyleMap>;

#endif
