/*
 * Moves header variables between DXF groups and the database by way of tables built from macro
 * lists. kEntries holds, by core id, the functions that read, write and spell each variable
 * through the Conv of its stored type. kFileVariables holds the names, bindings, versions and
 * codes files use, checked against the core's tables while compiling. Names are looked up in maps
 * built on first use, after which load() converts groups into the database and save() converts
 * back under the codes of a form. valueForm() picks out the groups that make up a value or leaves
 * a form of zeros for save() to fill.
 */
#include "KaDxfHeader.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbHeaderVariables.h"
#include "KaDbHostAppServices.h"
#include "KaDimensionInfo.h"
#include "KaDxfCodePage.h"
#include "KaDxfGroupReader.h"
#include "KaDxfHeaderVariables.inc"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace
{
using Group = KaDxfGroupList::Group;

// False for an empty list, which callers take as no value to read or no code to write under.
bool firstGroup(const KaDxfGroupList& list, Group& g)
{
  KaDxfGroupList::Cursor c(list);
  return c.next(g);
}

// The shortest text that reads back as the same double, so 0.1 gives "0.1". The longest such text
// has 24 characters, so the buffer holds it and ec needs no test.
std::string realText(double v)
{
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, v);
  return std::string(text, static_cast<std::size_t>(end - text));
}

KaString utf8(std::string_view text)
{
  return KaDxfCodePage::toKaString(text);
}

// A group's value as a message shows it.
KaString spelled(const Group& g)
{
  switch (g.kind)
  {
  case KaDxfGroupKind::kString:
  case KaDxfGroupKind::kBinary:
    return L"\"" + utf8(g.text.substr(0, 40)) + L"\"";
  case KaDxfGroupKind::kReal:
    return utf8(realText(g.real));
  default:
    return utf8(std::to_string(g.integer));
  }
}

KaString groupText(const Group& g)
{
  return KaString().format(L"group %d value %ls", g.code, spelled(g).c_str());
}

// A group as a number, whatever its kind: an integer, or else a real. False for text that is no number.
bool numberOf(const Group& g, bool& isInteger, KaInt64& i, double& d)
{
  switch (g.kind)
  {
  case KaDxfGroupKind::kReal:
    isInteger = false;
    d = g.real;
    return true;
  case KaDxfGroupKind::kString:
  case KaDxfGroupKind::kBinary:
  {
    const std::string_view t = KaDxfGroupReader::trim(g.text);
    const char* end = t.data() + t.size();
    // An integer is tried first so that large whole numbers keep all their digits, which a double
    // holds only up to 2^53. "12" ends here; "1e3" stops after the 1, so the second try reads it
    // as the real 1000. An integer too large for 64 bits falls through in the same way.
    auto [p1, e1] = std::from_chars(t.data(), end, i);
    if (!t.empty() && p1 == end && e1 == std::errc())
    {
      isInteger = true;
      return true;
    }
    auto [p2, e2] = std::from_chars(t.data(), end, d);
    isInteger = false;
    // All of the text must be used up, so "12 mm" is no number. from_chars also takes "inf" and
    // "nan", which isfinite turns away.
    return !t.empty() && p2 == end && e2 == std::errc() && std::isfinite(d);
  }
  default:
    isInteger = true;
    i = g.integer;
    return true;
  }
}

// The same for a value read: why names the group that is no number.
bool numberOf(const Group& g, bool& isInteger, KaInt64& i, double& d, KaString& why)
{
  if (numberOf(g, isInteger, i, d))
    return true;
  why = groupText(g) + L" is no number";
  return false;
}

// A real under the code of the form: text and reals as they are, an integer when it is one that fits.
void putReal(int code, double v, KaDxfGroupList::Builder& b, KaString& why)
{
  const KaDxfGroupKind::Kind kind = KaDxfGroupKind::of(code);
  if (kind == KaDxfGroupKind::kReal || kind == KaDxfGroupKind::kString || kind == KaDxfGroupKind::kBinary)
  {
    b.addReal(code, v);
    return;
  }
  KaInt64 lo = 0, hi = 0;
  KaDxfGroupKind::rangeOf(KaDxfGroupKind::of(code), lo, hi);
  KaInt64 i = 0;
  // Tested before the cast, which is undefined for a real outside the integer's range. The upper
  // bound is exclusive, so with a range ending at 32767 the value 32767.5 passes and is cut to
  // 32767. For a 64-bit hi the conversion rounds up to 2^63 and the added 1 is lost, which is
  // still the right bound.
  if (std::isfinite(v) && v >= static_cast<double>(lo) && v < static_cast<double>(hi) + 1.0)
    i = static_cast<KaInt64>(v);
  else
    i = std::isnan(v) ? 0 : v < 0 ? lo : hi;
  // Comparing back catches a lost fraction, a clamp and NaN alike, as NaN equals no number.
  if (static_cast<double>(i) != v)
    why.format(L"value %ls does not fit group %d, written as %lld", utf8(realText(v)).c_str(), code,
               static_cast<long long>(i));
  b.addInteger(code, i);
}

// The counterpart of putReal() for whole numbers; text codes get the digits. With a range of
// -32768 to 32767, 70000 goes out as 32767 and why says so; why is left alone when the value fits.
void putInteger(int code, KaInt64 v, KaDxfGroupList::Builder& b, KaString& why)
{
  const KaDxfGroupKind::Kind kind = KaDxfGroupKind::of(code);
  if (kind == KaDxfGroupKind::kReal || kind == KaDxfGroupKind::kString || kind == KaDxfGroupKind::kBinary)
  {
    if (kind == KaDxfGroupKind::kReal)
      b.addReal(code, static_cast<double>(v));
    else
      b.addText(code, std::to_string(v));
    return;
  }
  KaInt64 lo = 0, hi = 0;
  KaDxfGroupKind::rangeOf(KaDxfGroupKind::of(code), lo, hi);
  const KaInt64 i = std::clamp(v, lo, hi);
  if (i != v)
    why.format(L"value %lld does not fit group %d, written as %lld", static_cast<long long>(v), code,
               static_cast<long long>(i));
  b.addInteger(code, i);
}

// What a variable's groups gave: its value, its value changed (the reason says how) or nothing it
// can take (the database's value stays; the reason says why).
enum class In
{
  kStored,
  kChanged,
  kRejected,
};

// One converter per stored type; types without one are not handled (kMapped false).
template <class T, class Enable = void>
struct Conv
{
  // False makes the entry's kept false, so find() never returns it. The functions exist because
  // the entry macro names them for variables of every type.
  static constexpr bool kMapped = false;
  static constexpr std::size_t kGroups = 0;
  static In in(const KaDxfGroupList&, T&, KaString&) { return In::kRejected; }
  static void out(const T&, const KaDxfGroupList&, KaDxfGroupList::Builder&, KaString&) {}
  static KaString text(const T&) { return KaString(); }
};

template <class T>
struct Conv<T, std::enable_if_t<std::is_arithmetic_v<T> || std::is_enum_v<T>>>
{
  // U is the type whose limits bound the value: T itself, or an enum's underlying type. The trait
  // is chosen first and its ::type asked afterwards, because underlying_type has none for a type
  // that is no enum.
  static constexpr bool kMapped = true;
  static constexpr std::size_t kGroups = 1;
  using U = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type;

  // value is written only after the group has passed its tests, so a rejected read leaves it
  // alone. Groups after the first are ignored.
  static In in(const KaDxfGroupList& list, T& value, KaString& why)
  {
    Group g;
    if (!firstGroup(list, g))
    {
      why = L"no value";
      return In::kRejected;
    }
    bool isInteger = false;
    KaInt64 i = 0;
    double d = 0.0;
    if (!numberOf(g, isInteger, i, d, why))
      return In::kRejected;
    if constexpr (std::is_floating_point_v<T>)
    {
      value = isInteger ? static_cast<T>(i) : static_cast<T>(d);
      return In::kStored;
    }
    else
    {
      // Checked before any conversion: a real beyond the type's range converted is undefined.
      constexpr KaInt64 lo = std::is_same_v<U, bool> ? 0 : static_cast<KaInt64>(std::numeric_limits<U>::min());
      // i is signed, so for a type whose maximum exceeds INT64_MAX the top is cut to INT64_MAX.
      constexpr KaInt64 hi = std::is_same_v<U, bool> ? 1
                             : static_cast<KaUInt64>(std::numeric_limits<U>::max()) > static_cast<KaUInt64>(INT64_MAX)
                                 ? INT64_MAX
                                 : static_cast<KaInt64>(std::numeric_limits<U>::max());
      In result = In::kStored;
      if (!isInteger)
      {
        // Negated so that NaN, for which both comparisons are false, is rejected too. For a 16-bit
        // type 2.7 gives 2 with kChanged, 32767.5 gives 32767, and 32768.0 is rejected.
        if (!(d >= static_cast<double>(lo) && d < static_cast<double>(hi) + 1.0))
        {
          why = groupText(g) + L" out of range";
          return In::kRejected;
        }
        i = static_cast<KaInt64>(d);
        if (static_cast<double>(i) != d)
        {
          why = groupText(g) + L" is no whole number, read as " + utf8(std::to_string(i));
          result = In::kChanged;
        }
      }
      // Integer groups meet their range here for the first time. 70000 for a 16-bit type is
      // rejected and the database keeps its value, whereas putInteger() clamps on the way out.
      if (i < lo || i > hi)
      {
        why = groupText(g) + L" out of range";
        return In::kRejected;
      }
      value = static_cast<T>(static_cast<U>(i));
      return result;
    }
  }
  // form gives only the code to write under; its value is not looked at, and an empty form writes
  // nothing.
  static void out(const T& value, const KaDxfGroupList& form, KaDxfGroupList::Builder& b, KaString& why)
  {
    Group g;
    if (!firstGroup(form, g))
      return;
    if constexpr (std::is_floating_point_v<T>)
      putReal(g.code, static_cast<double>(value), b, why);
    else
      putInteger(g.code, static_cast<KaInt64>(static_cast<U>(value)), b, why);
  }
  static KaString text(const T& value)
  {
    if constexpr (std::is_floating_point_v<T>)
      return utf8(realText(static_cast<double>(value)));
    else
      return utf8(std::to_string(static_cast<KaInt64>(static_cast<U>(value))));
  }
};

template <>
struct Conv<KaString>
{
  static constexpr bool kMapped = true;
  static constexpr std::size_t kGroups = 1;
  // A string takes numbers without giving a reason: an integer 7 becomes "7" and a real 2.5
  // becomes "2.5". Groups of bytes are the ones rejected.
  static In in(const KaDxfGroupList& list, KaString& value, KaString& why)
  {
    Group g;
    if (!firstGroup(list, g))
    {
      why = L"no value";
      return In::kRejected;
    }
    switch (g.kind)
    {
    case KaDxfGroupKind::kString:
      value = utf8(g.text);
      return In::kStored;
    case KaDxfGroupKind::kBinary:
      why = KaString().format(L"group %d holds bytes, no text", g.code);
      return In::kRejected;
    case KaDxfGroupKind::kReal:
      value = utf8(realText(g.real)); // a number under a real's code is the text it spells
      return In::kStored;
    default:
      value = utf8(std::to_string(g.integer));
      return In::kStored;
    }
  }
  static void out(const KaString& value, const KaDxfGroupList& form, KaDxfGroupList::Builder& b, KaString& why)
  {
    Group g;
    if (!firstGroup(form, g))
      return;
    std::string text;
    KaDxfCodePage::fromKaString(value, text);
    const KaDxfGroupKind::Kind kind = KaDxfGroupKind::of(g.code);
    if (kind == KaDxfGroupKind::kString || kind == KaDxfGroupKind::kBinary)
    {
      b.addText(g.code, text);
      return;
    }
    // A text under a number's code, as read from a file: the number it spells.
    Group t;
    // Wrapped as a string group so that numberOf() applies the same rules as on reading: "12" goes
    // out as an integer, "2.5" as a real, and "abc" under group 1 with a reason.
    t.kind = KaDxfGroupKind::kString;
    t.text = text;
    bool isInteger = false;
    KaInt64 i = 0;
    double d = 0.0;
    if (!numberOf(t, isInteger, i, d))
    {
      why.format(L"value \"%ls\" is no number for group %d, written under group 1", value.c_str(), g.code);
      b.addText(1, text);
    }
    else if (isInteger)
      putInteger(g.code, i, b, why);
    else
      putReal(g.code, d, b, why);
  }
  static KaString text(const KaString& value) { return L"\"" + value + L"\""; }
};

// Points and vectors: their coordinates in the order of the groups.
template <class P, int N>
struct CoordConv
{
  static constexpr bool kMapped = true;
  static constexpr std::size_t kGroups = N;
  // Returns a reference so that in() can assign through it, which is why out() and text() work on
  // a copy of their const value. Types with members sx, sy and sz are told apart at compile time.
  static double& coord(P& p, int i)
  {
    if constexpr (requires { p.sx; })
      return i == 0 ? p.sx : i == 1 ? p.sy : p.sz;
    else if constexpr (N == 3)
      return i == 0 ? p.x : i == 1 ? p.y : p.z;
    else
      return i == 0 ? p.x : p.y;
  }
  static In in(const KaDxfGroupList& list, P& value, KaString& why)
  {
    // Changed as a copy and assigned at the end, so a bad y cannot leave a new x beside an old y.
    // Starting from the present value keeps z: groups 1 and 2 over (5, 6, 7) give (1, 2, 7).
    // Groups are taken by order; their codes are not checked here.
    P p = value;
    KaDxfGroupList::Cursor c(list);
    Group g;
    for (int i = 0; i < N; ++i)
    {
      if (!c.next(g))
      {
        if (i >= 2)
          break; // a 2D form of a 3D value keeps its z
        why = L"no value";
        return In::kRejected;
      }
      bool isInteger = false;
      KaInt64 n = 0;
      double d = 0.0;
      if (!numberOf(g, isInteger, n, d, why))
        return In::kRejected;
      coord(p, i) = isInteger ? static_cast<double>(n) : d;
    }
    value = p;
    return In::kStored;
  }
  static void out(const P& value, const KaDxfGroupList& form, KaDxfGroupList::Builder& b, KaString& why)
  {
    P p = value;
    KaDxfGroupList::Cursor c(form);
    Group g;
    // The form decides how many coordinates go out: one holding only 10 and 20 leaves z out.
    for (int i = 0; i < N && c.next(g); ++i)
      putReal(g.code, coord(p, i), b, why);
  }
  static KaString text(const P& value)
  {
    P p = value;
    KaString s = L"(";
    for (int i = 0; i < N; ++i)
      s += (i ? L", " : L"") + utf8(realText(coord(p, i)));
    return s + L")";
  }
};

template <>
struct Conv<KaGePoint3d> : CoordConv<KaGePoint3d, 3>
{
};
template <>
struct Conv<KaGePoint2d> : CoordConv<KaGePoint2d, 2>
{
};
template <>
struct Conv<KaGeVector3d> : CoordConv<KaGeVector3d, 3>
{
};
// The code page is a name in DXF files; it is handled with the file's encoding.
template <>
struct Conv<KaCodePageId>
{
  // A full specialization is taken ahead of the partial one, so the id is not read as a plain
  // number even if its type is an enum.
  static constexpr bool kMapped = false;
  static constexpr std::size_t kGroups = 0;
  static In in(const KaDxfGroupList&, KaCodePageId&, KaString&) { return In::kRejected; }
  static void out(const KaCodePageId&, const KaDxfGroupList&, KaDxfGroupList::Builder&, KaString&) {}
  static KaString text(const KaCodePageId&) { return KaString(); }
};
} // namespace

struct KaDxfHeader::Entry
{
  const char* name;
  In (*load)(KaDbHeaderVariables*, const KaDxfGroupList&, KaString&);
  void (*save)(const KaDbHeaderVariables*, const KaDxfGroupList&, KaDxfGroupList::Builder&, KaString&);
  KaString (*text)(const KaDbHeaderVariables*);
  std::size_t groups;
  // kMapped of the variable's converter; find() leaves out entries where it is false.
  bool kept;
};

namespace
{
using Id = KaDbHeaderVariables::Id;

// One row per core variable. The load function converts into a copy and calls the setter only for
// an accepted value, so a rejected one never reaches the database. Id::k##Name fixes the variable
// at compile time, so the lambdas capture nothing and turn into plain function pointers.
#define KA_HV_ENTRY(Name, ...)                                                                              \
  {#Name,                                                                                                   \
   [](KaDbHeaderVariables* p, const KaDxfGroupList& l, KaString& why) {                                      \
     using V = KaDbHeaderVariables::Variable<Id::k##Name>;                                                  \
     V::Type v = V::get(*p);                                                                                \
     const In in = Conv<V::Type>::in(l, v, why);                                                            \
     if (in != In::kRejected)                                                                               \
       V::set(*p, v);                                                                                       \
     return in;                                                                                             \
   },                                                                                                       \
   [](const KaDbHeaderVariables* p, const KaDxfGroupList& f, KaDxfGroupList::Builder& b, KaString& why) {   \
     using V = KaDbHeaderVariables::Variable<Id::k##Name>;                                                  \
     Conv<V::Type>::out(V::get(*p), f, b, why);                                                             \
   },                                                                                                       \
   [](const KaDbHeaderVariables* p) {                                                                       \
     using V = KaDbHeaderVariables::Variable<Id::k##Name>;                                                  \
     return Conv<V::Type>::text(V::get(*p));                                                                \
   },                                                                                                       \
   Conv<KaDbHeaderVariables::Variable<Id::k##Name>::Type>::kGroups,                                         \
   Conv<KaDbHeaderVariables::Variable<Id::k##Name>::Type>::kMapped},

// By KaDbHeaderVariables::Id.
const KaDxfHeader::Entry kEntries[] = {KA_DB_HEADER_VARIABLES(KA_HV_ENTRY)};
#undef KA_HV_ENTRY
// find() and the file table index kEntries by id, so each id needs its entry.
static_assert(std::size(kEntries) == KaDbHeaderVariables::kCount);

// The dimension variables by their position in the dimension table.
enum class DimensionId : int
{
#define KA_DIM_ID_ROW(Name, ...) k##Name,
  KA_DIMENSION_VARIABLES(KA_DIM_ID_ROW)
#undef KA_DIM_ID_ROW
};

using FileVariable = KaDxfHeader::FileVariable;
// Each binding macro expands to the first three fields of a row: name, binding and index. HeaderAs
// serves a variable the core names otherwise, and File one with no counterpart in the database,
// whose index -1 must not be used on a table.
#define KA_DXF_BIND_Header(Name) #Name, FileVariable::kHeader, static_cast<int>(Id::k##Name)
#define KA_DXF_BIND_HeaderAs(DxfName, Name) #DxfName, FileVariable::kHeader, static_cast<int>(Id::k##Name)
#define KA_DXF_BIND_Dimension(DxfName, Stem) #DxfName, FileVariable::kDimension, static_cast<int>(DimensionId::k##Stem)
#define KA_DXF_BIND_File(DxfName) #DxfName, FileVariable::kFile, -1
#define KA_DXF_FILE_ROW(Binding, Version, Codes) {KA_DXF_BIND_##Binding, Version, Codes},
constexpr FileVariable kFileVariables[] = {KA_DXF_HEADER_VARIABLES(KA_DXF_FILE_ROW)};
#undef KA_DXF_FILE_ROW
#undef KA_DXF_BIND_File
#undef KA_DXF_BIND_Dimension
#undef KA_DXF_BIND_HeaderAs
#undef KA_DXF_BIND_Header

// The checks of the table against the core's tables, made while compiling.
namespace check
{
// Written out because std::strcmp cannot run in a constant expression. For "AB" and "ABC" the loop
// stops at the end of "AB", and comparing that zero with 'C' gives false.
constexpr bool same(const char* a, const char* b)
{
  for (; *a && *a == *b; ++a, ++b)
  {
  }
  return *a == *b;
}

constexpr char upper(char c)
{
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool sameIgnoringCase(const char* a, const char* b)
{
  for (; *a && upper(*a) == upper(*b); ++a, ++b)
  {
  }
  return upper(*a) == upper(*b);
}

// The codes of a form, at most three.
struct Codes
{
  int n = 0;
  int code[3] = {};
};

// Parses "10,20,30" into n = 3 and those codes, "70" into n = 1. The limit of three guards the
// array and also ends the loop at a character that is neither digit nor comma, where c stays put.
constexpr Codes codesOf(const char* c)
{
  Codes codes;
  while (*c && codes.n < 3)
  {
    int code = 0;
    while (*c >= '0' && *c <= '9')
      code = code * 10 + (*c++ - '0');
    if (*c == ',')
      ++c;
    codes.code[codes.n++] = code;
  }
  return codes;
}

// Reads the table directly so that it can run while compiling; a code outside the table counts as
// a string.
constexpr KaDxfGroupKind::Kind kindOf(int code)
{
  return code >= 0 && code < KaDxfGroupKindTable::kSize
             ? static_cast<KaDxfGroupKind::Kind>(KaDxfGroupKindTable::kTable[static_cast<std::size_t>(code)])
             : KaDxfGroupKind::kString;
}

constexpr bool isInteger(KaDxfGroupKind::Kind k)
{
  return k == KaDxfGroupKind::kInt16 || k == KaDxfGroupKind::kInt32 || k == KaDxfGroupKind::kInt64 ||
         k == KaDxfGroupKind::kBool;
}

// Whether a value of the type can be given in groups of the codes.
template <class T>
constexpr bool fits(const char* text)
{
  // Points and vectors need exactly these codes, other types one code of a suitable kind. This is
  // stricter than reading: a string's row must have a text code, though Conv<KaString> copes with
  // a number's. A row bound to a type not named here fails the build.
  const Codes c = codesOf(text);
  if constexpr (std::is_same_v<T, KaGePoint3d> || std::is_same_v<T, KaGeVector3d>)
    return c.n == 3 && c.code[0] == 10 && c.code[1] == 20 && c.code[2] == 30;
  else if constexpr (std::is_same_v<T, KaGePoint2d>)
    return c.n == 2 && c.code[0] == 10 && c.code[1] == 20;
  else
  {
    const KaDxfGroupKind::Kind k = kindOf(c.code[0]);
    if (c.n != 1)
      return false;
    if constexpr (std::is_floating_point_v<T> || std::is_same_v<T, KaDbDate>)
      return k == KaDxfGroupKind::kReal;
    else if constexpr (std::is_same_v<T, KaCodePageId> || std::is_same_v<T, KaString> ||
                       std::is_base_of_v<KaDbObjectId, T>)
      return k == KaDxfGroupKind::kString; // object ids: a record's name or a handle
    else if constexpr (std::is_integral_v<T> || std::is_enum_v<T> || std::is_same_v<T, KaCmColor>)
      return isInteger(k);
    else
      return false;
  }
}

using Fits = bool (*)(const char*);
#define KA_HV_FITS_ROW(Name, Type, ...) &fits<Type>,
constexpr Fits kHeaderFits[] = {KA_DB_HEADER_VARIABLES(KA_HV_FITS_ROW)};
#undef KA_HV_FITS_ROW
#define KA_DIM_FITS_ROW(Name, name, Type, ...) &fits<Type>,
constexpr Fits kDimensionFits[] = {KA_DIMENSION_VARIABLES(KA_DIM_FITS_ROW)};
#undef KA_DIM_FITS_ROW
#define KA_DIM_NAME_ROW(Name, ...) #Name,
constexpr const char* kDimensionNames[] = {KA_DIMENSION_VARIABLES(KA_DIM_NAME_ROW)};
#undef KA_DIM_NAME_ROW

// The first row that breaks a rule, or -1; a failed check below shows its position (from 0).
constexpr int firstBadRow()
{
  const int n = static_cast<int>(std::size(kFileVariables));
  for (int i = 0; i < n; ++i)
  {
    const FileVariable& v = kFileVariables[i];
    switch (v.binding)
    {
    case FileVariable::kHeader:
      if (!kHeaderFits[v.index](v.codes))
        return i;
      break;
    case FileVariable::kDimension:
      // A dimension row's name may differ from the core's in case alone, while a header row may
      // use another name through HeaderAs.
      if (!kDimensionFits[v.index](v.codes) || !sameIgnoringCase(v.name, kDimensionNames[v.index]))
        return i;
      break;
    case FileVariable::kFile:
      break;
    }
    // A name the core gives a variable names that variable in files too.
    for (int h = 0; h < KaDbHeaderVariables::kCount; ++h)
      if (same(v.name, KaDbHeaderVariables::kNames[h]) && !(v.binding == FileVariable::kHeader && v.index == h))
        return i;
    // Looks only at earlier rows, so the later one of a pair is reported. File rows share index -1
    // and are therefore compared by name alone.
    for (int j = 0; j < i; ++j)
      if (same(v.name, kFileVariables[j].name) ||
          (v.binding != FileVariable::kFile && v.binding == kFileVariables[j].binding &&
           v.index == kFileVariables[j].index))
        return i;
  }
  return -1;
}
static_assert(firstBadRow() == -1, "KaDxfHeaderVariables.inc: a row's codes do not suit its variable's type, "
                                   "its names disagree, or it repeats a name or a variable");
} // namespace check
} // namespace

// Names come without the "$" of files, and case counts. Null means that the variable is unknown or
// its type has no converter.
const KaDxfHeader::Entry* KaDxfHeader::find(std::string_view name)
{
  // Built once: the header has a few hundred names and every read looks each up. Files name a
  // variable as the core does, or as the table's row for it says.
  static const std::unordered_map<std::string_view, const Entry*> s_index = [] {
    // The keys are views, valid because the names they point to last as long as the program. A
    // name met in both loops keeps its first entry, and the static checks ensure that both mean
    // the same variable.
    std::unordered_map<std::string_view, const Entry*> index;
    for (int i = 0; i < KaDbHeaderVariables::kCount; ++i)
      if (kEntries[i].kept)
        index.emplace(KaDbHeaderVariables::kNames[i], &kEntries[i]);
    for (const FileVariable& v : kFileVariables)
      if (v.binding == FileVariable::kHeader && kEntries[v.index].kept)
        index.emplace(v.name, &kEntries[v.index]);
    return index;
  }();
  const auto it = s_index.find(name);
  return it == s_index.end() ? nullptr : it->second;
}

const KaDxfHeader::FileVariable* KaDxfHeader::fileVariables(std::size_t& count)
{
  count = sizeof kFileVariables / sizeof kFileVariables[0];
  return kFileVariables;
}

// Unlike find(), this also knows rows bound to a dimension variable or to nothing in the database.
const KaDxfHeader::FileVariable* KaDxfHeader::fileVariable(std::string_view name)
{
  static const std::unordered_map<std::string_view, const FileVariable*> s_rows = [] {
    std::unordered_map<std::string_view, const FileVariable*> rows;
    for (const FileVariable& v : kFileVariables)
      rows.emplace(v.name, &v);
    return rows;
  }();
  const auto it = s_rows.find(name);
  return it == s_rows.end() ? nullptr : it->second;
}

int KaDxfHeader::firstVersion(std::string_view name)
{
  const FileVariable* v = fileVariable(name);
  return v ? v->firstVersion : KaDb::kDHL_R12;
}

bool KaDxfHeader::holds(std::string_view name, int version)
{
  static constexpr std::string_view kViewSettings[] = {"VIEWCTR",  "VIEWSIZE",    "SNAPMODE", "SNAPUNIT",
                                                       "SNAPBASE", "SNAPANG",     "SNAPSTYLE", "SNAPISOPAIR",
                                                       "GRIDMODE", "GRIDUNIT",    "VIEWDIR",  "FASTZOOM"};
  // Asked first because a first version alone cannot express a span that ends. Outside this span
  // the settings go by firstVersion() like other names, so one the table does not list counts from
  // R12.
  if (version >= KaDb::kDHL_R9 && version <= KaDb::kDHL_R10 &&
      std::find(std::begin(kViewSettings), std::end(kViewSettings), name) != std::end(kViewSettings))
    return true;
  return firstVersion(name) <= version;
}

bool KaDxfHeader::isKept(std::string_view name)
{
  return find(name) != nullptr;
}

bool KaDxfHeader::load(KaDbDatabase* pDb, std::string_view name, const KaDxfGroupList& groups, KaString* pWhy)
{
  const Entry* e = find(name);
  // *pWhy stays untouched here. For a kept variable it is assigned even on success, and is then
  // empty unless the value was changed.
  if (!e)
    return false;
  KaDbHeaderVariables* pHeader = &KaDbDatabaseFiling(pDb).header();
  KaString why;
  const In in = e->load(pHeader, groups, why);
  if (in == In::kRejected)
    why += L", kept " + e->text(pHeader);
  if (pWhy)
    *pWhy = why;
  return in != In::kRejected;
}

// Empty for a variable that is not kept; an empty string in a kept one still shows its quotes.
KaString KaDxfHeader::valueText(const KaDbDatabase* pDb, std::string_view name)
{
  const Entry* e = find(name);
  return e ? e->text(&KaDbDatabaseFiling(pDb).header()) : KaString();
}

bool KaDxfHeader::valueForm(std::string_view name, const KaDxfGroupList& groups, KaDxfGroupList::Builder* pValue,
                            KaString* pWhy, KaString* pLeftOut)
{
  std::vector<Group> given;
  KaDxfGroupList::Cursor c(groups);
  for (Group g; c.next(g);)
    given.push_back(g);
  // A coordinate's first code: readers take the groups after it for the rest of the point.
  auto beginsPoint = [](int code) { return code >= 10 && code <= 18; };
  // The form comes from the table when it lists the name. Otherwise the first code decides: 11
  // gives the point codes 11, 21 and 31, and 70 gives the single code 70.
  const FileVariable* pRow = fileVariable(name);
  check::Codes codes;
  if (pRow)
    codes = check::codesOf(pRow->codes);
  else if (!given.empty() && beginsPoint(given.front().code))
    codes = {3, {given.front().code, given.front().code + 10, given.front().code + 20}};
  else if (!given.empty())
    codes = {1, {given.front().code, 0, 0}};
  std::size_t taken = 0;
  KaString why;
  if (given.empty())
    why = L"no value";
  else if (codes.n < 2)
  {
    // A point's first code is refused for a variable of one value, since taking it alone would
    // strand the coordinates after it. Other codes are accepted even when they differ from the
    // row's.
    if (beginsPoint(given.front().code))
      why = groupText(given.front()) + KaString().format(L" begins a point, the variable holds one value (group %d)",
                                                         codes.code[0]);
    else
      taken = 1;
  }
  // An x under a code of another kind (a number spelled as text) is read as the x all the same.
  else if (given.front().code != codes.code[0] && (beginsPoint(given.front().code) || !pRow))
    why = groupText(given.front()) + KaString().format(L" where group %d begins the point", codes.code[0]);
  else if (given.size() < 2 || given[1].code != codes.code[1])
    why = groupText(given.front()) + KaString().format(L" without its group %d", codes.code[1]);
  else
    taken = codes.n > 2 && given.size() > 2 && given[2].code == codes.code[2] ? 3 : 2;
  // Take a listed 70 given as group 40 with value 3: taken is 1 and ownCodes false. A kept
  // variable then gets 70 with 0 in *pValue, one that is not kept gets the 40 and 3 as given, and
  // the result is true for both.
  bool ownCodes = true;
  for (std::size_t i = 0; i < taken && pRow; ++i)
    ownCodes = ownCodes && given[i].code == codes.code[i];
  pValue->clear();
  // A kept variable given under other codes is written in its own, with the database's value.
  if (taken && (ownCodes || !isKept(name)))
    for (std::size_t i = 0; i < taken; ++i)
      pValue->add(given[i]);
  else if (pRow)
    for (int i = 0; i < codes.n; ++i)
      pValue->addInteger(codes.code[i], 0);
  KaString leftOut;
  // With taken 0 this names every group, the first included. A 30 given to a variable whose form
  // is 10 and 20 also ends up here.
  for (std::size_t i = taken; i < given.size(); ++i)
    leftOut += (i > taken ? L", " : L"") + groupText(given[i]);
  *pWhy = why;
  *pLeftOut = leftOut;
  return taken > 0;
}

bool KaDxfHeader::save(const KaDbDatabase* pDb, std::string_view name, const KaDxfGroupList& form,
                       KaDxfGroupList::Builder& out)
{
  // False means nothing was added to out. A value that had to be altered still counts as saved and
  // is reported if the database has a host.
  const Entry* e = find(name);
  if (!e)
    return false;
  KaString why;
  e->save(&KaDbDatabaseFiling(pDb).header(), form, out, why);
  if (!why.isEmpty())
    if (KaDbHostAppServices* pHost = pDb->appServices())
      pHost->warning(L"$" + utf8(name) + L": " + why);
  return true;
}
