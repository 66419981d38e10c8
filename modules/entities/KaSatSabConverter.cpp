#include "KaSatSabConverter.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
enum Tag : KaUInt8
{
  kInt = 4,
  kDouble = 6,
  kString1 = 7,
  kString2 = 8,
  kString4 = 9,
  kSecond = 10, // the second word of a flag's pair
  kFirst = 11,  // the first word
  kPointer = 12,
  kName = 13,
  kNamePart = 14,
  kSubBegin = 15,
  kSubEnd = 16,
  kRecordEnd = 17,
  kPosition = 19,
  kVector = 20,
};

constexpr char kAsmMagic[] = "ASM BinaryFile4";
constexpr char kAcisMagic[] = "ACIS BinaryFile";
constexpr std::size_t kMagicLength = 15;
// The first version whose binary form files of 2013 on keep (the magic above).
constexpr int kFirstAsmVersion = 21800;

// The records whose fields are known. Fields: p pointer, i integer, d real, P position, V vector, s string,
// l flag, b bound (flag; a real follows its second word), L a flag that may be left off at the end, * any
// number of the field after it, to the end. The
// words of the flags and bounds in field order, the first word where SAB gives 11, the second for 10.
constexpr int kMostFlags = 8;
struct Known
{
  const char* name;
  const char* fields;
  const char* words[kMostFlags][2];
};
constexpr Known kKnown[] = {
    {"asmheader", "pis", {}},
    {"body", "pipppp", {}},
    {"lump", "pipppp", {}},
    {"shell", "pipppppp", {}},
    {"face", "pippppppllL", {{"forward", "reversed"}, {"single", "double"}, {"out", "in"}}},
    {"loop", "pipppp", {}},
    {"coedge", "pipppppl" "pip", {{"forward", "reversed"}}},
    {"edge", "pippdpdppls", {{"forward", "reversed"}}},
    {"vertex", "pippip", {}},
    {"point", "pipP", {}},
    {"plane-surface", "pipPVVlbbbb", {{"forward_v", "reversed_v"}, {"I", "F"}, {"I", "F"}, {"I", "F"}, {"I", "F"}}},
    {"straight-curve", "pipPVbb", {{"I", "F"}, {"I", "F"}}},
    // Centre, normal, major axis, ratio: its bounds are those of every curve, as the straight curve's.
    {"ellipse-curve", "pipPVVdbb", {{"I", "F"}, {"I", "F"}}},
    // The base ellipse as an ellipse curve's, the half angle's sine and cosine, the scale of its parameter
    // along the axis, its sense and its bounds.
    {"cone-surface", "pipPVVdbbdddlbbbb",
     {{"I", "F"}, {"I", "F"}, {"forward", "reversed"}, {"I", "F"}, {"I", "F"}, {"I", "F"}, {"I", "F"}}},
    {"transform", "piVVVVdlll", {{"no_rotate", "rotate"}, {"no_reflect", "reflect"}, {"no_shear", "shear"}}},
    {"persubent-acadSolidHistory-attrib", "pippp*i", {}},
};

const Known* known(const std::string& name)
{
  for (const Known& k : kKnown)
    if (name == k.name)
      return &k;
  return nullptr;
}

bool isEnd(const std::string& name)
{
  return name == "End-of-ASM-data" || name == "End-of-ACIS-data";
}

// Older files encipher the text byte by byte and keep it as DXF text: printable ASCII alone survives both.
bool printable(const std::string& text)
{
  for (char c : text)
    if (c < 0x20 || c > 0x7E)
      return false;
  return true;
}

std::string realText(double v)
{
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.19g", v);
  return buf;
}

// SAB reading -----------------------------------------------------------------------------------------

struct SabReader
{
  const std::vector<KaUInt8>& b;
  std::size_t at = 0;

  bool need(std::size_t n) const { return at <= b.size() && n <= b.size() - at; }
  KaUInt32 u32()
  {
    KaUInt32 v = 0;
    for (int i = 0; i < 4; ++i)
      v |= KaUInt32(b[at + i]) << (8 * i);
    at += 4;
    return v;
  }
  double real()
  {
    double v;
    std::memcpy(&v, &b[at], 8);
    at += 8;
    return v;
  }
};

struct Token
{
  KaUInt8 tag = 0;
  KaInt32 integer = 0;
  double real[3] = {};
  std::string text;
};

// The next token; false (why) when the bytes end inside it or its tag is not one the text form is known for.
bool nextToken(SabReader& r, Token& t, std::string& why)
{
  if (!r.need(1))
  {
    why = "the binary data ends before its end mark";
    return false;
  }
  t.tag = r.b[r.at++];
  std::size_t n = 0;
  switch (t.tag)
  {
  case kInt:
  case kPointer:
    if (!r.need(4))
      break;
    t.integer = static_cast<KaInt32>(r.u32());
    return true;
  case kDouble:
    if (!r.need(8))
      break;
    t.real[0] = r.real();
    return std::isfinite(t.real[0]) || (why = "a real is not a number", false);
  case kPosition:
  case kVector:
    if (!r.need(24))
      break;
    for (double& v : t.real)
      v = r.real();
    return (std::isfinite(t.real[0]) && std::isfinite(t.real[1]) && std::isfinite(t.real[2])) ||
           (why = "a point is not a number", false);
  case kString1:
  case kName:
  case kNamePart:
    if (!r.need(1))
      break;
    n = r.b[r.at++];
    [[fallthrough]];
  case kString2:
  case kString4:
    if (t.tag == kString2)
    {
      if (!r.need(2))
        break;
      n = r.b[r.at] | (std::size_t(r.b[r.at + 1]) << 8);
      r.at += 2;
    }
    else if (t.tag == kString4)
    {
      if (!r.need(4))
        break;
      n = r.u32();
    }
    if (!r.need(n))
      break;
    t.text.assign(reinterpret_cast<const char*>(&r.b[r.at]), n);
    r.at += n;
    return printable(t.text) || (why = "a string holds a character the text form of older files cannot carry", false);
  case kFirst:
  case kSecond:
  case kSubBegin:
  case kSubEnd:
  case kRecordEnd:
    return true;
  default:
    why = "a value of binary kind " + std::to_string(int(t.tag)) + " has no text form known here";
    return false;
  }
  why = "the binary data ends inside a value";
  return false;
}

// SAB writing -----------------------------------------------------------------------------------------

struct SabWriter
{
  std::vector<KaUInt8>& b;
  void tag(KaUInt8 t) { b.push_back(t); }
  void u32(KaUInt32 v)
  {
    for (int i = 0; i < 4; ++i)
      b.push_back(static_cast<KaUInt8>(v >> (8 * i)));
  }
  void real(double v)
  {
    KaUInt8 bytes[8];
    std::memcpy(bytes, &v, 8);
    b.insert(b.end(), bytes, bytes + 8);
  }
  void string(const std::string& s)
  {
    if (s.size() < 0x100)
    {
      tag(kString1);
      b.push_back(static_cast<KaUInt8>(s.size()));
    }
    else if (s.size() < 0x10000)
    {
      tag(kString2);
      b.push_back(static_cast<KaUInt8>(s.size()));
      b.push_back(static_cast<KaUInt8>(s.size() >> 8));
    }
    else
    {
      tag(kString4);
      u32(static_cast<KaUInt32>(s.size()));
    }
    b.insert(b.end(), s.begin(), s.end());
  }
  void name(KaUInt8 t, const std::string& s)
  {
    tag(t);
    b.push_back(static_cast<KaUInt8>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
  }
};

// SAT reading -----------------------------------------------------------------------------------------

struct SatReader
{
  const std::string& s;
  std::size_t at = 0;

  void skipSpace()
  {
    while (at < s.size() && (s[at] == ' ' || s[at] == '\n' || s[at] == '\r' || s[at] == '\t'))
      ++at;
  }
  std::string word()
  {
    skipSpace();
    const std::size_t from = at;
    while (at < s.size() && s[at] != ' ' && s[at] != '\n' && s[at] != '\r' && s[at] != '\t')
      ++at;
    return s.substr(from, at - from);
  }
  bool integer(KaInt32& v)
  {
    const std::string w = word();
    char* end = nullptr;
    const long long n = std::strtoll(w.c_str(), &end, 10);
    if (w.empty() || *end || n < INT32_MIN || n > INT32_MAX)
      return false;
    v = static_cast<KaInt32>(n);
    return true;
  }
  bool real(double& v)
  {
    const std::string w = word();
    char* end = nullptr;
    v = std::strtod(w.c_str(), &end);
    return !w.empty() && !*end && std::isfinite(v);
  }
  // A counted string: the count, one space, then that many characters.
  bool counted(std::string& text, bool marked)
  {
    std::string w = word();
    if (marked)
    {
      if (w.empty() || w[0] != '@')
        return false;
      w.erase(0, 1);
    }
    char* end = nullptr;
    const long long n = std::strtoll(w.c_str(), &end, 10);
    if (w.empty() || *end || n < 0)
      return false;
    if (n == 0)
    {
      text.clear();
      return true;
    }
    if (at >= s.size() || s[at] != ' ' || static_cast<std::size_t>(n) > s.size() - at - 1)
      return false;
    text = s.substr(at + 1, static_cast<std::size_t>(n));
    at += 1 + static_cast<std::size_t>(n);
    return true;
  }
};

// Text of the older modeler versions ---------------------------------------------------------------------

// The newer form the older text is brought to: the version and build whose records the corpus pins against
// the same solids written in the older forms.
constexpr int kUpgradeVersion = 22300;
constexpr char kUpgradeBuild[] = "223.0.1.1930";
// What version 106 fixed and later versions write in the head: unit, point and normal resolution.
constexpr char kFixedResolutions[] = "1 9.999999999999999547e-07 1.000000000000000036e-10";

// The records of the older versions whose newer form is known, with their fields as kKnown gives them (106
// gives a flag as 0 for its first word, 1 for its second, or as the word; its shells have no wire). A form
// left null has not been seen in that version's files.
struct OldForm
{
  const char* name;
  const char* fields400;
  const char* fields106;
};
constexpr OldForm kOldForms[] = {
    {"body", "pppp", "pppp"},
    {"lump", "pppp", "pppp"},
    {"shell", "pppppp", "ppppp"},
    {"face", "ppppppllL", "ppppppllL"},
    {"loop", "pppp", "pppp"},
    {"coedge", "ppppplpp", "ppppplpp"},
    {"edge", "pppppl", "pppppl"},
    {"vertex", "ppp", "ppp"},
    {"point", "pP", "pP"},
    {"plane-surface", "pPVVlbbbb", "pPVVlbbbb"},
    {"straight-curve", "pPVbb", "pPVbb"},
    {"ellipse-curve", "pPVVdbb", nullptr},
    {"cone-surface", "pPVVdbbdddlbbbb", nullptr},
    {"persubent-acadSolidHistory-attrib", "pppp*i", "pppp*i"},
    // A body's placement: the newer form gains the history number alone.
    {"transform", "pVVVVdlll", nullptr},
};

bool sameName(const std::string& a, const char* b)
{
  if (a.size() != std::strlen(b))
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// A record of the older text: each field's text, flags as their words, a bound as "I" or "F <real>".
struct OldRecord
{
  const OldForm* form = nullptr;
  std::vector<std::string> fields;
};

bool pointerIndex(const std::string& text, long long& index)
{
  if (text.size() < 2 || text[0] != '$')
    return false;
  char* end = nullptr;
  index = std::strtoll(text.c_str() + 1, &end, 10);
  return !*end && index >= -1 && index < INT32_MAX;
}

bool readOldRecord(SatReader& r, int version, OldRecord& rec, const std::string& name, std::string& why)
{
  const Known* pNew = known(rec.form->name);
  const char* fields = version == 106 ? rec.form->fields106 : rec.form->fields400;
  int flag = 0;
  auto atEnd = [&] {
    r.skipSpace();
    return r.at < r.s.size() && r.s[r.at] == '#';
  };
  for (const char* f = fields; *f; ++f)
  {
    const bool repeat = *f == '*';
    if ((*f == 'L' || repeat) && atEnd())
      break;
    const char kind = repeat ? f[1] : *f;
    std::string text;
    KaInt32 n = 0;
    double v = 0;
    long long index = 0;
    bool ok = true;
    switch (kind)
    {
    case 'p':
      text = r.word();
      ok = pointerIndex(text, index);
      break;
    case 'i':
      ok = r.integer(n);
      text = std::to_string(n);
      break;
    case 'd':
    {
      text = r.word();
      char* end = nullptr;
      v = std::strtod(text.c_str(), &end);
      ok = !text.empty() && !*end && std::isfinite(v);
      break;
    }
    case 'P':
    case 'V':
      for (int k = 0; k < 3 && ok; ++k)
      {
        const std::string w = r.word();
        char* end = nullptr;
        v = std::strtod(w.c_str(), &end);
        ok = !w.empty() && !*end && std::isfinite(v);
        text += (k ? " " : "") + w;
      }
      break;
    default: // l, L, b
    {
      const std::string w = r.word();
      const char* const* words = pNew->words[flag++];
      int which = -1;
      // 106 gives a flag as 0 or 1; the text later modelers write as 106 (DWG R13 and R14 saved by them)
      // gives some flags and the bounds in words, as 400 does.
      which = w == words[0] ? 0 : w == words[1] ? 1 : -1;
      if (version == 106 && which < 0)
        which = w == "0" ? 0 : w == "1" ? 1 : -1;
      ok = which >= 0;
      if (ok)
        text = words[which];
      if (ok && kind == 'b' && which == 1)
      {
        const std::string bound = r.word();
        char* end = nullptr;
        v = std::strtod(bound.c_str(), &end);
        ok = !bound.empty() && !*end && std::isfinite(v);
        text += ' ' + bound;
      }
      break;
    }
    }
    if (!ok)
    {
      why = "record " + name + " of modeler version " + std::to_string(version) + " is not of the form known here";
      return false;
    }
    rec.fields.push_back(std::move(text));
    if (repeat)
      --f;
  }
  if (r.word() != "#")
  {
    why = "record " + name + " of modeler version " + std::to_string(version) + " is not of the form known here";
    return false;
  }
  return true;
}

bool threeReals(const std::string& text, double v[3])
{
  return std::sscanf(text.c_str(), "%lf %lf %lf", &v[0], &v[1], &v[2]) == 3;
}

// The parameters of an older edge's vertices on its curve, which the newer form keeps with the edge: along a
// straight curve the distance from its root, around an ellipse the angle from its major axis (a closed edge a
// full turn on), an edge without a curve (a cone's apex) 0 at both. Else, or against its curve, why not.
template <class Target>
bool edgeParameters(const OldRecord& edge, Target target, std::string params[2], std::string& why)
{
  const OldRecord* pStart = target(edge.fields[1], "vertex");
  const OldRecord* pEnd = target(edge.fields[2], "vertex");
  const OldRecord* pFrom = pStart ? target(pStart->fields[2], "point") : nullptr;
  const OldRecord* pTo = pEnd ? target(pEnd->fields[2], "point") : nullptr;
  double from[3], to[3];
  if (!pFrom || !pTo || !threeReals(pFrom->fields[1], from) || !threeReals(pTo->fields[1], to))
  {
    why = "does not run between two points";
    return false;
  }
  if (edge.fields[5] != "forward")
  {
    why = "runs against its curve: its parameters need a modeler";
    return false;
  }
  const auto dot = [](const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  if (edge.fields[4] == "$-1")
  {
    if (edge.fields[1] != edge.fields[2])
    {
      why = "without a curve joins two vertices";
      return false;
    }
    params[0] = params[1] = "0";
    return true;
  }
  if (const OldRecord* pLine = target(edge.fields[4], "straight-curve"))
  {
    double root[3], dir[3];
    if (!threeReals(pLine->fields[1], root) || !threeReals(pLine->fields[2], dir) || std::fabs(dot(dir, dir) - 1.0) > 1e-9)
    {
      why = "lies on a straight curve without a direction of unit length";
      return false;
    }
    const auto along = [&](const double p[3]) {
      const double d[3] = {p[0] - root[0], p[1] - root[1], p[2] - root[2]};
      return realText(dot(d, dir));
    };
    params[0] = along(from);
    params[1] = along(to);
    return true;
  }
  const OldRecord* pEllipse = target(edge.fields[4], "ellipse-curve");
  double centre[3], normal[3], major[3];
  char* end = nullptr;
  const double ratio = pEllipse ? std::strtod(pEllipse->fields[4].c_str(), &end) : 0.0;
  if (!pEllipse || !threeReals(pEllipse->fields[1], centre) || !threeReals(pEllipse->fields[2], normal) ||
      !threeReals(pEllipse->fields[3], major) || std::fabs(dot(normal, normal) - 1.0) > 1e-9 || !(ratio > 0.0) ||
      !(dot(major, major) > 0.0))
  {
    why = "lies on other than a straight curve or an ellipse of the form known here: its parameters need a modeler";
    return false;
  }
  const double minor[3] = {ratio * (normal[1] * major[2] - normal[2] * major[1]),
                           ratio * (normal[2] * major[0] - normal[0] * major[2]),
                           ratio * (normal[0] * major[1] - normal[1] * major[0])};
  double angle[2];
  const double* points[2] = {from, to};
  for (int i = 0; i < 2; ++i)
  {
    const double d[3] = {points[i][0] - centre[0], points[i][1] - centre[1], points[i][2] - centre[2]};
    const double c = dot(d, major) / dot(major, major), s = dot(d, minor) / dot(minor, minor);
    // A vertex off its ellipse has no parameter on it.
    if (std::fabs(c * c + s * s - 1.0) > 1e-6 || std::fabs(dot(d, normal)) > 1e-6 * std::sqrt(dot(major, major)))
    {
      why = "has a vertex off its ellipse";
      return false;
    }
    angle[i] = std::atan2(s, c);
  }
  const double turn = 2.0 * std::acos(-1.0);
  if (edge.fields[1] == edge.fields[2] || angle[1] <= angle[0])
    angle[1] += turn;
  params[0] = realText(angle[0]);
  params[1] = realText(angle[1]);
  return true;
}

// Text of modeler version 106 or 400 as the newer version writes the same solid: each record gains the fields
// that version added (an entity's history number and a pointer no older record fills; a coedge's 0 and a
// vertex's 2, the values the newer modeler gives data restored from the older form; an edge's parameters at
// its vertices and its convexity "unknown"); an asmheader record comes first, so every pointer moves by one.
// An edge's parameters are those of its vertices' points on its straight curve or ellipse; other curves need a
// modeler.
bool upgradeText(const std::string& old, std::string& sat, std::string& why, const std::string& saveDate)
{
  SatReader r{old};
  KaInt32 head[4];
  for (KaInt32& v : head)
    if (!r.integer(v))
    {
      why = "the text data does not begin with the modeler version and counts";
      return false;
    }
  const int version = head[0];
  if (version != 106 && version != 400)
  {
    why = "the records of modeler version " + std::to_string(version) + " have no binary form known here";
    return false;
  }
  if (head[3] != 0)
  {
    why = "modeler data saved with its history, whose records are not known here";
    return false;
  }
  std::string out = std::to_string(kUpgradeVersion) + " 0 " + std::to_string(static_cast<long long>(head[2]) + 1) + " 4\n";
  // Readers of the newer form want the date of the save the older head leaves empty.
  const std::string date = saveDate.empty() ? "Thu Jan  1 00:00:00 1970" : saveDate;
  if (version == 106)
    out += "0 0 " + std::to_string(date.size()) + ' ' + date + '\n' + kFixedResolutions + '\n';
  else
  {
    for (int i = 0; i < 3; ++i)
    {
      std::string text;
      if (!r.counted(text, false))
      {
        why = "the head's names are not of the form known here";
        return false;
      }
      if (i == 2 && text.empty())
        text = date;
      out += (i ? " " : "") + std::to_string(text.size()) + (text.empty() ? "" : " " + text);
    }
    out += '\n';
    for (int i = 0; i < 3; ++i)
    {
      double v;
      if (!r.real(v))
      {
        why = "the head's unit and resolutions are not numbers";
        return false;
      }
      out += (i ? " " : "") + realText(v);
    }
    out += '\n';
  }
  std::vector<OldRecord> records;
  for (;;)
  {
    const std::string name = r.word();
    if (name.empty() || isEnd(name))
      break;
    OldRecord rec;
    for (const OldForm& f : kOldForms)
      if (sameName(name, f.name) && (version == 106 ? f.fields106 : f.fields400))
        rec.form = &f;
    if (!rec.form)
    {
      why = "record " + name + " of modeler version " + std::to_string(version) + " has no newer form known here";
      return false;
    }
    if (!readOldRecord(r, version, rec, name, why))
      return false;
    records.push_back(std::move(rec));
  }
  r.skipSpace();
  if (r.at != old.size())
  {
    why = "text follows the end mark";
    return false;
  }
  // A head counting other than the records read means text lost or added.
  const auto count = static_cast<long long>(records.size());
  if (records.empty() || (head[1] != 0 && head[1] != count))
  {
    why = "the text data holds " + std::to_string(count) + " records, its head counts " + std::to_string(head[1]);
    return false;
  }
  auto target = [&](const std::string& text, const char* kind) -> const OldRecord* {
    long long i = -1;
    pointerIndex(text, i);
    return i >= 0 && i < count && std::strcmp(records[static_cast<std::size_t>(i)].form->name, kind) == 0
               ? &records[static_cast<std::size_t>(i)]
               : nullptr;
  };
  out += std::string("asmheader $-1 -1 @") + std::to_string(std::strlen(kUpgradeBuild)) + ' ' + kUpgradeBuild + " #\n";
  for (const OldRecord& rec : records)
  {
    const std::string name = rec.form->name;
    std::vector<std::string> f = rec.fields;
    const char* kinds = version == 106 ? rec.form->fields106 : rec.form->fields400;
    const char* star = std::strchr(kinds, '*');
    const std::size_t fixed = star ? static_cast<std::size_t>(star - kinds) : std::strlen(kinds);
    for (std::size_t i = 0; i < f.size(); ++i)
    {
      const char kind = i < fixed ? kinds[i] : star[1];
      if (kind != 'p')
        continue;
      long long index = -1;
      pointerIndex(f[i], index);
      if (index >= count)
      {
        why = "record " + name + " points past the data's records";
        return false;
      }
      if (index >= 0)
        f[i] = '$' + std::to_string(index + 1);
    }
    if (name == "shell" && version == 106)
      f.insert(f.end() - 1, "$-1");
    else if (name == "coedge")
      f.insert(f.end() - 1, "0");
    else if (name == "vertex")
      f.insert(f.end() - 1, "2");
    else if (name == "edge")
    {
      std::string params[2];
      if (!edgeParameters(rec, target, params, why))
      {
        why = "an edge of modeler version " + std::to_string(version) + " " + why;
        return false;
      }
      f = {f[0], f[1], params[0], f[2], params[1], f[3], f[4], f[5], "@7 unknown"};
    }
    std::string line = name + ' ' + f[0] + " -1";
    // Attributes and transforms gained the history number alone.
    if (name != "transform" && (name.size() < 7 || name.compare(name.size() - 7, 7, "-attrib") != 0))
      line += " $-1";
    for (std::size_t i = 1; i < f.size(); ++i)
      line += ' ' + f[i];
    out += line + " #\n";
  }
  sat = out + "End-of-ASM-data\n";
  return true;
}
} // namespace

bool KaSatSabConverter::toText(const std::vector<KaUInt8>& sab, std::string& sat, std::string& why)
{
  SabReader r{sab};
  const bool asm_ = sab.size() >= kMagicLength && std::memcmp(sab.data(), kAsmMagic, kMagicLength) == 0;
  if (!asm_ && !(sab.size() >= kMagicLength && std::memcmp(sab.data(), kAcisMagic, kMagicLength) == 0))
  {
    why = "the binary data does not begin as the binary form does";
    return false;
  }
  r.at = kMagicLength;
  if (!r.need(16))
  {
    why = "the binary data ends inside its head";
    return false;
  }
  KaInt32 head[4];
  for (KaInt32& v : head)
    v = static_cast<KaInt32>(r.u32());
  std::string out = std::to_string(head[0]) + ' ' + std::to_string(head[1]) + ' ' + std::to_string(head[2]) + ' ' +
                    std::to_string(head[3]) + '\n';
  // The head's three strings (product, modeler, date) and three reals (unit, resolutions).
  Token t;
  for (int i = 0; i < 6; ++i)
  {
    if (!nextToken(r, t, why))
      return false;
    const bool text = t.tag == kString1 || t.tag == kString2 || t.tag == kString4;
    if ((i < 3 && !text) || (i >= 3 && t.tag != kDouble))
    {
      why = "the head of the binary data is not of the form known here";
      return false;
    }
    if (i < 3)
      out += (i ? " " : "") + std::to_string(t.text.size()) + (t.text.empty() ? "" : " " + t.text) + (i == 2 ? "\n" : "");
    else
      out += (i > 3 ? " " : "") + realText(t.real[0]) + (i == 5 ? "\n" : "");
  }
  for (;;)
  {
    // The record's name: its parts, the last one its own kind.
    std::string name;
    do
    {
      if (!nextToken(r, t, why))
        return false;
      if (t.tag != kName && t.tag != kNamePart)
      {
        why = "a record does not begin with its name";
        return false;
      }
      name += t.text;
      if (t.tag == kNamePart)
        name += '-';
    } while (t.tag == kNamePart);
    if (isEnd(name))
    {
      out += name + '\n';
      if (r.at != sab.size())
      {
        why = "bytes follow the end mark";
        return false;
      }
      sat = std::move(out);
      return true;
    }
    const Known* pKnown = known(name);
    std::string line = name;
    std::size_t field = 0;
    int flag = 0;
    bool realDue = false; // after a bound's second word
    for (;;)
    {
      if (!nextToken(r, t, why))
      {
        why = "record " + name + ": " + why;
        return false;
      }
      if (t.tag == kRecordEnd)
        break;
      char expect = 0;
      if (pKnown)
      {
        const bool repeat = pKnown->fields[field] == '*';
        expect = realDue ? 'd' : repeat ? pKnown->fields[field + 1] : pKnown->fields[field];
        if (!expect)
        {
          why = "record " + name + " holds more fields than known here";
          return false;
        }
      }
      line += ' ';
      switch (t.tag)
      {
      case kInt:
        line += std::to_string(t.integer);
        break;
      case kPointer:
        line += '$' + std::to_string(t.integer);
        break;
      case kDouble:
        line += realText(t.real[0]);
        break;
      case kPosition:
      case kVector:
        line += realText(t.real[0]) + ' ' + realText(t.real[1]) + ' ' + realText(t.real[2]);
        break;
      case kString1:
      case kString2:
      case kString4:
        line += '@' + std::to_string(t.text.size()) + ' ' + t.text;
        break;
      case kSubBegin:
        line += '{';
        break;
      case kSubEnd:
        line += '}';
        break;
      case kFirst:
      case kSecond:
        if (!pKnown)
        {
          why = "record " + name + " holds a flag whose words are not known here";
          return false;
        }
        if (flag >= kMostFlags || !pKnown->words[flag][0])
        {
          why = "record " + name + " holds more flags than known here";
          return false;
        }
        line += pKnown->words[flag][t.tag == kFirst ? 0 : 1];
        break;
      default:
        why = "record " + name + " holds a name among its fields";
        return false;
      }
      if (pKnown)
      {
        const bool flagField = expect == 'l' || expect == 'L' || expect == 'b';
        const bool matches =
            (expect == 'p' && t.tag == kPointer) || (expect == 'i' && t.tag == kInt) ||
            (expect == 'd' && t.tag == kDouble) || (expect == 'P' && t.tag == kPosition) ||
            (expect == 'V' && t.tag == kVector) ||
            (expect == 's' && (t.tag == kString1 || t.tag == kString2 || t.tag == kString4)) ||
            (flagField && (t.tag == kFirst || t.tag == kSecond));
        if (!matches)
        {
          why = "record " + name + " is not of the form known here";
          return false;
        }
        if (realDue)
          realDue = false;
        else if (pKnown->fields[field] == '*')
          ;
        else
        {
          ++field;
          if (flagField)
          {
            realDue = expect == 'b' && t.tag == kSecond;
            ++flag;
          }
        }
      }
    }
    if (pKnown && !realDue)
    {
      const char rest = pKnown->fields[field];
      if (rest && rest != '*' && !(rest == 'L' && !pKnown->fields[field + 1]))
      {
        why = "record " + name + " holds fewer fields than known here";
        return false;
      }
    }
    else if (realDue)
    {
      why = "record " + name + " ends inside a bound";
      return false;
    }
    out += line + " #\n";
  }
}

bool KaSatSabConverter::toBinary(const std::string& sat, std::vector<KaUInt8>& sab, std::string& why,
                                 const std::string& saveDate)
{
  SatReader r{sat};
  KaInt32 head[4];
  for (KaInt32& v : head)
    if (!r.integer(v))
    {
      why = "the text data does not begin with the modeler version and counts";
      return false;
    }
  if (head[0] < kFirstAsmVersion)
  {
    // The binary form of 2013 files is of a newer version: the records are brought to its form first.
    std::string newer;
    return upgradeText(sat, newer, why, saveDate) && toBinary(newer, sab, why);
  }
  std::vector<KaUInt8> out(kAsmMagic, kAsmMagic + kMagicLength);
  SabWriter w{out};
  for (KaInt32 v : head)
    w.u32(static_cast<KaUInt32>(v));
  for (int i = 0; i < 3; ++i)
  {
    std::string text;
    if (!r.counted(text, false))
    {
      why = "the head's names are not of the form known here";
      return false;
    }
    w.string(text);
  }
  for (int i = 0; i < 3; ++i)
  {
    double v;
    if (!r.real(v))
    {
      why = "the head's unit and resolutions are not numbers";
      return false;
    }
    w.tag(kDouble);
    w.real(v);
  }
  for (;;)
  {
    const std::string name = r.word();
    if (name.empty())
    {
      why = "the text data ends before its end mark";
      return false;
    }
    const bool end = isEnd(name);
    const Known* pKnown = known(name);
    if (!end && !pKnown)
    {
      why = "record " + name + " has no binary form known here";
      return false;
    }
    for (std::size_t from = 0;;)
    {
      const std::size_t dash = name.find('-', from);
      if (dash == std::string::npos)
      {
        w.name(kName, name.substr(from));
        break;
      }
      w.name(kNamePart, name.substr(from, dash - from));
      from = dash + 1;
    }
    if (end)
    {
      r.skipSpace();
      if (r.at != sat.size())
      {
        why = "text follows the end mark";
        return false;
      }
      sab = std::move(out);
      return true;
    }
    int flag = 0;
    bool ok = true;
    for (std::size_t i = 0; pKnown->fields[i] && ok; ++i)
    {
      const char* f = pKnown->fields + i;
      if (*f == 'L' || *f == '*')
      {
        r.skipSpace();
        if (r.at < sat.size() && sat[r.at] == '#')
          break;
      }
      const bool repeat = *f == '*';
      if (repeat)
        ++f;
      KaInt32 n = 0;
      double v[3];
      std::string text;
      switch (*f)
      {
      case 'p':
        text = r.word();
        ok = text.size() > 1 && text[0] == '$';
        if (ok)
        {
          char* e = nullptr;
          const long long id = std::strtoll(text.c_str() + 1, &e, 10);
          ok = !*e && id >= INT32_MIN && id <= INT32_MAX;
          w.tag(kPointer);
          w.u32(static_cast<KaUInt32>(id));
        }
        break;
      case 'i':
        ok = r.integer(n);
        w.tag(kInt);
        w.u32(static_cast<KaUInt32>(n));
        break;
      case 'd':
        ok = r.real(v[0]);
        w.tag(kDouble);
        w.real(v[0]);
        break;
      case 'P':
      case 'V':
        ok = r.real(v[0]) && r.real(v[1]) && r.real(v[2]);
        w.tag(*f == 'P' ? kPosition : kVector);
        for (double x : v)
          w.real(x);
        break;
      case 's':
        ok = r.counted(text, true);
        w.string(text);
        break;
      default: // l, L, b
        text = r.word();
        if (text == pKnown->words[flag][0])
          w.tag(kFirst);
        else if (text == pKnown->words[flag][1])
        {
          w.tag(kSecond);
          if (*f == 'b')
          {
            ok = r.real(v[0]);
            w.tag(kDouble);
            w.real(v[0]);
          }
        }
        else
          ok = false;
        ++flag;
        break;
      }
      // A star's field once more, until the record's end.
      if (repeat)
        --i;
    }
    if (!ok || r.word() != "#")
    {
      why = "record " + name + " is not of the form known here";
      return false;
    }
    w.tag(kRecordEnd);
  }
}

std::string KaSatSabConverter::encipher(const std::string& line)
{
  std::string out = line;
  for (char& c : out)
    if (c != ' ')
      c = static_cast<char>(159 - static_cast<unsigned char>(c));
  return out;
}

std::string KaSatSabConverter::decipher(const std::string& line)
{
  return encipher(line);
}

std::string KaSatSabConverter::toDxfValue(const std::string& bytes)
{
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes)
  {
    const auto u = static_cast<unsigned char>(c);
    if (c == '^')
      out += "^ ";
    else if (u < 0x20)
    {
      out += '^';
      out += static_cast<char>(u + 0x40);
    }
    else
      out += c;
  }
  return out;
}

std::string KaSatSabConverter::fromDxfValue(const std::string& value)
{
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i)
  {
    const char c = value[i];
    if (c == '^' && i + 1 < value.size())
    {
      const char next = value[i + 1];
      if (next == ' ')
      {
        out += '^';
        ++i;
        continue;
      }
      if (next >= '@' && next <= '_')
      {
        out += static_cast<char>(next - 0x40);
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}
