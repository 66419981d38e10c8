#ifndef KA_DB_TABLE_CELL_STYLE_H
#define KA_DB_TABLE_CELL_STYLE_H

#include "KaCmColor.h"
#include "KaDbObjectId.h"
#include "KaString.h"

#include <array>
#include <vector>

class KaDbDwgFiler;
class KaDbDxfFiler;

// The format of a table's cells, rows, columns or whole table (the cell styles of table styles and cell
// style maps, and the formats of table contents): fill, content format, margins and borders, with the
// style's id, class and name when it is a named cell style. DXF gives it between begin and end markers;
// DWG in the same order, what a flag says is absent left out in both.
class KaDbTableCellStyle
{
public:
  struct ContentFormat
  {
    KaInt32 overrides = 0;
    KaInt32 flags = 0;
    KaInt32 dataType = 512;
    KaInt32 unitType = 0;
    KaString format;
    double rotation = 0.0;
    double blockScale = 1.0;
    KaInt32 alignment = 0;
    KaCmColor color{KaCmEntityColor::kByBlock};
    KaDbObjectId textStyle;
    double textHeight = 0.0;
    bool operator==(const ContentFormat&) const = default;
  };
  struct Border
  {
    KaInt32 edge = 0; // 1 top, 2 inside horizontal, 4 bottom, 8 left, 16 inside vertical, 32 right
    KaInt32 overrides = 0;
    KaInt32 type = 1;
    KaCmColor color{KaCmEntityColor::kByBlock};
    KaInt32 lineWeight = -2;
    KaDbObjectId linetype;
    KaInt32 invisible = 0;
    double spacing = 0.045;
    bool operator==(const Border&) const = default;
  };

  // The table format: 1 cell, 2 row, 3 column, 4 formatted table data, 5 table (DXF 90 after its begin).
  KaInt32 kind = 5;
  // Without data flags nothing of the format follows.
  KaInt16 dataFlags = 1;
  KaInt32 overrides = 0;
  KaInt32 mergeFlags = 0;
  KaCmColor background{KaCmEntityColor::kByBlock};
  KaInt32 contentLayout = 1;
  ContentFormat content;
  // The margins (vertical, horizontal, bottom, right, horizontal spacing, vertical spacing) follow
  // only when this is not 0.
  KaInt16 marginOverrides = 0;
  std::array<double, 6> margins{};
  std::vector<Border> borders;

  bool named = false; // a cell style of a style or map: id, class and name follow the format
  KaInt32 id = 0;
  KaInt32 styleClass = 1; // 1 data, 2 label
  KaString name;

  bool operator==(const KaDbTableCellStyle&) const = default;

  // The format, and with named its identity, after the caller's 300 "CELLSTYLE" (or another tag): from
  // "TABLEFORMAT_BEGIN" on. A malformed sequence throws, naming the group.
  void dxfIn(KaDbDxfFiler* pFiler, bool withIdentity);
  void dxfOut(KaDbDxfFiler* pFiler, bool withIdentity) const;
  void dwgIn(KaDbDwgFiler* pFiler, bool withIdentity);
  void dwgOut(KaDbDwgFiler* pFiler, bool withIdentity) const;

  // A content format alone: DXF from its "CONTENTFORMAT" tag to its end, DWG its fields.
  static void dxfInContent(KaDbDxfFiler* pFiler, ContentFormat& content);
  static void dxfOutContent(KaDbDxfFiler* pFiler, const ContentFormat& content);
  static void dwgInContent(KaDbDwgFiler* pFiler, ContentFormat& content);
  static void dwgOutContent(KaDbDwgFiler* pFiler, const ContentFormat& content);

  // Sequence helpers shared by the table objects' DXF forms: the next group must have this code (and
  // this text); else a KaError naming both.
  static int expect(KaDbDxfFiler* pFiler, int code);
  static void expectText(KaDbDxfFiler* pFiler, int code, const wchar_t* text);
  static KaString readText(KaDbDxfFiler* pFiler, int code);
  static KaInt32 readInt32(KaDbDxfFiler* pFiler, int code);
  static KaInt16 readInt16(KaDbDxfFiler* pFiler, int code);
  static double readDouble(KaDbDxfFiler* pFiler, int code);
  static void readColor(KaDbDxfFiler* pFiler, int code, KaCmColor& color);
  static void writeColor(KaDbDxfFiler* pFiler, int code, const KaCmColor& color);
  // A count read from a file: beyond what any drawing holds it is an error, not an allocation (the lists
  // are made before their items are read).
  static KaInt32 checkedCount(KaInt32 count, const wchar_t* what, KaInt32 limit = 0xFFFF);
};

#endif
