/*
 * Reads and writes the variables of a dimension style in DWG and DXF, and reports what a target
 * version has no place for. The values sit in m_info; beside them m_arrowNames keeps arrow block
 * names that have no block id yet. Reading fills both, and composeForLoad then turns names into
 * ids where the drawing has the blocks. Before a save, decomposeObject makes the built-in arrow
 * blocks still wanted and warns of values left out. DXF groups come from the
 * KA_DIMENSION_VARIABLES table, while the DWG order is spelled out by hand in a reader and a
 * writer that must change together.
 */
#include "KaDbDimStyleTableRecord.h"
#include "KaDbDimStyleTableRecordImpl.h"
#include "KaDbSymbolTableRecordDescription.h"
#include "KaDbAbstractViewTableRecordImpl.h"
#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaDbDwgVersionNames.h"
#include "KaDbObjectNames.h"
#include "KaDmUtil.h"
#include "KaDbSymUtil.h"
#include "KaError.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include <type_traits>
#include <vector>

namespace
{
using Impl = KaDbDimStyleTableRecordImpl;
using Record = KaDbDimStyleTableRecord;

constexpr int kR12 = KaDb::kDHL_R12;
constexpr int kR13 = KaDb::kDHL_R13;
constexpr int kR14 = KaDb::kDHL_R14;
constexpr int k2000 = KaDb::kDHL_2000;
constexpr int k2007 = KaDb::kDHL_2007;
constexpr int k2010 = KaDb::kDHL_2010;

// The first DXF version whose DIMSTYLE holds the variable of a group code; DIMSTYLE of R12 and older
// holds the codes of R12.
int dxfFrom(int code)
{
  switch (code)
  {
  case 49:
  case 50:
  case 69:
  case 70:
  case 90:
  case 290:
  case 345:
  case 346:
  case 347:
    return k2007;
  case 79:
  case 148:
  case 179:
  case 276:
  case 277:
  case 278:
  case 279:
  case 289:
  case 341:
  case 342:
  case 343:
  case 344:
  case 371:
  case 372:
    return k2000;
  case 294:
    return k2010;
  case 295:
  case 296:
  case 297:
  case 298:
    // Their codes are of the boolean kind in files: no DXF version holds these reals and texts.
    return INT_MAX;
  default:
    // Codes without a case above: 271 gives kR13, while 40 gives 0, which no version falls below.
    return code >= 270 ? kR13 : 0;
  }
}

// Groups 2 and 70 of a file written with the record's flags first; further 70s are DIMTFILLCLR.
int readInteger(KaDbDxfFiler* pFiler, int code)
{
  // The width follows the DXF type of the code, not the C++ type of the variable, since the value
  // must be taken as the file stores it. A bool comes back as 1 or 0, and a type without a case is
  // read as 16 bits.
  switch (KaDxfCode::_getType(code))
  {
  case KaDxfCode::kInt8:
    return pFiler->rdInt8();
  case KaDxfCode::kInt32:
    return pFiler->rdInt32();
  case KaDxfCode::kBool:
    return pFiler->rdBool() ? 1 : 0;
  default:
    return pFiler->rdInt16();
  }
}

// Mirror of readInteger. The 8 and 16 bit forms narrow by cast, so the caller's value has to fit
// the width of its code.
void writeInteger(KaDbDxfFiler* pFiler, int code, int value)
{
  switch (KaDxfCode::_getType(code))
  {
  case KaDxfCode::kInt8:
    pFiler->wrInt8(code, static_cast<KaInt8>(value));
    return;
  case KaDxfCode::kInt32:
    pFiler->wrInt32(code, value);
    return;
  case KaDxfCode::kBool:
    pFiler->wrBool(code, value != 0);
    return;
  default:
    pFiler->wrInt16(code, static_cast<KaInt16>(value));
  }
}

// degrees() tests its candidates against this very product, so a change to the expression changes
// which angles survive a round trip.
double radians(double degrees)
{
  return degrees * (std::numbers::pi / 180.0);
}

// The degrees that read back as the same radians, nearest the plain product: an angle read from a
// file goes back as the file gave it.
double degrees(double radians)
{
  const double plain = radians * (180.0 / std::numbers::pi);
  // An infinite or NaN product has no neighbours worth trying and goes out as it is, as does a
  // product that already converts back exactly.
  if (!std::isfinite(plain) || ::radians(plain) == radians)
    return plain;
  double below = plain, above = plain;
  // Walks outwards one representable double at a time on both sides, so the first match is the
  // nearest; at equal distance the lower one wins.
  for (int step = 0; step < 4; ++step)
  {
    below = std::nextafter(below, -HUGE_VAL);
    above = std::nextafter(above, HUGE_VAL);
    if (::radians(below) == radians)
      return below;
    if (::radians(above) == radians)
      return above;
  }
  // None of the eight neighbours converts back exactly, so the plain product stands.
  return plain;
}

template <class T>
void readValue(KaDbDxfFiler* pFiler, int code, T& value)
{
  // The branch is chosen by the type at compile time, but a double still asks its group code at
  // run time: an angle group of 45 is stored as 0.785398 radians, any other real as read.
  if constexpr (std::is_same_v<T, double>)
    value = KaDxfCode::_getType(code) == KaDxfCode::kAngle ? radians(pFiler->rdAngle()) : pFiler->rdDouble();
  else if constexpr (std::is_same_v<T, KaString>)
    value = pFiler->rdString();
  else if constexpr (std::is_same_v<T, KaDbHardPointerId>)
    value = pFiler->rdObjectId();
  else if constexpr (std::is_same_v<T, KaCmColor>)
  {
    // Read as a signed number first, so that -1 becomes index 0 here; cast straight to KaUInt16 it
    // would turn into 65535.
    const int index = readInteger(pFiler, code);
    value.setColorIndex(static_cast<KaUInt16>(index < 0 || index > KaCmColor::MaxColorIndex ? 0 : index));
  }
  else if constexpr (std::is_same_v<T, bool>)
    value = readInteger(pFiler, code) != 0;
  else
    value = static_cast<T>(readInteger(pFiler, code));
}

// Counterpart of readValue. A colour goes out as its index alone, and a null reference writes no
// group at all, so the number of groups differs from record to record.
template <class T>
void writeValue(KaDbDxfFiler* pFiler, int code, const T& value)
{
  if constexpr (std::is_same_v<T, double>)
  {
    // DIMJOGANG: degrees in files, radians here.
    if (KaDxfCode::_getType(code) == KaDxfCode::kAngle)
      pFiler->wrAngle(code, degrees(value));
    else
      pFiler->wrDouble(code, value);
  }
  else if constexpr (std::is_same_v<T, KaString>)
    pFiler->wrString(code, value);
  else if constexpr (std::is_same_v<T, KaDbHardPointerId>)
  {
    // A null reference is left out, as a file without the group reads.
    if (!value.isNull())
      pFiler->wrObjectId(code, value);
  }
  else if constexpr (std::is_same_v<T, KaCmColor>)
    writeInteger(pFiler, code, value.colorIndex());
  else if constexpr (std::is_same_v<T, KaUInt16> || std::is_same_v<T, KaUInt8>)
    writeInteger(pFiler, code, static_cast<int>(value));
  else
    writeInteger(pFiler, code, static_cast<int>(value));
}

// Whether a variable holds what a fresh record of either measurement holds: such a value says nothing
// a version without the variable loses.
template <class T>
bool isDefault(const T& value, const T& imperial, const T& metric)
{
  // Reals within what a file's digits give (DIMJOGANG is 44.999999999974 degrees in many files).
  if constexpr (std::is_same_v<T, double>)
    return std::fabs(value - imperial) <= 1e-9 * std::fabs(imperial) || std::fabs(value - metric) <= 1e-9 * std::fabs(metric);
  else
    return value == imperial || value == metric;
}

// Codes under which decomposeObject reports an arrow name that found no block; the order is that
// of m_arrowNames, so slot 1 (DIMBLK1) is 343.
const int kArrowIdCodes[3] = {342, 343, 344};

// Serves both DXF forms: the class description calls it as a custom step and dxfOutFields_R12
// calls it directly. What goes out is decided by the filer's version alone, through dxfFrom.
void dxfOutVariables(const Record* pRecord, KaDbDxfFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pRecord);
  const KaDimensionInfo& d = p->m_info;
  const int version = pFiler->dwgVersion();
  const bool legacy = version <= kR14; // names of arrow blocks, DIMFIT, DIMUNIT
  const auto admits = [&](int code) { return version >= dxfFrom(code); };
  pFiler->wrString(3, d.dimpost());
  pFiler->wrString(4, d.dimapost());
  if (legacy)
    for (int i = 0; i < 3; ++i)
    {
      // A block that is known gives its present name, which may differ from the name once read;
      // the stored name is used only where the id is null.
      const KaDbHardPointerId ids[3] = {d.dimblk(), d.dimblk1(), d.dimblk2()};
      KaString name = p->m_arrowNames[i];
      if (!ids[i].isNull())
        name = KaDbSymUtil::getSymbolName(ids[i]);
      pFiler->wrString(5 + i, name);
    }
  // The rest in the order of their group codes; the arrow blocks by id follow only newer versions.
  struct Entry
  {
    // The code is passed back to the function as an argument, because a lambda without captures is
    // what converts to a plain function pointer.
    int code;
    void (*write)(const KaDimensionInfo&, KaDbDxfFiler*, int);
  };
  // Built and sorted once, on the first call, and shared by all records after that. Codes up to 7
  // are kept out because groups 3 to 7 are written above by hand.
  static const std::vector<Entry> kOrdered = [] {
    std::vector<Entry> entries;
#define KA_DIM_STYLE_OUT(Name, name, Type, Code, ...)                                                     \
  if (Code > 7)                                                                                          \
    entries.push_back({Code, [](const KaDimensionInfo& info, KaDbDxfFiler* pF, int c) { writeValue<Type>(pF, c, info.name()); }});
    KA_DIMENSION_VARIABLES(KA_DIM_STYLE_OUT)
#undef KA_DIM_STYLE_OUT
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.code < b.code; });
    return entries;
  }();
  for (const Entry& e : kOrdered)
  {
    if (!admits(e.code))
      continue;
    // DIMUNIT rides on the entry for 271, which puts 270 in code order and under the same version
    // check: R13 and R14 get it, while R12 has already skipped the entry because dxfFrom(271) is
    // kR13.
    if (e.code == 271 && legacy)
      pFiler->wrInt16(270, static_cast<KaInt16>(d.dimunit()));
    // DIMFIT is placed the same way, just ahead of 288.
    if (e.code == 288 && legacy)
      pFiler->wrInt8(287, static_cast<KaInt8>(d.dimfit()));
    e.write(d, pFiler, e.code);
  }
}

// Runs of variables both DWG forms file alike, in their order.
template <class T>
struct DwgVariable
{
  // Member pointers do not convert between value types, so a variable fits in a run only if its
  // getter returns exactly T and its setter takes exactly T.
  T (KaDimensionInfo::*get)() const;
  void (KaDimensionInfo::*set)(T);
};

#define KA_DWG_VARIABLE(name, Name) {&KaDimensionInfo::name, &KaDimensionInfo::set##Name}
// The array order is the file order, for R14 and older as well as for 2000 and later. A member
// moved or inserted shifts the rest of the record when it is read. The sizes are two runs because
// the later layout files flags and other fields between them, where the older one has them back to
// back.
constexpr DwgVariable<double> kSizes[] = {
    KA_DWG_VARIABLE(dimscale, Dimscale), KA_DWG_VARIABLE(dimasz, Dimasz), KA_DWG_VARIABLE(dimexo, Dimexo),
    KA_DWG_VARIABLE(dimdli, Dimdli), KA_DWG_VARIABLE(dimexe, Dimexe), KA_DWG_VARIABLE(dimrnd, Dimrnd),
    KA_DWG_VARIABLE(dimdle, Dimdle), KA_DWG_VARIABLE(dimtp, Dimtp), KA_DWG_VARIABLE(dimtm, Dimtm)};
constexpr DwgVariable<double> kTextSizes[] = {
    KA_DWG_VARIABLE(dimtxt, Dimtxt), KA_DWG_VARIABLE(dimcen, Dimcen), KA_DWG_VARIABLE(dimtsz, Dimtsz),
    KA_DWG_VARIABLE(dimaltf, Dimaltf), KA_DWG_VARIABLE(dimlfac, Dimlfac), KA_DWG_VARIABLE(dimtvp, Dimtvp),
    KA_DWG_VARIABLE(dimtfac, Dimtfac), KA_DWG_VARIABLE(dimgap, Dimgap)};
// Two runs of flags rather than one: the older layout puts DIMALT between them, the later one a
// longer stretch that ends with DIMALTD.
constexpr DwgVariable<bool> kLimitFlags[] = {
    KA_DWG_VARIABLE(dimtol, Dimtol), KA_DWG_VARIABLE(dimlim, Dimlim), KA_DWG_VARIABLE(dimtih, Dimtih),
    KA_DWG_VARIABLE(dimtoh, Dimtoh), KA_DWG_VARIABLE(dimse1, Dimse1), KA_DWG_VARIABLE(dimse2, Dimse2)};
constexpr DwgVariable<bool> kFitFlags[] = {
    KA_DWG_VARIABLE(dimtofl, Dimtofl), KA_DWG_VARIABLE(dimsah, Dimsah), KA_DWG_VARIABLE(dimtix, Dimtix),
    KA_DWG_VARIABLE(dimsoxd, Dimsoxd)};
#undef KA_DWG_VARIABLE

// The length N comes from the array itself, so a run is read and written whole. Only bool has a
// branch of its own; a run of another type would go through rdDouble.
template <class T, std::size_t N>
void readVariables(KaDimensionInfo& d, KaDbDwgFiler* pFiler, const DwgVariable<T> (&run)[N])
{
  for (const DwgVariable<T>& v : run)
    if constexpr (std::is_same_v<T, bool>)
      (d.*v.set)(pFiler->rdBool());
    else
      (d.*v.set)(pFiler->rdDouble());
}

template <class T, std::size_t N>
void writeVariables(const KaDimensionInfo& d, KaDbDwgFiler* pFiler, const DwgVariable<T> (&run)[N])
{
  for (const DwgVariable<T>& v : run)
    if constexpr (std::is_same_v<T, bool>)
      pFiler->wrBool((d.*v.get)());
    else
      pFiler->wrDouble((d.*v.get)());
}

// DWG fields carry no codes, so position and width are all that tell one value from the next. Each
// read here must match a write in dwgOutVariables at the same place, under the same version check.
KaResult dwgInVariables(Record* pRecord, KaDbDwgFiler* pFiler)
{
  KaDimensionInfo& d = Impl::getImpl(pRecord)->m_info;
  const int version = pFiler->dwgVersion();
  // Up to 2000 a colour is its index alone.
  auto color = [&] {
    KaCmColor c;
    if (version > k2000)
      c.dwgIn(pFiler);
    else
    {
      // Signed, so that a negative index is caught and becomes 0 before the cast to an unsigned
      // type.
      const KaInt16 index = pFiler->rdInt16();
      c.setColorIndex(static_cast<KaUInt16>(index < 0 || index > KaCmColor::MaxColorIndex ? 0 : index));
    }
    return c;
  };
  // The older layout puts flags and small numbers first, then sizes, then texts. It names the
  // arrow blocks as text and its only id is the text style.
  if (version <= kR14)
  {
    readVariables(d, pFiler, kLimitFlags);
    d.setDimalt(pFiler->rdBool());
    readVariables(d, pFiler, kFitFlags);
    d.setDimaltd(pFiler->rdUInt8());
    d.setDimzin(pFiler->rdUInt8());
    d.setDimsd1(pFiler->rdBool());
    d.setDimsd2(pFiler->rdBool());
    d.setDimtolj(pFiler->rdUInt8());
    d.setDimjust(pFiler->rdUInt8());
    // DIMFIT stands here and DIMUNIT further down; the later layout files neither and reads
    // DIMATFIT, DIMTMOVE, DIMLUNIT and DIMFRAC instead.
    d.setDimfit(pFiler->rdUInt8());
    d.setDimupt(pFiler->rdBool());
    d.setDimtzin(pFiler->rdUInt8());
    d.setDimaltz(pFiler->rdUInt8());
    d.setDimalttz(pFiler->rdUInt8());
    d.setDimtad(pFiler->rdUInt8());
    d.setDimunit(pFiler->rdInt16());
    d.setDimaunit(pFiler->rdInt16());
    d.setDimdec(pFiler->rdInt16());
    d.setDimtdec(pFiler->rdInt16());
    d.setDimaltu(pFiler->rdInt16());
    d.setDimalttd(pFiler->rdInt16());
    readVariables(d, pFiler, kSizes);
    readVariables(d, pFiler, kTextSizes);
    d.setDimpost(pFiler->rdString());
    d.setDimapost(pFiler->rdString());
    // The names are only stored while the fields are read. Looking up their blocks waits for
    // composeForLoad.
    KaString* names = Impl::getImpl(pRecord)->m_arrowNames;
    for (int i = 0; i < 3; ++i)
      names[i] = pFiler->rdString();
    d.setDimclrd(color());
    d.setDimclre(color());
    d.setDimclrt(color());
    d.setDimtxsty(pFiler->rdHardPointerId());
    return eOk;
  }
  d.setDimpost(pFiler->rdString());
  d.setDimapost(pFiler->rdString());
  readVariables(d, pFiler, kSizes);
  // These four sit in the middle of the record, so reading them from a 2000 file would consume the
  // flags that follow. For such a file this function leaves the members as they were.
  if (version >= k2007)
  {
    d.setDimfxl(pFiler->rdDouble());
    d.setDimjogang(pFiler->rdDouble());
    d.setDimtfill(pFiler->rdInt16());
    d.setDimtfillclr(color());
  }
  readVariables(d, pFiler, kLimitFlags);
  d.setDimtad(pFiler->rdInt16());
  // This layout files small numbers as 16 bits where the older one uses a byte; the cast brings
  // the value back to the variable's own width.
  d.setDimzin(static_cast<KaUInt8>(pFiler->rdInt16()));
  d.setDimazin(pFiler->rdInt16());
  if (version >= k2007)
    d.setDimarcsym(pFiler->rdInt16());
  readVariables(d, pFiler, kTextSizes);
  d.setDimaltrnd(pFiler->rdDouble());
  d.setDimalt(pFiler->rdBool());
  d.setDimaltd(static_cast<KaUInt16>(pFiler->rdInt16()));
  readVariables(d, pFiler, kFitFlags);
  d.setDimclrd(color());
  d.setDimclre(color());
  d.setDimclrt(color());
  d.setDimadec(pFiler->rdInt16());
  d.setDimdec(pFiler->rdInt16());
  d.setDimtdec(pFiler->rdInt16());
  d.setDimaltu(pFiler->rdInt16());
  d.setDimalttd(pFiler->rdInt16());
  d.setDimaunit(pFiler->rdInt16());
  d.setDimfrac(pFiler->rdInt16());
  d.setDimlunit(pFiler->rdInt16());
  d.setDimdsep(pFiler->rdInt16());
  d.setDimtmove(pFiler->rdInt16());
  d.setDimjust(static_cast<KaUInt16>(pFiler->rdInt16()));
  d.setDimsd1(pFiler->rdBool());
  d.setDimsd2(pFiler->rdBool());
  d.setDimtolj(static_cast<KaUInt8>(pFiler->rdInt16()));
  d.setDimtzin(static_cast<KaUInt8>(pFiler->rdInt16()));
  d.setDimaltz(static_cast<KaUInt8>(pFiler->rdInt16()));
  d.setDimalttz(static_cast<KaUInt8>(pFiler->rdInt16()));
  d.setDimupt(pFiler->rdBool());
  d.setDimatfit(pFiler->rdInt16());
  if (version >= k2007)
    d.setDimfxlon(pFiler->rdBool());
  if (version >= k2010)
  {
    d.setDimtxtdirection(pFiler->rdBool());
    d.setDimaltmzf(pFiler->rdDouble());
    d.setDimaltmzs(pFiler->rdString());
    d.setDimmzf(pFiler->rdDouble());
    d.setDimmzs(pFiler->rdString());
  }
  d.setDimlwd(static_cast<KaDb::LineWeight>(pFiler->rdInt16()));
  d.setDimlwe(static_cast<KaDb::LineWeight>(pFiler->rdInt16()));
  // References come last, after all plain values, and their order is as fixed as that of the rest.
  d.setDimtxsty(pFiler->rdHardPointerId());
  d.setDimldrblk(pFiler->rdHardPointerId());
  d.setDimblk(pFiler->rdHardPointerId());
  d.setDimblk1(pFiler->rdHardPointerId());
  d.setDimblk2(pFiler->rdHardPointerId());
  // The line type ids were added at the tail, so an older record simply ends with DIMBLK2.
  if (version >= k2007)
  {
    d.setDimltype(pFiler->rdHardPointerId());
    d.setDimltex1(pFiler->rdHardPointerId());
    d.setDimltex2(pFiler->rdHardPointerId());
  }
  return eOk;
}

// Writes exactly the sequence dwgInVariables reads, with the same split at R14 and the same
// insertions at 2007 and 2010. A field added to one function without the other misplaces
// everything behind it.
void dwgOutVariables(const Record* pRecord, KaDbDwgFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pRecord);
  const KaDimensionInfo& d = p->m_info;
  const int version = pFiler->dwgVersion();
  if (version <= kR14)
  {
    writeVariables(d, pFiler, kLimitFlags);
    pFiler->wrBool(d.dimalt());
    writeVariables(d, pFiler, kFitFlags);
    // The older layout gives these variables one byte, so the wider ones are narrowed on the way
    // out.
    pFiler->wrUInt8(static_cast<KaUInt8>(d.dimaltd()));
    pFiler->wrUInt8(d.dimzin());
    pFiler->wrBool(d.dimsd1());
    pFiler->wrBool(d.dimsd2());
    pFiler->wrUInt8(d.dimtolj());
    pFiler->wrUInt8(static_cast<KaUInt8>(d.dimjust()));
    pFiler->wrUInt8(static_cast<KaUInt8>(d.dimfit()));
    pFiler->wrBool(d.dimupt());
    pFiler->wrUInt8(d.dimtzin());
    pFiler->wrUInt8(d.dimaltz());
    pFiler->wrUInt8(d.dimalttz());
    pFiler->wrUInt8(static_cast<KaUInt8>(d.dimtad()));
    pFiler->wrInt16(static_cast<KaInt16>(d.dimunit()));
    pFiler->wrInt16(d.dimaunit());
    pFiler->wrInt16(d.dimdec());
    pFiler->wrInt16(d.dimtdec());
    pFiler->wrInt16(d.dimaltu());
    pFiler->wrInt16(d.dimalttd());
    writeVariables(d, pFiler, kSizes);
    writeVariables(d, pFiler, kTextSizes);
    pFiler->wrString(d.dimpost());
    pFiler->wrString(d.dimapost());
    const KaDbHardPointerId ids[3] = {d.dimblk(), d.dimblk1(), d.dimblk2()};
    // The block's present name comes before the stored one, as in dxfOutVariables. A name that
    // never found a block thus goes back to an older file as it was read.
    for (int i = 0; i < 3; ++i)
      pFiler->wrString(ids[i].isNull() ? p->m_arrowNames[i] : KaDbSymUtil::getSymbolName(ids[i]));
    // The reader takes a single 16 bit index here in this layout, so dwgOut has to write just that
    // for a filer of these versions.
    d.dimclrd().dwgOut(pFiler);
    d.dimclre().dwgOut(pFiler);
    d.dimclrt().dwgOut(pFiler);
    pFiler->wrHardPointerId(d.dimtxsty());
    return;
  }
  pFiler->wrString(d.dimpost());
  pFiler->wrString(d.dimapost());
  writeVariables(d, pFiler, kSizes);
  if (version >= k2007)
  {
    pFiler->wrDouble(d.dimfxl());
    pFiler->wrDouble(d.dimjogang());
    pFiler->wrInt16(d.dimtfill());
    d.dimtfillclr().dwgOut(pFiler);
  }
  writeVariables(d, pFiler, kLimitFlags);
  pFiler->wrInt16(d.dimtad());
  pFiler->wrInt16(d.dimzin());
  pFiler->wrInt16(d.dimazin());
  if (version >= k2007)
    pFiler->wrInt16(d.dimarcsym());
  writeVariables(d, pFiler, kTextSizes);
  pFiler->wrDouble(d.dimaltrnd());
  pFiler->wrBool(d.dimalt());
  pFiler->wrInt16(static_cast<KaInt16>(d.dimaltd()));
  writeVariables(d, pFiler, kFitFlags);
  d.dimclrd().dwgOut(pFiler);
  d.dimclre().dwgOut(pFiler);
  d.dimclrt().dwgOut(pFiler);
  // Eleven values in the order of the reads from DIMADEC to DIMJUST. A braced list needs one
  // element type, hence the cast on DIMJUST, the only one that is not a KaInt16.
  for (KaInt16 v : {d.dimadec(), d.dimdec(), d.dimtdec(), d.dimaltu(), d.dimalttd(), d.dimaunit(), d.dimfrac(),
                    d.dimlunit(), d.dimdsep(), d.dimtmove(), static_cast<KaInt16>(d.dimjust())})
    pFiler->wrInt16(v);
  pFiler->wrBool(d.dimsd1());
  pFiler->wrBool(d.dimsd2());
  // Bytes in memory, but written as 16 bits because the reader takes them with rdInt16.
  for (KaUInt8 v : {d.dimtolj(), d.dimtzin(), d.dimaltz(), d.dimalttz()})
    pFiler->wrInt16(v);
  pFiler->wrBool(d.dimupt());
  pFiler->wrInt16(d.dimatfit());
  if (version >= k2007)
    pFiler->wrBool(d.dimfxlon());
  if (version >= k2010)
  {
    pFiler->wrBool(d.dimtxtdirection());
    pFiler->wrDouble(d.dimaltmzf());
    pFiler->wrString(d.dimaltmzs());
    pFiler->wrDouble(d.dimmzf());
    pFiler->wrString(d.dimmzs());
  }
  pFiler->wrInt16(static_cast<KaInt16>(d.dimlwd()));
  pFiler->wrInt16(static_cast<KaInt16>(d.dimlwe()));
  // Null ids are written too, unlike in DXF: the reader expects five references here whatever they
  // hold.
  for (const KaDbHardPointerId& id : {d.dimtxsty(), d.dimldrblk(), d.dimblk(), d.dimblk1(), d.dimblk2()})
    pFiler->wrHardPointerId(id);
  if (version >= k2007)
    for (const KaDbHardPointerId& id : {d.dimltype(), d.dimltex1(), d.dimltex2()})
      pFiler->wrHardPointerId(id);
}
} // namespace

template <>
struct KaDbClassDescription<KaDbDimStyleTableRecord>
{
  using Base = KaDbSymbolTableRecord;
  using Impl = KaDbDimStyleTableRecordImpl;
  using ImplBase = KaDbSymbolTableRecordImpl;
  // The read state named here is the one dxfReadData looks at to tell whether a group belongs to
  // the variables.
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_classDxfRead;
  // The variables live in the embedded dimension-variable record, whose table drives their groups;
  // their DWG order differs before and after 2000.
  static constexpr auto kSteps =
      std::tuple_cat(kaSymbolRecordSteps<KaDbDimStyleTableRecord>(L"AcDbDimStyleTableRecord"),
                     std::tuple(kaCustom<Record>("dimension variables", &dwgInVariables, &dwgOutVariables, nullptr,
                                                 &dxfOutVariables)));
  // Stops the build when kadbDescriptionIsSound rejects the step list.
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_DB_DEFINE_FIXED_MEMBERS(KaDbDimStyleTableRecord, KaDbSymbolTableRecord, 69);

KaDbDimStyleTableRecordImpl* KaDbDimStyleTableRecordImpl::getImpl(const KaDbDimStyleTableRecord* pRecord)
{
  // A const record still yields a writable implementation, so the read and write checks are up to
  // the callers. The cast is unchecked and relies on the constructors having installed this type.
  return static_cast<KaDbDimStyleTableRecordImpl*>(KaDbObjectImpl::getImpl(pRecord));
}

void KaDbDimStyleTableRecordImpl::setDefVar(KaDb::MeasurementValue measurement)
{
  m_info.setDefaultVar(measurement);
  // A name left from an earlier read would outlive the reset, and where the new id is null a later
  // save would write it or make a block for it.
  for (KaString& name : m_arrowNames)
    name = KaString();
}

void KaDbDimStyleTableRecordImpl::setDimensionInfo(const KaDimensionInfo& info)
{
  m_info = info;
  // The stored names belong to the variables just replaced, so they go with them.
  for (KaString& name : m_arrowNames)
    name = KaString();
}

void KaDbDimStyleTableRecordImpl::setDefVar(KaDbDimStyleTableRecord* pRecord, KaDb::MeasurementValue measurement)
{
  if (!pRecord)
    throw KaError(eNullObjectPointer);
  getImpl(pRecord)->setDefVar(measurement);
}

void KaDbDimStyleTableRecordImpl::setDimensionInfo(KaDbDimStyleTableRecord* pRecord, const KaDimensionInfo* pInfo)
{
  if (!pRecord || !pInfo)
    throw KaError(eNullObjectPointer);
  getImpl(pRecord)->setDimensionInfo(*pInfo);
}

void KaDbDimStyleTableRecordImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbSymbolTableRecordImpl::audit(pAudit);
  // The base class audit runs in any case; the variables are judged only with an audit to report
  // to and a database to look up references in.
  if (!pAudit || !database())
    return;
  // auditDimInfo wants the record as an object, and the implementation opens it by its own id;
  // pSelf holds it until the audit of the variables is done.
  KaDbObjectPtr pSelf = m_id.openObject(KaDb::kForRead, true);
  m_info.auditDimInfo(pAudit, database(), pSelf.get());
}

void KaDbDimStyleTableRecordImpl::readGroup(KaDbDxfFiler* pFiler, int groupCode)
{
  // These codes are settled ahead of the table's switch. Put into one switch with it, a table row
  // of the same code would be a duplicate label and fail to compile.
  switch (groupCode)
  {
  case 5:
  case 6:
  case 7:
    // Group 5 fills slot 0 (DIMBLK), 6 slot 1 (DIMBLK1) and 7 slot 2 (DIMBLK2).
    m_arrowNames[groupCode - 5] = pFiler->rdString();
    return;
  case 270:
    m_info.setDimunit(readInteger(pFiler, groupCode));
    return;
  case 287:
    m_info.setDimfit(readInteger(pFiler, groupCode));
    return;
  case 295:
  case 296:
  case 297:
  case 298:
    return; // no DXF form: a file's group of these codes is no value of ours
  default:
    break;
  }
  switch (groupCode)
  {
// Each row of the table becomes one case, so a new variable is read without further code here, and
// two rows with the same code do not compile.
#define KA_DIM_STYLE_IN(Name, name, Type, Code, ...) \
  case Code:                                         \
  {                                                  \
    Type value = m_info.name();                      \
    readValue<Type>(pFiler, groupCode, value);       \
    m_info.set##Name(value);                         \
    return;                                          \
  }
    KA_DIMENSION_VARIABLES(KA_DIM_STYLE_IN)
#undef KA_DIM_STYLE_IN
  default:
    // A group that is neither legacy nor in the table is passed over without an error.
    return;
  }
}

int KaDbDimStyleTableRecordImpl::dxfReadData(void* pFilerData, int groupCode, void* pData)
{
  // Decides who gets a group. The described reader takes everything while the section is negative,
  // and later the markers, the name and the first 70. With 100, 2, 70, 70 in a file, the first 70
  // is the record's flags; the second finds m_dxfFlagsRead set and goes to readGroup as
  // DIMTFILLCLR.
  if (m_classDxfRead.section < 0 || groupCode == 100 || groupCode == 2 || (groupCode == 70 && !m_dxfFlagsRead))
  {
    // A 70 that comes while the section is still negative does not count as the flags, so the next
    // one is still read as such.
    m_dxfFlagsRead = m_dxfFlagsRead || (groupCode == 70 && m_classDxfRead.section >= 0);
    return kadbDescribedDxfReadData<KaDbDimStyleTableRecord>(this, pFilerData, groupCode, pData);
  }
  readGroup(static_cast<KaDbDxfFiler*>(pFilerData), groupCode);
  return 0;
}

void KaDbDimStyleTableRecordImpl::resolveArrowNames()
{
  if (!database())
    return;
  // Works on copies and sets all three at the end; a slot whose name is empty or finds nothing
  // gets its own id back.
  KaDbHardPointerId ids[3] = {m_info.dimblk(), m_info.dimblk1(), m_info.dimblk2()};
  for (int i = 0; i < 3; ++i)
  {
    if (m_arrowNames[i].isEmpty())
      continue;
    KaDbObjectId id;
    try
    {
      id = KaDmUtil::findArrowId(m_arrowNames[i], database());
    }
    catch (const KaError&)
    {
      continue; // a block table the file module carries: the name stays
    }
    // No block of that name in the drawing: the name is kept, so a save can still write it or make
    // its block.
    if (id.isNull())
      continue;
    ids[i] = id;
    // From here the id speaks for the arrow. An emptied name also keeps makeBuiltInArrows and the
    // warnings in decomposeObject away from this slot.
    m_arrowNames[i] = KaString();
  }
  m_info.setDimblk(ids[0]);
  m_info.setDimblk1(ids[1]);
  m_info.setDimblk2(ids[2]);
}

void KaDbDimStyleTableRecordImpl::composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType,
                                                 KaDb::DwgVersion version)
{
  KaDbSymbolTableRecordImpl::composeForLoad(pObject, saveType, version);
  // Called for each version: a newer file brings no names, and empty slots are skipped.
  resolveArrowNames();
}

void KaDbDimStyleTableRecordImpl::makeBuiltInArrows(KaDbObject* pObject)
{
  if (!database())
    return;
  KaDbHardPointerId ids[3] = {m_info.dimblk(), m_info.dimblk1(), m_info.dimblk2()};
  bool made = false;
  for (int i = 0; i < 3; ++i)
  {
    // Three conditions must hold: a name was kept, no block stands for it, and it is one of the
    // built-in arrows. Other names cannot be made up and stay for decomposeObject to report.
    if (m_arrowNames[i].isEmpty() || !ids[i].isNull() || !KaDmUtil::isBuiltInArrow(m_arrowNames[i]))
      continue;
    KaDbObjectId id;
    try
    {
      // Where resolveArrowNames only looks with findArrowId, this call can add a block to the
      // drawing, which is why it is left to a save that needs ids.
      id = KaDmUtil::getArrowId(m_arrowNames[i], database());
    }
    catch (const KaError&)
    {
      continue; // no entity module or no block table: the name is named as left out below
    }
    if (id.isNull())
      continue;
    // The message quotes the stored name, so it has to go out before the name is cleared below.
    if (KaDbHostAppServices* pHost = database()->appServices())
      pHost->warning(kaDbGetWarningName(pObject->objectId()) + L": arrow block \"" + KaDbSymUtil::getSymbolName(id) +
                     L"\" made for its arrow \"" + m_arrowNames[i] + L"\", the drawing had no block of it");
    ids[i] = id;
    m_arrowNames[i] = KaString();
    made = true;
  }
  // Nothing was made, so m_info is left untouched.
  if (!made)
    return;
  m_info.setDimblk(ids[0]);
  m_info.setDimblk1(ids[1]);
  m_info.setDimblk2(ids[2]);
}

bool KaDbDimStyleTableRecordImpl::decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType,
                                                  KaDb::DwgVersion version)
{
  // What a version's DIMSTYLE cannot hold is named, unless it holds the value of a fresh record.
  std::vector<int> codes;
  // dwgOutVariables has one layout for R14 and older, so an R12 DWG holds what R13 does. A changed
  // variable of group 271 is therefore not reported for an R12 DWG, but it is for an R12 DXF.
  const int from = saveType == KaDb::kDwg && version < kR13 ? kR13 : version;
#define KA_DIM_STYLE_LOST(Name, name, Type, Code, Imperial, Metric, ...)                                   \
  if (from < dxfFrom(Code) && !isDefault<Type>(m_info.name(), Type(Imperial), Type(Metric)))               \
    codes.push_back(Code);
  KA_DIMENSION_VARIABLES(KA_DIM_STYLE_LOST)
#undef KA_DIM_STYLE_LOST
  // Versions that point at block records get the built-in arrow blocks the names want, made now; other
  // names that found no block have no place there.
  if (version > kR14)
    makeBuiltInArrows(pObject);
  // Must follow makeBuiltInArrows, which empties the names it finds blocks for; checked earlier, a
  // built-in arrow would be reported as lost. R14 and older write the names as text and lose
  // nothing.
  if (version > kR14)
    for (int i = 0; i < 3; ++i)
      if (!m_arrowNames[i].isEmpty() && KaDbObjectId(i == 0   ? m_info.dimblk()
                                                     : i == 1 ? m_info.dimblk1()
                                                              : m_info.dimblk2())
                                            .isNull())
        codes.push_back(kArrowIdCodes[i]);
  if (!codes.empty() && saveType != KaDb::kDwg)
    KaDbAbstractViewTableRecordImpl::warnGroupsLeftOut(pObject, codes, version);
  else if (!codes.empty())
    if (KaDbHostAppServices* pHost = database() ? database()->appServices() : nullptr)
    {
      KaString list;
      // Joins the codes as "49, 50", in table order with the arrow codes last.
      for (int code : codes)
        list += (list.isEmpty() ? KaString() : KaString(L", ")) + KaString().format(L"%d", code);
      pHost->warning(kaDbGetWarningName(pObject->objectId()) + L": variables of groups " + list +
                     L" left out, DWG " + KaDb::DwgVersionToStr(version) + L" cannot hold them");
    }
  // A loss is only reported: the save goes on, and the result is the base class's own.
  return KaDbSymbolTableRecordImpl::decomposeObject(pObject, saveType, version);
}

KaDbDimStyleTableRecord::KaDbDimStyleTableRecord() : KaDbSymbolTableRecord(new KaDbDimStyleTableRecordImpl) {}

// A derived record must pass a KaDbDimStyleTableRecordImpl or a class derived from it, since
// getImpl casts without a check.
KaDbDimStyleTableRecord::KaDbDimStyleTableRecord(KaDbSymbolTableRecordImpl* pImpl) : KaDbSymbolTableRecord(pImpl) {}

// Each accessor checks the open mode before it touches m_info; the move lets a text pass on
// without another copy.
#define KA_DIM_STYLE_ACCESSORS(Name, name, Type, ...)          \
  Type KaDbDimStyleTableRecord::name() const                   \
  {                                                            \
    assertReadEnabled();                                       \
    return Impl::getImpl(this)->m_info.name();                 \
  }                                                            \
  void KaDbDimStyleTableRecord::set##Name(Type value)          \
  {                                                            \
    assertWriteEnabled();                                      \
    Impl::getImpl(this)->m_info.set##Name(std::move(value));   \
  }
KA_DIMENSION_VARIABLES(KA_DIM_STYLE_ACCESSORS)
#undef KA_DIM_STYLE_ACCESSORS

int KaDbDimStyleTableRecord::dimfit() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_info.dimfit();
}

// DIMFIT and DIMUNIT have accessors written out because the table generates none for them; a row
// of that name would define the function twice.
void KaDbDimStyleTableRecord::setDimfit(int value)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_info.setDimfit(value);
}

int KaDbDimStyleTableRecord::dimunit() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_info.dimunit();
}

void KaDbDimStyleTableRecord::setDimunit(int value)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_info.setDimunit(value);
}

KaString KaDbDimStyleTableRecord::arrowBlockName(int which) const
{
  assertReadEnabled();
  // An index outside 0 to 2 gives an empty text, the same answer as a slot without a name.
  return which >= 0 && which < 3 ? Impl::getImpl(this)->m_arrowNames[which] : KaString();
}

KaResult KaDbDimStyleTableRecord::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbDimStyleTableRecord::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbDimStyleTableRecord::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  // A record can be read more than once. Were the flag still set from the last time, the first 70
  // of this read would land in DIMTFILLCLR instead of the record's flags.
  Impl::getImpl(this)->m_dxfFlagsRead = false;
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbDimStyleTableRecord::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}

KaResult KaDbDimStyleTableRecord::dxfInFields_R12(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_dxfFlagsRead = false;
  return KaDbSymbolTableRecord::dxfInFields_R12(pFiler);
}

void KaDbDimStyleTableRecord::dxfOutFields_R12(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  KaDbSymbolTableRecord::dxfOutFields_R12(pFiler);
  // The variables follow the base class's groups, from the same writer as the newer form; for R12,
  // dxfFrom drops the codes from 270 up and those listed with later versions.
  dxfOutVariables(this, pFiler);
}
