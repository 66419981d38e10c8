#include "KaDxfHeader.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"
#include "KaDxfCodePage.h"
#include "KaDxfHeaderVariables.inc"

#include <type_traits>
#include <unordered_map>

namespace
{
// The values of the groups in order, whatever their kind.
double realAt(const KaDxfGroupList& list, int index, bool& ok)
{
  KaDxfGroupList::Cursor c(list);
  KaDxfGroupList::Group g;
  for (int i = 0; c.next(g); ++i)
    if (i == index)
      return g.kind == KaDxfGroupKind::kReal ? g.real : static_cast<double>(g.integer);
  ok = false;
  return 0.0;
}

bool firstGroup(const KaDxfGroupList& list, KaDxfGroupList::Group& g)
{
  KaDxfGroupList::Cursor c(list);
  return c.next(g);
}

// One converter per stored type; types without one are not handled (kMapped false).
template <class T, class Enable = void>
struct Conv
{
  static constexpr bool kMapped = false;
  static bool in(const KaDxfGroupList&, T&) { return false; }
  static void out(const T&, const KaDxfGroupList&, KaDxfGroupList::Builder&) {}
};

template <class T>
struct Conv<T, std::enable_if_t<std::is_arithmetic_v<T> || std::is_enum_v<T>>>
{
  static constexpr bool kMapped = true;
  static bool in(const KaDxfGroupList& list, T& value)
  {
    KaDxfGroupList::Group g;
    if (!firstGroup(list, g) || g.kind == KaDxfGroupKind::kString || g.kind == KaDxfGroupKind::kBinary)
      return false;
    if constexpr (std::is_floating_point_v<T>)
      value = g.kind == KaDxfGroupKind::kReal ? g.real : static_cast<double>(g.integer);
    else if constexpr (std::is_same_v<T, bool>)
      value = (g.kind == KaDxfGroupKind::kReal ? g.real : static_cast<double>(g.integer)) != 0;
    else
      value = static_cast<T>(g.kind == KaDxfGroupKind::kReal ? static_cast<KaInt64>(g.real) : g.integer);
    return true;
  }
  static void out(const T& value, const KaDxfGroupList& form, KaDxfGroupList::Builder& b)
  {
    KaDxfGroupList::Group g;
    if (!firstGroup(form, g))
      return;
    if constexpr (std::is_floating_point_v<T>)
    {
      if (g.kind == KaDxfGroupKind::kReal)
        b.addReal(g.code, value);
      else
        b.addInteger(g.code, static_cast<KaInt64>(value));
    }
    else
    {
      if (g.kind == KaDxfGroupKind::kReal)
        b.addReal(g.code, static_cast<double>(value));
      else
        b.addInteger(g.code, static_cast<KaInt64>(value));
    }
  }
};

template <>
struct Conv<KaString>
{
  static constexpr bool kMapped = true;
  static bool in(const KaDxfGroupList& list, KaString& value)
  {
    KaDxfGroupList::Group g;
    if (!firstGroup(list, g) || g.kind != KaDxfGroupKind::kString)
      return false;
    value = KaDxfCodePage::toKaString(g.text);
    return true;
  }
  static void out(const KaString& value, const KaDxfGroupList& form, KaDxfGroupList::Builder& b)
  {
    KaDxfGroupList::Group g;
    if (!firstGroup(form, g))
      return;
    std::string utf8;
    KaDxfCodePage::fromKaString(value, utf8);
    b.addText(g.code, utf8);
  }
};

// Points and vectors: their coordinates in the order of the groups.
template <class P, int N>
struct CoordConv
{
  static constexpr bool kMapped = true;
  static double& coord(P& p, int i)
  {
    if constexpr (requires { p.sx; })
      return i == 0 ? p.sx : i == 1 ? p.sy : p.sz;
    else if constexpr (N == 3)
      return i == 0 ? p.x : i == 1 ? p.y : p.z;
    else
      return i == 0 ? p.x : p.y;
  }
  static bool in(const KaDxfGroupList& list, P& value)
  {
    bool ok = true;
    P p = value;
    for (int i = 0; i < N; ++i)
    {
      const double v = realAt(list, i, ok);
      if (!ok)
        return i >= 2; // a 2D form of a 3D value keeps its z
      coord(p, i) = v;
    }
    value = p;
    return true;
  }
  static void out(const P& value, const KaDxfGroupList& form, KaDxfGroupList::Builder& b)
  {
    P p = value;
    KaDxfGroupList::Cursor c(form);
    KaDxfGroupList::Group g;
    for (int i = 0; i < N && c.next(g); ++i)
      b.addReal(g.code, coord(p, i));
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
  static constexpr bool kMapped = false;
  static bool in(const KaDxfGroupList&, KaCodePageId&) { return false; }
  static void out(const KaCodePageId&, const KaDxfGroupList&, KaDxfGroupList::Builder&) {}
};
} // namespace

struct KaDxfHeader::Entry
{
  const char* name;
  bool (*load)(KaDbDatabaseImpl*, const KaDxfGroupList&);
  void (*save)(const KaDbDatabaseImpl*, const KaDxfGroupList&, KaDxfGroupList::Builder&);
  bool kept;
};

namespace
{
#define KA_HV_ENTRY(Name, Type, ...)                                                                        \
  {#Name,                                                                                                   \
   [](KaDbDatabaseImpl* p, const KaDxfGroupList& l) {                                                        \
     Type v = p->get##Name();                                                                               \
     if (!Conv<Type>::in(l, v))                                                                             \
       return false;                                                                                        \
     p->KaDbHeaderVariables::set##Name(v);                                                                  \
     return true;                                                                                           \
   },                                                                                                       \
   [](const KaDbDatabaseImpl* p, const KaDxfGroupList& f, KaDxfGroupList::Builder& b) {                     \
     Conv<Type>::out(p->get##Name(), f, b);                                                                 \
   },                                                                                                       \
   Conv<Type>::kMapped},

const KaDxfHeader::Entry kEntries[] = {KA_DB_HEADER_VARIABLES(KA_HV_ENTRY)};
#undef KA_HV_ENTRY
} // namespace

const KaDxfHeader::Entry* KaDxfHeader::find(std::string_view name)
{
  // DXF files name a few variables differently from the database.
  if (name == "MENU")
    name = "MENUNAME";
  // Built once: the header has a few hundred names and every read looks each up.
  static const std::unordered_map<std::string_view, const Entry*> s_index = [] {
    std::unordered_map<std::string_view, const Entry*> index;
    for (const Entry& e : kEntries)
      if (e.kept)
        index.emplace(e.name, &e);
    return index;
  }();
  const auto it = s_index.find(name);
  return it == s_index.end() ? nullptr : it->second;
}

namespace
{
const KaDxfHeader::FileVariable kFileVariables[] = {
#define KA_HV_FILE_ROW(Name, Version, Codes) {Name, Version, Codes},
    KA_DXF_HEADER_VARIABLES(KA_HV_FILE_ROW)
#undef KA_HV_FILE_ROW
};
} // namespace

const KaDxfHeader::FileVariable* KaDxfHeader::fileVariables(std::size_t& count)
{
  count = sizeof kFileVariables / sizeof kFileVariables[0];
  return kFileVariables;
}

int KaDxfHeader::firstVersion(std::string_view name)
{
  static const std::unordered_map<std::string_view, int> s_versions = [] {
    std::unordered_map<std::string_view, int> versions;
    for (const FileVariable& v : kFileVariables)
      versions.emplace(v.name, v.firstVersion);
    return versions;
  }();
  const auto it = s_versions.find(name);
  return it == s_versions.end() ? KaDb::kDHL_R12 : it->second;
}

bool KaDxfHeader::isKept(std::string_view name)
{
  return find(name) != nullptr;
}

bool KaDxfHeader::load(KaDbDatabase* pDb, std::string_view name, const KaDxfGroupList& groups)
{
  const Entry* e = find(name);
  return e && e->load(KaDbDatabaseImpl::getImpl(pDb), groups);
}

bool KaDxfHeader::save(const KaDbDatabase* pDb, std::string_view name, const KaDxfGroupList& form,
                       KaDxfGroupList::Builder& out)
{
  const Entry* e = find(name);
  if (!e)
    return false;
  e->save(KaDbDatabaseImpl::getImpl(pDb), form, out);
  return true;
}
