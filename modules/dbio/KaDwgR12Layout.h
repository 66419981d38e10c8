#ifndef KA_DWG_R12_LAYOUT_H
#define KA_DWG_R12_LAYOUT_H

#include <cstddef>
#include <cstdint>

// Where things sit in DWG files before R13: the reader and the writer share these places, worked out
// against the corpus drawings and their DXF twins.
class KaDwgR12Layout
{
public:
  // kLayerNumber and kLinetypeNumber: a record's number in its table (linetypes: 0x7FFF BYLAYER, 0x7FFE BYBLOCK); kColorNumber: a
  // color number, DXF group 62.
  enum Kind { kPoint3, kPoint2, kReal, kAngle, kShort, kByte, kName, kDate, kLayerNumber, kLinetypeNumber, kColorNumber };
  // Versions a header variable is in: R2.10, R9 (AC1004) and R11/R12 (AC1009).
  enum : unsigned { k210 = 1, k1004 = 2, k1009 = 4, kOld = k210 | k1004, kAll = kOld | k1009, kDated = k1004 | k1009 };

  struct Variable
  {
    const char* name;
    std::size_t at;
    Kind kind;
    unsigned versions;
  };
  struct Table
  {
    const char* name;
    std::size_t at;      // its locator in the file header: record size, count, flags, address
    unsigned number;     // its number in the second header of AC1009
    std::size_t size;    // its record size in AC1009, check sum included
  };

  static constexpr std::size_t kTablesEnd = 0x5E;   // the first header variable follows the five first tables
  static constexpr std::size_t kHeaderCrcAt = 0x6BD; // AC1009: the header's check sum, then its sentinel
  static constexpr std::size_t kHeaderSize = 0x6CF;
  static constexpr std::size_t kHandlingAt = 0x4EC;  // $HANDLING, then $HANDSEED (8 bytes, high byte first)
  static constexpr std::size_t kSecondHeaderSize = 0x8A; // its check sum included

  static constexpr std::size_t kTableCount = 10;
  static constexpr Table kTables[kTableCount] = {
      {"BLOCK", 0x2C, 1, 45},  {"LAYER", 0x36, 2, 41}, {"STYLE", 0x40, 3, 198},  {"LTYPE", 0x4A, 5, 191},
      {"VIEW", 0x54, 6, 153},  {"UCS", 0x3EF, 7, 109}, {"VPORT", 0x500, 8, 253}, {"APPID", 0x512, 9, 37},
      {"DIMSTYLE", 0x522, 10, 324}, {"VX", 0x69F, 11, 43}};
  enum TableIndex { kBlock, kLayer, kStyle, kLtype, kView, kUcs, kVport, kAppid, kDimstyle, kVx };

  static constexpr std::size_t kVariableCount = 71;
  static constexpr Variable kVariables[kVariableCount] = {
      {"$INSBASE", 0x60, kPoint3, kAll},     {"$EXTMIN", 0x78, kPoint3, kAll},       {"$EXTMAX", 0x90, kPoint3, kAll},
      {"$LIMMIN", 0xA8, kPoint2, kAll},      {"$LIMMAX", 0xB8, kPoint2, kAll},       {"$VIEWCTR", 0xC8, kPoint2, kOld},
      {"$VIEWSIZE", 0xE0, kReal, kOld},      {"$SNAPMODE", 0xE8, kShort, kOld},      {"$SNAPUNIT", 0xEA, kPoint2, kOld},
      {"$SNAPBASE", 0xFA, kPoint2, kOld},    {"$SNAPANG", 0x10A, kAngle, kOld},      {"$SNAPSTYLE", 0x112, kShort, kOld},
      {"$SNAPISOPAIR", 0x114, kShort, kOld}, {"$GRIDMODE", 0x116, kShort, kOld},     {"$GRIDUNIT", 0x118, kPoint2, kOld},
      {"$ORTHOMODE", 0x128, kShort, kAll},   {"$REGENMODE", 0x12A, kShort, kAll},    {"$FILLMODE", 0x12C, kShort, kAll},
      {"$QTEXTMODE", 0x12E, kShort, kAll},   {"$DRAGMODE", 0x130, kShort, kAll},     {"$LTSCALE", 0x132, kReal, kAll},
      {"$TEXTSIZE", 0x13A, kReal, kAll},     {"$TRACEWID", 0x142, kReal, kAll},      {"$LUNITS", 0x164, kShort, kAll},
      {"$LUPREC", 0x166, kShort, kAll},      {"$AXISMODE", 0x168, kShort, kAll},     {"$AXISUNIT", 0x16A, kPoint2, kAll},
      {"$SKETCHINC", 0x17A, kReal, kAll},    {"$FILLETRAD", 0x182, kReal, kAll},     {"$AUNITS", 0x18A, kShort, kAll},
      {"$AUPREC", 0x18C, kShort, kAll},      {"$MENU", 0x194, kName, kAll},          {"$DIMSCALE", 0x1A3, kReal, kAll},
      {"$DIMASZ", 0x1AB, kReal, kAll},       {"$DIMEXO", 0x1B3, kReal, kAll},        {"$DIMDLI", 0x1BB, kReal, kAll},
      {"$DIMEXE", 0x1C3, kReal, kAll},       {"$DIMTP", 0x1CB, kReal, kAll},         {"$DIMTM", 0x1D3, kReal, kAll},
      {"$DIMTXT", 0x1DB, kReal, kAll},       {"$DIMCEN", 0x1E3, kReal, kAll},        {"$DIMTSZ", 0x1EB, kReal, kAll},
      {"$DIMTOL", 0x1F3, kByte, kAll},       {"$DIMLIM", 0x1F4, kByte, kAll},        {"$DIMTIH", 0x1F5, kByte, kAll},
      {"$DIMTOH", 0x1F6, kByte, kAll},       {"$DIMSE1", 0x1F7, kByte, kAll},        {"$DIMSE2", 0x1F8, kByte, kAll},
      {"$DIMTAD", 0x1F9, kByte, kAll},       {"$TDCREATE", 0x31F, kDate, kDated},    {"$TDUPDATE", 0x327, kDate, kDated},
      {"$TDINDWG", 0x32F, kDate, kDated},    {"$TDUSRTIMER", 0x337, kDate, kDated},  {"$DIMALTF", 0x3C5, kReal, k1009},
      {"$PEXTMIN", 0x637, kPoint3, k1009},   {"$PEXTMAX", 0x64F, kPoint3, k1009},    {"$PLIMMIN", 0x667, kPoint2, k1009},
      {"$PLIMMAX", 0x677, kPoint2, k1009},   {"$DIMGAP", 0x6AB, kReal, k1009},       {"$CLAYER", 0x14A, kLayerNumber, k1009},
      {"$CECOLOR", 0x31B, kColorNumber, k1009},    {"$CELTYPE", 0x31D, kLinetypeNumber, k1009},  {"$DIMALTD", 0x3A2, kByte, k1009},
      {"$DIMLFAC", 0x3CD, kReal, k1009},     {"$USRTIMER", 0x33F, kShort, k1009},    {"$SPLINESEGS", 0x3D5, kShort, k1009},
      {"$SHADEDGE", 0x537, kShort, k1009},   {"$SHADEDIF", 0x539, kShort, k1009},    {"$UCSXDIR", 0x5DF, kPoint3, k1009},
      {"$UCSYDIR", 0x5F7, kPoint3, k1009},   {"$MAXACTVP", 0x6A9, kShort, k1009}};

  // A dimension style record (AC1009): its fields past the flags, name and use count, at their places in the
  // record as a corpus drawing shows them; the parts between whose order no drawing at hand shows are known
  // only as places.
  struct DimField
  {
    int code; // its DXF group
    std::size_t at;
    Kind kind; // kReal or kByte
  };
  static constexpr std::size_t kDimstyleSize = 324; // check sum included
  static constexpr DimField kDimstyleFields[] = {
      {40, 35, kReal},   {41, 43, kReal},   {42, 51, kReal},   {43, 59, kReal},   {44, 67, kReal},   {140, 107, kReal},
      {141, 115, kReal}, {142, 123, kReal}, {143, 131, kReal}, {144, 139, kReal}, {145, 147, kReal}, {71, 155, kByte},
      {72, 156, kByte},  {73, 157, kByte},  {74, 158, kByte},  {75, 159, kByte},  {76, 160, kByte},  {77, 161, kByte},
      {78, 162, kByte},  {170, 163, kByte}, {171, 164, kByte}, {172, 165, kByte}, {173, 166, kByte}, {174, 167, kByte},
      {175, 168, kByte}, {146, 306, kReal}, {147, 314, kReal}};
  struct Span
  {
    std::size_t from, to;
  };
  static constexpr Span kDimstyleUnknown[2] = {{75, 107}, {169, 306}};
  // The DXF groups held in those spans.
  static constexpr int kDimstyleUnknownCodes[12] = {45, 46, 47, 48, 3, 4, 5, 6, 7, 176, 177, 178};
  static constexpr const char* kDimstyleUnknownNames =
      "DIMTP, DIMTM, DIMRND, DIMDLE, DIMPOST, DIMAPOST, DIMBLK, DIMBLK1, DIMBLK2, DIMCLRD, DIMCLRE and DIMCLRT";

  // The optional fields of a DIMENSION a corpus drawing shows: 0x08 the text's middle, 0x01 the block's
  // insertion point, 0x02 the type, 0x04 the text, 0x10 the extension lines' points, 0x100 the rotation,
  // 0x8000 the dimension style's number.
  static constexpr unsigned kDimensionOptions = 0x811F;
  // Those an R9 drawing shows, in the same order with the points flat: the text's middle, the type, the
  // text and the extension lines' points.
  static constexpr unsigned kDimensionOptionsR9 = 0x1E;

  static constexpr std::size_t sizeOf(Kind kind)
  {
    return kind == kName ? 15 : kind == kPoint3 ? 24 : kind == kPoint2 ? 16 : kind == kShort || kind == kLayerNumber || kind == kLinetypeNumber || kind == kColorNumber ? 2 : kind == kByte ? 1 : 8;
  }

  struct Bytes
  {
    std::size_t at;
    std::size_t size;
    const char* bytes;
  };
  // What an AC1009 file header holds besides the variables above (version text included).
  static constexpr std::size_t kHeaderDefaultCount = 50;
  static const Bytes kHeaderDefaults[kHeaderDefaultCount];

  // The 16-byte marks around the parts of an AC1009 file.
  static const unsigned char kHeaderEnd[16];
  static const unsigned char kEntitiesEnd[16];
  static const unsigned char (&kTableStart)[kTableCount][16];
  static const unsigned char (&kTableEnd)[kTableCount][16];
  static const unsigned char (&kBlocksStart)[16];
  static const unsigned char (&kBlocksEnd)[16];
  static const unsigned char (&kExtraStart)[16];
  static const unsigned char (&kExtraEnd)[16];
  static const unsigned char (&kSecondHeaderStart)[16];
  static const unsigned char (&kSecondHeaderEnd)[16];
};

#endif
