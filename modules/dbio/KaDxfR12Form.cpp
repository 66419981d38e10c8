#include "KaDxfR12Form.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <strings.h>

namespace
{
// Whether a group is the brace of an application group ({ACAD_REACTORS ... }) or inside one; depth
// counts the braces open.
bool inAppGroup(const KaDxfGroupList::Group& g, int& depth)
{
  if (g.code == 102)
  {
    if (!g.text.empty() && g.text.front() == '{')
      ++depth;
    else if (depth > 0)
      --depth;
    return true;
  }
  return depth > 0;
}

// A code left out goes to the list (when given) once, the list kept in ascending order.
void noteDropped(std::vector<int>* pDropped, int code)
{
  if (pDropped && std::find(pDropped->begin(), pDropped->end(), code) == pDropped->end())
    pDropped->insert(std::upper_bound(pDropped->begin(), pDropped->end(), code), code);
}

bool equalNoCase(std::string_view a, const char* b)
{
  return a.size() == std::strlen(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

// The groups of the entity base (layer, linetype, colour, paper space and the later ones).
bool isEntityCode(int code)
{
  switch (code)
  {
  case 8:
  case 6:
  case 62:
  case 67:
  case 48:
  case 60:
  case 370:
  case 420:
  case 430:
  case 440:
  case 284:
  case 347:
  case 390:
    return true;
  default:
    return false;
  }
}

// A range of group codes, both ends included.
struct CodeRange
{
  KaInt16 first;
  KaInt16 last;
};

using SecondCodes = std::array<CodeRange, 6>;

// Where the subclasses of an entity of R12 and before start in the form files from R13 on give it: one
// row per type, or per variant of a type chosen by the bits of its group 70 (the first row that matches
// wins, so a type's catch-all row comes last). The groups of the entity's own data go under the first
// subclass, except those the second's codes name, or all of them when allInSecond.
struct SubclassForm
{
  const char* type;
  KaInt16 flagMask;   // the bits of group 70 that choose the row; 0 matches every object of the type
  KaInt16 flagValue;
  const char* first;
  const char* second;
  const char* third;  // a marker with no groups of its own
  bool allInSecond;
  SecondCodes secondCodes;
};

constexpr CodeRange kNone{-1, -2};
constexpr SecondCodes kNoCodes{kNone, kNone, kNone, kNone, kNone, kNone};
constexpr SecondCodes kDimensionCodes{{{13, 16}, {23, 26}, {33, 36}, {40, 40}, {50, 50}, {52, 52}}};

constexpr SubclassForm kSubclassForms[] = {
    {"LINE", 0, 0, "AcDbLine", nullptr, nullptr, false, kNoCodes},
    {"3DLINE", 0, 0, "AcDbLine", nullptr, nullptr, false, kNoCodes},
    {"POINT", 0, 0, "AcDbPoint", nullptr, nullptr, false, kNoCodes},
    {"CIRCLE", 0, 0, "AcDbCircle", nullptr, nullptr, false, kNoCodes},
    {"ARC", 0, 0, "AcDbCircle", "AcDbArc", nullptr, false, {{{50, 51}, kNone, kNone, kNone, kNone, kNone}}},
    {"TRACE", 0, 0, "AcDbTrace", nullptr, nullptr, false, kNoCodes},
    {"SOLID", 0, 0, "AcDbTrace", nullptr, nullptr, false, kNoCodes},
    {"3DFACE", 0, 0, "AcDbFace", nullptr, nullptr, false, kNoCodes},
    {"SHAPE", 0, 0, "AcDbShape", nullptr, nullptr, false, kNoCodes},
    {"TEXT", 0, 0, "AcDbText", "AcDbText", nullptr, false, {{{73, 73}, kNone, kNone, kNone, kNone, kNone}}},
    {"ATTRIB", 0, 0, "AcDbText", "AcDbAttribute", nullptr, false, {{{2, 2}, {70, 70}, {73, 74}, {280, 280}, kNone, kNone}}},
    {"ATTDEF", 0, 0, "AcDbText", "AcDbAttributeDefinition", nullptr, false, {{{2, 3}, {70, 70}, {73, 74}, {280, 280}, kNone, kNone}}},
    {"INSERT", 0, 0, "AcDbBlockReference", nullptr, nullptr, false, kNoCodes},
    {"VIEWPORT", 0, 0, "AcDbViewport", nullptr, nullptr, false, kNoCodes},
    {"BLOCK", 0, 0, "AcDbBlockBegin", nullptr, nullptr, false, kNoCodes},
    {"ENDBLK", 0, 0, "AcDbBlockEnd", nullptr, nullptr, false, kNoCodes},
    {"POLYLINE", 8, 8, "AcDb3dPolyline", nullptr, nullptr, false, kNoCodes},
    {"POLYLINE", 16, 16, "AcDbPolygonMesh", nullptr, nullptr, false, kNoCodes},
    {"POLYLINE", 64, 64, "AcDbPolyFaceMesh", nullptr, nullptr, false, kNoCodes},
    {"POLYLINE", 0, 0, "AcDb2dPolyline", nullptr, nullptr, false, kNoCodes},
    {"VERTEX", 192, 128, "AcDbFaceRecord", nullptr, nullptr, false, kNoCodes},
    {"VERTEX", 128, 128, "AcDbVertex", "AcDbPolyFaceMeshVertex", nullptr, true, kNoCodes},
    {"VERTEX", 32, 32, "AcDbVertex", "AcDb3dPolylineVertex", nullptr, true, kNoCodes},
    {"VERTEX", 64, 64, "AcDbVertex", "AcDbPolygonMeshVertex", nullptr, true, kNoCodes},
    {"VERTEX", 0, 0, "AcDbVertex", "AcDb2dVertex", nullptr, true, kNoCodes},
    // A dimension's kind is the low three bits of its group 70; kind 0 (rotated) ends with a marker of its own.
    {"DIMENSION", 7, 0, "AcDbDimension", "AcDbAlignedDimension", "AcDbRotatedDimension", false, kDimensionCodes},
    {"DIMENSION", 7, 1, "AcDbDimension", "AcDbAlignedDimension", nullptr, false, kDimensionCodes},
    {"DIMENSION", 7, 2, "AcDbDimension", "AcDb2LineAngularDimension", nullptr, false, kDimensionCodes},
    {"DIMENSION", 7, 3, "AcDbDimension", "AcDbDiametricDimension", nullptr, false, kDimensionCodes},
    {"DIMENSION", 7, 4, "AcDbDimension", "AcDbRadialDimension", nullptr, false, kDimensionCodes},
    {"DIMENSION", 7, 5, "AcDbDimension", "AcDb3PointAngularDimension", nullptr, false, kDimensionCodes},
    {"DIMENSION", 7, 6, "AcDbDimension", "AcDbOrdinateDimension", nullptr, false, kDimensionCodes},
    {"DIMENSION", 7, 7, "AcDbDimension", "AcDbAlignedDimension", nullptr, false, kDimensionCodes},
};

constexpr bool sameText(const char* a, const char* b)
{
  while (*a && *a == *b)
    ++a, ++b;
  return *a == *b;
}

// Every row is reachable: no earlier row of its type already matches all the objects it would match; a
// second subclass is named where codes or allInSecond send groups to it, and only there.
constexpr bool subclassFormsAreSound()
{
  constexpr std::size_t n = std::size(kSubclassForms);
  for (std::size_t i = 0; i < n; ++i)
  {
    const SubclassForm& r = kSubclassForms[i];
    if ((r.flagValue & ~r.flagMask) != 0)
      return false;
    const bool hasCodes = r.secondCodes[0].first <= r.secondCodes[0].last;
    if ((r.second != nullptr) != (hasCodes || r.allInSecond) || (hasCodes && r.allInSecond))
      return false;
    for (std::size_t j = 0; j < i; ++j)
    {
      const SubclassForm& e = kSubclassForms[j];
      // e shadows r when every object r matches has e's bits as e wants them.
      if (sameText(e.type, r.type) && (e.flagMask & ~r.flagMask) == 0 &&
          (r.flagValue & e.flagMask) == e.flagValue)
        return false;
    }
  }
  return true;
}
static_assert(subclassFormsAreSound(), "a subclass form row is shadowed by an earlier one or names its codes wrongly");

bool inSecond(const SubclassForm& f, int code)
{
  for (const CodeRange& r : f.secondCodes)
    if (code >= r.first && code <= r.last)
      return true;
  return false;
}

KaInt64 integerOf(const KaDxfGroupList& groups, int code, KaInt64 fallback)
{
  KaDxfGroupList::Cursor c(groups);
  KaDxfGroupList::Group g;
  while (c.next(g))
    if (g.code == code && g.kind != KaDxfGroupKind::kString && g.kind != KaDxfGroupKind::kReal &&
        g.kind != KaDxfGroupKind::kBinary)
      return g.integer;
  return fallback;
}

// The row of the object's type and flags; null for a type without subclasses of its own (SEQEND).
const SubclassForm* formOf(std::string_view name, const KaDxfGroupList& groups)
{
  KaInt64 flags = 0;
  bool flagsRead = false;
  for (const SubclassForm& f : kSubclassForms)
  {
    if (name != f.type)
      continue;
    if (f.flagMask != 0 && !flagsRead)
    {
      flags = integerOf(groups, 70, 0);
      flagsRead = true;
    }
    if ((flags & f.flagMask) == f.flagValue)
      return &f;
  }
  return nullptr;
}

void addGroup(KaDxfGroupList::Builder& out, const KaDxfGroupList::Group& g)
{
  out.add(g);
}

// The groups of the list that the test picks, in their order.
template <class Pick>
void copyWhere(const KaDxfGroupList& groups, KaDxfGroupList::Builder& out, const Pick& pick)
{
  KaDxfGroupList::Cursor c(groups);
  KaDxfGroupList::Group g;
  c.next(g); // the name
  while (c.next(g))
    if (pick(g))
      addGroup(out, g);
}
} // namespace

std::string_view KaDxfR12Form::layoutBlockName(std::string_view name)
{
  if (equalNoCase(name, "$MODEL_SPACE") || equalNoCase(name, "*MODEL_SPACE"))
    return "*Model_Space";
  if (equalNoCase(name, "$PAPER_SPACE") || equalNoCase(name, "*PAPER_SPACE"))
    return "*Paper_Space";
  return {};
}

void KaDxfR12Form::table(std::string_view name, KaUInt64 handle, KaInt64 count, KaDxfGroupList::Builder& out)
{
  out.addText(0, "TABLE");
  out.addText(2, name);
  char text[24];
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(handle));
  out.addText(5, text);
  out.addText(330, "0");
  out.addText(100, "AcDbSymbolTable");
  out.addInteger(70, count);
}

void KaDxfR12Form::record(const KaDxfGroupList& groups, KaUInt64 handle, KaUInt64 owner, KaDxfGroupList::Builder& out)
{
  const std::string_view name = groups.firstText(0);
  const char* subclass = name == "VPORT"         ? "AcDbViewportTableRecord"
                         : name == "LTYPE"       ? "AcDbLinetypeTableRecord"
                         : name == "LAYER"       ? "AcDbLayerTableRecord"
                         : name == "STYLE"       ? "AcDbTextStyleTableRecord"
                         : name == "VIEW"        ? "AcDbViewTableRecord"
                         : name == "UCS"         ? "AcDbUCSTableRecord"
                         : name == "APPID"       ? "AcDbRegAppTableRecord"
                         : name == "DIMSTYLE"    ? "AcDbDimStyleTableRecord"
                         : name == "BLOCK_RECORD" ? "AcDbBlockTableRecord"
                                                  : nullptr;
  const bool dimStyle = name == "DIMSTYLE";
  char text[24];
  out.addText(0, name);
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(handle));
  out.addText(dimStyle ? 105 : 5, text);
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(owner));
  out.addText(330, text);
  out.addText(100, "AcDbSymbolTableRecord");
  if (subclass)
    out.addText(100, subclass);
  // A dimension style's group 5 is its arrow block; every other record's is its old handle.
  copyWhere(groups, out, [&](const KaDxfGroupList::Group& g) { return (dimStyle || g.code != 5) && g.code < 1000; });
  copyWhere(groups, out, [](const KaDxfGroupList::Group& g) { return g.code >= 1000; });
}

void KaDxfR12Form::entity(const KaDxfGroupList& groups, KaUInt64 handle, KaUInt64 owner, std::string_view rename,
                          KaDxfGroupList::Builder& out)
{
  std::string_view name = groups.firstText(0);
  const SubclassForm* pForm = formOf(name, groups);
  if (name == "3DLINE")
    name = "LINE"; // no longer a type of its own
  char text[24];
  out.addText(0, name);
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(handle));
  out.addText(5, text);
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(owner));
  out.addText(330, text);
  out.addText(100, "AcDbEntity");
  auto data = [](const KaDxfGroupList::Group& g) { return g.code != 5 && g.code < 1000; };
  copyWhere(groups, out, [&](const KaDxfGroupList::Group& g) { return data(g) && isEntityCode(g.code); });
  auto own = [&](const KaDxfGroupList::Group& g) { return data(g) && !isEntityCode(g.code); };
  auto renamed = [&](const KaDxfGroupList::Group& g) {
    if (!rename.empty() && (g.code == 2 || g.code == 3))
    {
      out.addText(g.code, rename);
      return false;
    }
    return true;
  };
  if (!pForm)
    copyWhere(groups, out, [&](const KaDxfGroupList::Group& g) { return own(g) && renamed(g); });
  else if (pForm->allInSecond)
  {
    out.addText(100, pForm->first);
    out.addText(100, pForm->second);
    copyWhere(groups, out, own);
  }
  else
  {
    out.addText(100, pForm->first);
    copyWhere(groups, out, [&](const KaDxfGroupList::Group& g) {
      return own(g) && !(pForm->second && inSecond(*pForm, g.code)) && renamed(g);
    });
    if (pForm->second)
    {
      out.addText(100, pForm->second);
      copyWhere(groups, out, [&](const KaDxfGroupList::Group& g) { return own(g) && inSecond(*pForm, g.code); });
    }
    if (pForm->third)
      out.addText(100, pForm->third);
  }
  copyWhere(groups, out, [](const KaDxfGroupList::Group& g) { return g.code >= 1000; });
}

bool KaDxfR12Form::isR12Type(std::string_view name)
{
  static const char* const kTypes[] = {"TABLE",  "VPORT",  "LTYPE",    "LAYER",    "STYLE",  "VIEW",   "UCS",
                                       "APPID",  "DIMSTYLE", "LINE",   "POINT",    "CIRCLE", "ARC",    "TRACE",
                                       "SOLID",  "TEXT",   "SHAPE",    "BLOCK",    "ENDBLK", "INSERT", "ATTDEF",
                                       "ATTRIB", "SEQEND", "POLYLINE", "VERTEX",   "3DFACE", "DIMENSION", "VIEWPORT"};
  for (const char* t : kTypes)
    if (name == t)
      return true;
  return false;
}

bool KaDxfR12Form::downgrade(const KaDxfGroupList& groups, KaDxfGroupList::Builder& out, std::vector<int>* pDropped)
{
  const std::string_view name = groups.firstText(0);
  if (!isR12Type(name))
    return false;
  const bool dimStyle = name == "DIMSTYLE";
  KaDxfGroupList::Cursor c(groups);
  KaDxfGroupList::Group g;
  int depth = 0;
  bool embedded = false;
  bool ownerSeen = false;
  while (c.next(g))
  {
    // Application groups in braces ({ACAD_REACTORS ...}) belong to the newer form.
    if (inAppGroup(g, depth))
      continue;
    const int code = g.code;
    // An embedded object (an attribute's multiline text) is the newer form's: all of it stays out,
    // named by its marker.
    if (code == 101)
      embedded = true;
    if (embedded && code != 101 && code < 999)
      continue;
    const bool known = !embedded && ((code >= 0 && code <= 99 && code != 5) || (code >= 140 && code <= 149) ||
                                     (code >= 170 && code <= 179) || (code >= 210 && code <= 239) ||
                                     (code >= 999 && code <= 1071));
    if (known || (embedded && code >= 1000))
    {
      out.add(g);
      continue;
    }
    // Handle, owner and subclass markers are the newer form's frame, not data.
    // A table's head lists its records (340): they are written anyway.
    const bool frame = code == 100 || (code == 5 && !dimStyle) || (code == 105 && dimStyle) ||
                       (code == 330 && !ownerSeen) || (code == 340 && name == "TABLE");
    ownerSeen = ownerSeen || code == 330;
    if (!frame)
      noteDropped(pDropped, code);
  }
  return true;
}

void KaDxfR12Form::polylineOf(const KaDxfGroupList& groups, KaDxfGroupList::Builder& out, std::vector<int>* pDropped)
{
  // The entity's own groups (layer, colour, ...) go to the polyline; the layer to each part.
  KaDxfGroupList::Cursor c(groups);
  KaDxfGroupList::Group g;
  std::string layer = "0";
  double elevation = 0.0, thickness = 0.0, width = 0.0;
  bool hasThickness = false, hasWidth = false;
  KaInt64 flags = 0;
  double extrusion[3] = {0.0, 0.0, 1.0};
  bool hasExtrusion = false;
  struct Vertex
  {
    double x = 0.0, y = 0.0, start = 0.0, end = 0.0, bulge = 0.0;
    bool hasStart = false, hasEnd = false, hasBulge = false;
  };
  std::vector<Vertex> vertices;
  KaDxfGroupList::Builder base; // layer, linetype, colour, space, ...
  KaDxfGroupList::Builder xdata;
  int depth = 0;
  bool ownerSeen = false;
  c.next(g); // the name
  while (c.next(g))
  {
    if (inAppGroup(g, depth))
      continue;
    if (g.code >= 999)
    {
      xdata.add(g);
      continue;
    }
    switch (g.code)
    {
    case 5:
    case 100:
      break;
    case 330:
      if (ownerSeen)
        noteDropped(pDropped, g.code);
      ownerSeen = true;
      break;
    case 8:
      layer = g.text;
      base.add(g);
      break;
    case 6:
    case 62:
    case 67:
    case 48:
    case 60:
      base.add(g);
      break;
    case 38:
      elevation = g.real;
      break;
    case 39:
      thickness = g.real;
      hasThickness = true;
      break;
    case 43:
      width = g.real;
      hasWidth = true;
      break;
    case 70:
      flags = g.integer;
      break;
    case 90:
      break; // the count follows from the vertices
    case 10:
      vertices.emplace_back();
      vertices.back().x = g.real;
      break;
    case 20:
      if (!vertices.empty())
        vertices.back().y = g.real;
      break;
    case 40:
    case 41:
    case 42:
      if (vertices.empty())
        break;
      (g.code == 40 ? vertices.back().start : g.code == 41 ? vertices.back().end : vertices.back().bulge) = g.real;
      (g.code == 40 ? vertices.back().hasStart : g.code == 41 ? vertices.back().hasEnd : vertices.back().hasBulge) = true;
      break;
    case 210:
    case 220:
    case 230:
      extrusion[(g.code - 210) / 10] = g.real;
      hasExtrusion = true;
      break;
    default:
      noteDropped(pDropped, g.code);
      break;
    }
  }
  auto addBase = [&](const KaDxfGroupList::Builder& b) {
    const KaDxfGroupList list = KaDxfGroupList::view(b.bytes().data(), b.bytes().size(), b.count());
    KaDxfGroupList::Cursor bc(list);
    KaDxfGroupList::Group bg;
    while (bc.next(bg))
      out.add(bg);
  };
  out.addText(0, "POLYLINE");
  addBase(base);
  out.addInteger(66, 1);
  out.addReal(10, 0.0);
  out.addReal(20, 0.0);
  out.addReal(30, elevation);
  if (hasThickness)
    out.addReal(39, thickness);
  out.addInteger(70, flags & (1 | 128));
  if (hasWidth)
  {
    out.addReal(40, width);
    out.addReal(41, width);
  }
  if (hasExtrusion)
  {
    out.addReal(210, extrusion[0]);
    out.addReal(220, extrusion[1]);
    out.addReal(230, extrusion[2]);
  }
  addBase(xdata);
  for (const Vertex& v : vertices)
  {
    out.addText(0, "VERTEX");
    out.addText(8, layer);
    out.addReal(10, v.x);
    out.addReal(20, v.y);
    out.addReal(30, elevation);
    if (v.hasStart)
      out.addReal(40, v.start);
    if (v.hasEnd)
      out.addReal(41, v.end);
    if (v.hasBulge)
      out.addReal(42, v.bulge);
    out.addInteger(70, 0);
  }
  out.addText(0, "SEQEND");
  out.addText(8, layer);
}

bool KaDxfR12Form::orderPoints(const KaDxfGroupList& groups, KaDxfGroupList::Builder& out, std::vector<int>& supplied)
{
  // In order when each x (10 to 18) is followed by its y.
  {
    KaDxfGroupList::Cursor c(groups);
    KaDxfGroupList::Group g;
    bool ordered = true;
    while (ordered && c.next(g))
      if (g.code >= 10 && g.code <= 18)
        ordered = c.peekCode() == g.code + 10;
    if (ordered)
      return false;
  }
  struct Item
  {
    KaDxfGroupList::Group g;
    bool used = false;
  };
  std::vector<Item> items;
  {
    KaDxfGroupList::Cursor c(groups);
    KaDxfGroupList::Group g;
    while (c.next(g))
      items.push_back({g});
  }
  // The next unused group of a code from a place on (the k-th y goes with the k-th x).
  auto take = [&](std::size_t from, int code) -> Item* {
    for (std::size_t i = from; i < items.size(); ++i)
      if (!items[i].used && items[i].g.code == code)
        return &items[i];
    for (std::size_t i = 0; i < from; ++i)
      if (!items[i].used && items[i].g.code == code)
        return &items[i];
    return nullptr;
  };
  for (std::size_t i = 0; i < items.size(); ++i)
  {
    Item& it = items[i];
    if (it.used)
      continue;
    it.used = true;
    out.add(it.g);
    if (it.g.code < 10 || it.g.code > 18)
      continue;
    if (Item* y = take(i + 1, it.g.code + 10))
    {
      y->used = true;
      out.add(y->g);
    }
    else
    {
      out.addReal(it.g.code + 10, 0.0);
      supplied.push_back(it.g.code + 10);
    }
    if (Item* z = take(i + 1, it.g.code + 20))
    {
      z->used = true;
      out.add(z->g);
    }
  }
  return true;
}

std::string_view KaDxfR12Form::lastSubclassOf(std::string_view name, const KaDxfGroupList& groups)
{
  const SubclassForm* f = formOf(name, groups);
  if (!f)
    return {};
  return f->third ? f->third : f->second ? f->second : f->first;
}

bool KaDxfR12Form::isMoreLayoutBlock(std::string_view name)
{
  constexpr std::string_view kPaper = "*PAPER_SPACE";
  if (name.size() <= kPaper.size() || strncasecmp(name.data(), kPaper.data(), kPaper.size()) != 0)
    return false;
  for (char ch : name.substr(kPaper.size()))
    if (ch < '0' || ch > '9')
      return false;
  return true;
}
