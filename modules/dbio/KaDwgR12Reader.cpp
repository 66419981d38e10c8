#include "KaDwgR12Reader.h"
#include "KaDwgCrc.h"
#include "KaDwgR12Layout.h"
#include "KaDxfCodePage.h"
#include "KaDxfR12Form.h"
#include "KaError.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr std::size_t kTablesEnd = KaDwgR12Layout::kTablesEnd;

std::string hex(std::uint64_t v)
{
  char text[20];
  auto r = std::to_chars(text, text + sizeof(text), v, 16);
  std::string s(text, r.ptr);
  for (char& c : s)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

[[noreturn]] void fail(const std::string& section, const std::string& what)
{
  throw KaError(eDwgNeedsRecovery, KaDxfCodePage::toKaString(section + ": " + what));
}

// A bounded reader over one part of the file; reading past its end fails naming the part.
struct Cursor
{
  const unsigned char* p;
  std::size_t n;
  std::size_t at = 0;
  std::string section;

  void need(std::size_t k) const
  {
    if (k > n - at)
      fail(section, "data ends " + std::to_string(k - (n - at)) + " bytes early at offset 0x" + hex(at));
  }
  unsigned rc()
  {
    need(1);
    return p[at++];
  }
  unsigned rs()
  {
    need(2);
    unsigned v = p[at] | (p[at + 1] << 8);
    at += 2;
    return v;
  }
  std::uint32_t rl()
  {
    need(4);
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
      v = (v << 8) | p[at + i];
    at += 4;
    return v;
  }
  double rd()
  {
    need(8);
    double v;
    std::memcpy(&v, p + at, 8);
    at += 8;
    return v;
  }
  std::string text()
  {
    const unsigned k = rs();
    need(k);
    std::string s(reinterpret_cast<const char*>(p + at), k);
    at += k;
    return s;
  }
  std::string fixed(std::size_t k)
  {
    need(k);
    const char* s = reinterpret_cast<const char*>(p + at);
    at += k;
    return std::string(s, strnlen(s, k));
  }
};

// The groups of the DXF file being made.
struct Groups
{
  std::string out;
  bool finite = true;
  std::size_t breaks = 0; // line breaks replaced: a DXF group's value is one line
  void put(int code, std::string value)
  {
    for (char& c : value)
      if (c == '\r' || c == '\n')
        c = ' ', ++breaks;
    char head[8];
    auto r = std::to_chars(head, head + sizeof(head), code);
    out.append(head, r.ptr).append("\n").append(value).append("\n");
  }
  void put(int code, double v)
  {
    if (!std::isfinite(v))
      finite = false;
    char text[40];
    auto r = std::to_chars(text, text + sizeof(text), v);
    std::string s(text, r.ptr);
    if (s.find_first_of(".en") == std::string::npos)
      s += ".0";
    put(code, s);
  }
  void put(int code, int v) { put(code, std::to_string(v)); }
  void point(int code, double x, double y) { put(code, x), put(code + 10, y); }
  void point(int code, double x, double y, double z) { point(code, x, y), put(code + 20, z); }
};

using Table = KaDwgR12Layout::Table;
constexpr const Table* kTables = KaDwgR12Layout::kTables;

struct Reader
{
  Reader(const unsigned char* p, std::size_t n, std::vector<KaString>& out) : pData(p), nData(n), notes(out) {}
  const unsigned char* pData;
  std::size_t nData;
  std::vector<KaString>& notes;
  std::vector<std::string> layers, styles, styleFiles, ltypes, apps, dimstyleNames; // dimension styles by record, "" for a deleted one
  std::string xdata; // the extended data of the entity being read, as its groups
  std::vector<std::uint32_t> blockAt; // the block table's entity offsets, by index
  std::map<std::uint32_t, std::string> blockNames; // BLOCK entity offset -> name
  std::map<std::uint32_t, int> blockFlags;
  std::uint64_t maxHandle = 0;
  bool r11 = true;           // AC1009; older files have no check sums, no use counts, flat points
  // A version between those at hand is read in the form its file shows (record sizes, check sums), and
  // each entity's fields must then fill it exactly: a file that does not is an error, not a guess.
  std::string between;
  unsigned neighbours = 0; // the versions of the header variables such a file is read for: those both neighbours hold
  unsigned trailer = 2;      // the check sum after each entity
  std::size_t extStart = 0, extSize = 0;
  bool handles = false;

  void note(const std::string& text) { notes.push_back(KaDxfCodePage::toKaString(text)); }

  Cursor at(std::size_t offset, std::size_t size, const std::string& section) const
  {
    if (offset > nData || size > nData - offset)
      fail(section, "offset 0x" + hex(offset) + " and size " + std::to_string(size) + " lie beyond the end of the file (" +
                        std::to_string(nData) + " bytes)");
    return Cursor{pData + offset, size, 0, section};
  }

  // The records of a table: each a flag byte and a 32-byte name, then the table's own fields.
  template <class Body>
  void eachRecord(const Table& t, std::size_t minSize, Body body)
  {
    Cursor head = at(t.at, 10, "File header");
    const unsigned size = head.rs(), count = head.rs();
    head.rs();
    const std::uint32_t address = head.rl();
    const std::string section = std::string("Table ") + t.name;
    if (count == 0)
      return;
    if (size < minSize)
      fail(section, "record size " + std::to_string(size) + " is less than the " + std::to_string(minSize) + " its fields need");
    Cursor all = at(address, static_cast<std::size_t>(size) * count, section);
    for (unsigned i = 0; i < count; ++i)
    {
      Cursor r{all.p + static_cast<std::size_t>(i) * size, size, 0, section};
      const unsigned flags = r.rc();
      std::string name = r.fixed(32);
      if (r11)
        r.rs(); // how many use it
      body(i, flags, name, r);
    }
  }

  void tables(Groups& g)
  {
    g.put(0, "SECTION"), g.put(2, "TABLES");
    auto open = [&](const char* name, unsigned count) { g.put(0, "TABLE"), g.put(2, name), g.put(70, static_cast<int>(count)); };
    auto countOf = [&](const Table& t) { return at(t.at + 2, 2, "File header").rs(); };
    const bool r11Tables = r11 && between.empty();
    if (r11Tables)
      vports(g);
    // Linetypes before the layers that name them.
    open("LTYPE", countOf(kTables[3]));
    eachRecord(kTables[3], 33 + 48 + 2 + 8 + 96, [&](unsigned, unsigned flags, const std::string& name, Cursor& r) {
      ltypes.push_back(name);
      const std::string text = r.fixed(48);
      const unsigned align = r.rc(), dashes = r.rc();
      const double length = r.rd();
      g.put(0, "LTYPE"), g.put(2, name), g.put(70, static_cast<int>(flags & 0x7F)), g.put(3, text);
      g.put(72, static_cast<int>(align)), g.put(73, static_cast<int>(std::min(dashes, 12u))), g.put(40, length);
      for (unsigned i = 0; i < std::min(dashes, 12u); ++i)
        g.put(49, r.rd());
      if (dashes > 12)
        note("LTYPE \"" + name + "\": " + std::to_string(dashes) + " dashes named, the record holds 12, kept 12");
    });
    g.put(0, "ENDTAB");
    open("LAYER", countOf(kTables[1]));
    eachRecord(kTables[1], 33 + 4, [&](unsigned, unsigned flags, const std::string& name, Cursor& r) {
      layers.push_back(name);
      const int color = static_cast<std::int16_t>(r.rs());
      const unsigned ltype = r.rs();
      g.put(0, "LAYER"), g.put(2, name), g.put(70, static_cast<int>(flags & 0x7F)), g.put(62, color);
      g.put(6, ltypeName(ltype, "LAYER \"" + name + "\"", "CONTINUOUS"));
    });
    g.put(0, "ENDTAB");
    open("STYLE", countOf(kTables[2]));
    eachRecord(kTables[2], 33 + 33 + 64, [&](unsigned, unsigned flags, const std::string& name, Cursor& r) {
      styles.push_back(name);
      const double height = r.rd(), width = r.rd(), oblique = r.rd();
      const unsigned gen = r.rc();
      const double last = r.rd();
      const std::string font = r.fixed(64), big = r.n - r.at >= 64 ? r.fixed(64) : std::string();
      styleFiles.push_back(font);
      g.put(0, "STYLE"), g.put(2, name), g.put(70, static_cast<int>(flags & 0x7F)), g.put(40, height), g.put(41, width);
      g.put(50, oblique * 180.0 / kPi), g.put(71, static_cast<int>(gen)), g.put(42, last), g.put(3, font), g.put(4, big);
    });
    g.put(0, "ENDTAB");
    // No drawing at hand holds a view or a coordinate system record: the tables are given, their records
    // are named until their layout is shown.
    for (const Table* t : {&kTables[KaDwgR12Layout::kView], &kTables[KaDwgR12Layout::kUcs]})
    {
      if (t->at + 10 > headerEnd)
        continue;
      open(t->name, 0);
      g.put(0, "ENDTAB");
    }
    if (r11Tables)
    {
      open("APPID", countOf(kTables[7]));
      eachRecord(kTables[7], 33, [&](unsigned, unsigned flags, const std::string& name, Cursor&) {
        apps.push_back(name);
        g.put(0, "APPID"), g.put(2, name), g.put(70, static_cast<int>(flags & 0x7F));
      });
      g.put(0, "ENDTAB");
      dimstyles(g);
    }
    g.put(0, "ENDSEC");
    // The block table gives each block's flags and where its BLOCK entity is.
    eachRecord(kTables[0], 33 + 4, [&](unsigned i, unsigned flags, const std::string& tableName, Cursor& r) {
      const std::uint32_t where = r.rl() & 0x3FFFFFFF;
      blockAt.push_back(where);
      blockFlags[where] = static_cast<int>(flags & 0x07);
      // Some writers leave an anonymous block's number out of its name: its place in the table is that number.
      auto named = blockNames.find(static_cast<std::uint32_t>(blocksStart + where));
      // Older BLOCK entities do not carry their name: the table gives it.
      if (named == blockNames.end())
        named = blockNames.emplace(static_cast<std::uint32_t>(blocksStart + where), tableName).first;
      if ((flags & 0x01) && named != blockNames.end() && named->second.size() == 2 && named->second[0] == '*')
        named->second += std::to_string(i);
    });
    // The other tables are not converted yet: named when they hold records.
    for (const Table& t : KaDwgR12Layout::kTables)
    {
      const std::string name = t.name;
      if (name == "BLOCK" || name == "LAYER" || name == "STYLE" || name == "LTYPE" || t.at + 10 > headerEnd ||
          (r11Tables && (name == "APPID" || name == "VPORT" || name == "DIMSTYLE")))
        continue;
      if (unsigned n = countOf(t))
        note("Table " + name + ": " + std::to_string(n) + " records left out, their layout in DWG files before R13 is not "
             "known yet (no drawing at hand shows it)");
    }
  }

  // Dimension style records: the sizes, the switches and the last two sizes at the places a corpus drawing
  // shows. Between them lie two sizes and the names and colors, whose order no drawing at hand shows: a
  // record with any of them set has them named and left at their defaults.
  void dimstyles(Groups& g)
  {
    using L = KaDwgR12Layout;
    Groups t;
    unsigned kept = 0;
    eachRecord(kTables[L::kDimstyle], L::kDimstyleSize - 2, [&](unsigned, unsigned flags, const std::string& name, Cursor& r) {
      dimstyleNames.push_back(flags & 0x80 ? std::string() : name);
      if (flags & 0x80)
        return;
      Groups one;
      one.put(0, "DIMSTYLE"), one.put(2, name), one.put(70, static_cast<int>(flags & 0x7F));
      for (const L::DimField& f : L::kDimstyleFields)
      {
        r.at = f.at;
        if (f.kind == L::kReal)
          one.put(f.code, r.rd());
        else
          one.put(f.code, static_cast<int>(r.rc()));
      }
      bool unknown = false;
      for (const L::Span& span : L::kDimstyleUnknown)
        for (std::size_t i = span.from; i < span.to; ++i)
          unknown = unknown || r.p[i] != 0;
      if (unknown)
        note("DIMSTYLE \"" + name + "\": " + L::kDimstyleUnknownNames +
             " left at their defaults, their places in DWG files before R13 are not known yet");
      if (!one.finite)
      {
        note("DIMSTYLE \"" + name + "\": left out, a number in it is not finite");
        return;
      }
      ++kept;
      t.out += one.out, t.breaks += one.breaks;
    });
    g.put(0, "TABLE"), g.put(2, "DIMSTYLE"), g.put(70, static_cast<int>(kept));
    g.out += t.out, g.breaks += t.breaks;
    g.put(0, "ENDTAB");
  }

  // Viewport records: corners, target and direction, the view, then the modes and the snap and grid.
  // A record flagged 0x80 was deleted and is not part of the drawing.
  void vports(Groups& g)
  {
    Groups t;
    unsigned kept = 0;
    eachRecord(kTables[6], 35 + 25 * 8 + 16, [&](unsigned, unsigned flags, const std::string& name, Cursor& r) {
      if (flags & 0x80)
        return;
      ++kept;
      double v[25];
      for (int i = 0; i < 18; ++i)
        v[i] = r.rd();
      int modes[8];
      for (int& m : modes)
        m = static_cast<std::int16_t>(r.rs());
      for (int i = 18; i < 25; ++i)
        v[i] = r.rd();
      Groups one;
      one.put(0, "VPORT"), one.put(2, name), one.put(70, static_cast<int>(flags & 0x7F));
      one.point(10, v[0], v[1]), one.point(11, v[2], v[3]), one.point(12, v[12], v[13]), one.point(13, v[19], v[20]);
      one.point(14, v[21], v[22]), one.point(15, v[23], v[24]), one.point(16, v[7], v[8], v[9]);
      one.point(17, v[4], v[5], v[6]), one.put(40, v[11]), one.put(41, v[14]), one.put(42, v[15]), one.put(43, v[16]);
      one.put(44, v[17]), one.put(50, v[18] * 180.0 / kPi), one.put(51, v[10] * 180.0 / kPi);
      for (int i = 0; i < 8; ++i)
        one.put(71 + i, modes[i]);
      if (!one.finite)
      {
        note("VPORT \"" + name + "\": left out, a number in it is not finite");
        return;
      }
      t.out += one.out, t.breaks += one.breaks;
    });
    g.put(0, "TABLE"), g.put(2, "VPORT"), g.put(70, static_cast<int>(kept));
    g.out += t.out, g.breaks += t.breaks;
    g.put(0, "ENDTAB");
  }

  // Extended data as its groups in xdata (1000 plus each item's code); why it cannot be, else empty.
  std::string extended(Cursor& x)
  {
    Groups g;
    try
    {
      while (x.at < x.n)
      {
        const unsigned code = x.rc();
        switch (code)
        {
        case 0:
        {
          const unsigned k = x.rc();
          g.put(1000, x.fixed(k));
          break;
        }
        case 1:
        {
          const unsigned i = x.rs();
          if (i >= apps.size())
            return "its application number " + std::to_string(i) + " is not in the table";
          g.put(1001, apps[i]);
          break;
        }
        case 2:
          g.put(1002, x.rc() ? "}" : "{");
          break;
        case 5:
        {
          // A handle, eight bytes, high byte first.
          std::uint64_t h = 0;
          for (int i = 0; i < 8; ++i)
            h = (h << 8) | x.rc();
          g.put(1005, hex(h));
          break;
        }
        case 10:
        case 11:
        case 12:
        case 13:
        {
          const double a = x.rd(), b = x.rd(), c = x.rd();
          g.point(1000 + code, a, b, c);
          break;
        }
        case 40:
        case 41:
        case 42:
          g.put(1000 + static_cast<int>(code), x.rd());
          break;
        case 70:
          g.put(1070, static_cast<int>(static_cast<std::int16_t>(x.rs())));
          break;
        case 71:
          g.put(1071, static_cast<int>(static_cast<std::int32_t>(x.rl())));
          break;
        default:
          return "its item code " + std::to_string(code) + " is not read yet";
        }
      }
    }
    catch (const KaError&)
    {
      return "its items run past its size";
    }
    if (!g.finite)
      return "a number in it is not finite";
    if (g.out.compare(0, 5, "1001\n") != 0)
      return "it does not start with its application";
    xdata = g.out;
    return {};
  }

  std::string ltypeName(unsigned index, const std::string& who, const char* otherwise)
  {
    if (index == 0x7FFF)
      return "BYLAYER";
    if (index == 0x7FFE)
      return "BYBLOCK";
    if (index < ltypes.size())
      return ltypes[index];
    note(who + ": linetype number " + std::to_string(index) + " is not in the table, " + otherwise + " kept");
    return otherwise;
  }

  // One entity section: its entities as groups, each in the R12 form.
  // One entity section: its entities as groups, each in the R12 form. A jump record (type 18) moves
  // reading to where an edit put the entities that follow: the extra section or back.
  void entities(std::size_t start, std::size_t size, const std::string& section, Groups& g, bool blocks)
  {
    Cursor main = at(start, size, section);
    Cursor extra = at(extStart, extSize, "Extra entities section");
    Cursor* s = &main;
    std::size_t records = 0;
    const std::size_t most = (size + extSize) / 4 + 1;
    int sequence = 0; // 0: none; 1: taking an insert's attributes or a polyline's vertices; 2: leaving them out
    while (s->at < s->n)
    {
      if (++records > most)
        fail(section, "its jump records make a loop");
      const std::size_t here = s->at;
      const std::size_t offset = (s == &main ? start : extStart) + here;
      s->need(4);
      const unsigned type = s->p[here], flag = s->p[here + 1];
      const unsigned length = s->p[here + 2] | (s->p[here + 3] << 8);
      if (length < 8 || length > s->n - here)
        fail(s->section, "entity at offset 0x" + hex(offset) + " has length " + std::to_string(length) + ", " +
                             std::to_string(s->n - here) + " bytes are left");
      s->at += length;
      if (type == 18)
      {
        Cursor j{s->p + here + 4, 4, 0, s->section};
        const std::uint32_t target = j.rl();
        if (target & 0x80000000u)
          s = &extra, s->at = target & 0x7FFFFFFFu;
        else if (target >= start && target - start <= size)
          s = &main, s->at = target - start;
        else
          fail(s->section, "the jump at offset 0x" + hex(offset) + " goes to 0x" + hex(target) + ", outside the section");
        if (s->at > s->n)
          fail(s->section, "the jump at offset 0x" + hex(offset) + " goes past the end of the section");
        continue;
      }
      if (s == &extra && extra.at >= extra.n)
        s = &main; // an extra run without its jump back: reading goes on after the jump
      if (type & 0x80)
        continue; // erased
      // What belongs to a left-out insert or polyline goes with it.
      if (type == 17 && sequence == 2)
      {
        sequence = 0;
        continue;
      }
      if (sequence == 2 && (type == 16 || type == 20))
        continue;
      if (length < 4u + trailer + 4u)
        fail(s->section, "entity at offset 0x" + hex(offset) + " is too short for its layer and fields");
      Cursor e{s->p + here + 4, length - 4u - trailer, 0, s->section};
      Groups one;
      std::string who;
      const std::string why = entity(type, flag, e, one, who, offset, blocks);
      if (why.empty())
        one.out += xdata; // extended data closes the entity
      if (!between.empty() && why.empty() && e.at != e.n)
        fail(s->section, who + ": its fields fill " + std::to_string(e.at) + " of its " + std::to_string(e.n) +
                             " bytes in the form read for version " + between + ", whose layout no drawing at hand "
                             "shows: the file is not in that form");
      if (!why.empty() || !one.finite)
      {
        note(who + ": left out, " + (why.empty() ? std::string("a number in it is not finite") : why));
        if ((type == 14 || type == 19) && (flag & 0x80))
          sequence = 2;
        continue;
      }
      if (type == 17)
        sequence = 0;
      else if ((type == 14 || type == 19) && (flag & 0x80))
        sequence = 1;
      g.out += one.out;
      g.breaks += one.breaks;
    }
  }

  // The entity's groups in one; an empty answer, or why it is left out.
  std::string entity(unsigned type, unsigned flag, Cursor& e, Groups& g, std::string& who, std::size_t offset, bool blocks)
  {
    static const char* const kNames[] = {nullptr, "LINE", "POINT", "CIRCLE", "SHAPE", "REPEAT", "ENDREP", "TEXT", "ARC",
                                         "TRACE", nullptr, "SOLID", "BLOCK", "ENDBLK", "INSERT", "ATTDEF", "ATTRIB",
                                         "SEQEND", nullptr, "POLYLINE", "VERTEX", "3DLINE", "3DFACE", "DIMENSION",
                                         "VIEWPORT"};
    const char* name = type < std::size(kNames) ? kNames[type] : nullptr;
    who = (name ? std::string(name) : "entity of type " + std::to_string(type)) + " at offset 0x" + hex(offset);
    const unsigned layer = e.rs(), opts = e.rs();
    unsigned extra = 0;
    if (flag & 0x40)
      extra = e.rc();
    std::string eed;
    xdata.clear();
    if (extra & 0x02)
    {
      const unsigned size = e.rs();
      e.need(size);
      Cursor x{e.p + e.at, size, 0, e.section};
      e.at += size;
      eed = extended(x);
      if (!eed.empty())
        xdata.clear();
    }
    int color = -1;
    if (flag & 0x01)
      color = static_cast<int>(e.rc());
    std::string ltype;
    if (flag & 0x02)
    {
      // Older files give it in one byte, 255 for BYBLOCK.
      unsigned index = r11 ? e.rs() : e.rc();
      if (!r11 && index == 0xFF)
        index = 0x7FFE;
      ltype = ltypeName(index, who, "BYLAYER");
    }
    // LINE, POINT and 3DFACE: the flag says their points are flat; other entities: it says an elevation follows.
    const bool pointsOwnZ = type == 1 || type == 2 || type == 21 || type == 22;
    const bool flat = pointsOwnZ && ((flag & 0x04) || !r11);
    double elevation = 0.0, thickness = 0.0;
    if (!pointsOwnZ && (flag & 0x04))
      elevation = e.rd();
    if (flag & 0x08)
      thickness = e.rd();
    std::string handle;
    if (flag & 0x20)
    {
      const unsigned k = e.rc();
      if (k > 8)
        fail(e.section, who + " has a handle of " + std::to_string(k) + " bytes, at most 8 are");
      e.need(k);
      std::uint64_t h = 0;
      for (unsigned i = 0; i < k; ++i)
        h = (h << 8) | e.p[e.at + i];
      e.at += k;
      handle = hex(h);
      handles = true;
      maxHandle = std::max(maxHandle, h);
      who = (name ? std::string(name) : "entity of type " + std::to_string(type)) + " handle " + handle;
    }
    bool paper = false;
    if (extra & 0x04)
      paper = e.rs() != 0;
    if (!name || (r11 && (type == 5 || type == 6 || type == 21)) || (!r11 && type == 24))
      return "reading it from DWG files before R13 is not built yet";
    if (!eed.empty())
      note(who + ": extended data left out, " + eed);
    // Files from R11 on have no 3DLINE: a LINE holds its points, z included.
    if (type == 21)
      note(who + ": read as a LINE, files from R11 on have no 3DLINE type");
    g.put(0, type == 21 ? "LINE" : name);
    if (!handle.empty())
      g.put(5, handle);
    if (layer < layers.size())
      g.put(8, layers[layer]);
    else
    {
      note(who + ": layer number " + std::to_string(layer) + " is not in the table, put on layer 0");
      g.put(8, "0");
    }
    if (!ltype.empty())
      g.put(6, ltype);
    if (color >= 0)
      g.put(62, color);
    if (flag & 0x08)
      g.put(39, thickness);
    if (paper && !blocks)
      g.put(67, 1);
    auto point2 = [&](int code, bool z) {
      const double x = e.rd(), y = e.rd();
      if (z)
        g.point(code, x, y, elevation);
      else
        g.point(code, x, y);
    };
    auto pointOwnZ = [&](int code) {
      const double x = e.rd(), y = e.rd(), z = e.rd();
      g.point(code, x, y, z);
    };
    auto pointOwn = [&](int code) {
      const double x = e.rd(), y = e.rd();
      g.point(code, x, y, flat ? 0.0 : e.rd());
    };
    auto angle = [&](int code) { g.put(code, e.rd() * 180.0 / kPi); };
    auto style = [&](int code) {
      const unsigned i = e.rc();
      if (i < styles.size())
        g.put(code, styles[i]);
      else
        note(who + ": text style number " + std::to_string(i) + " is not in the table, STANDARD kept");
    };
    auto unknown = [&](unsigned known) -> std::string {
      if (opts & ~known)
        return "its optional fields 0x" + hex(opts & ~known) + " are not read yet";
      return {};
    };
    auto text = [&](int code) { g.put(code, e.text()); };
    switch (type)
    {
    case 1:
      pointOwn(10), pointOwn(11);
      return unknown(0);
    case 2:
      pointOwn(10);
      return unknown(0);
    case 4:
    {
      // Its place, size and number in its shape file; the rotation and the style (the shape file) where the
      // optional fields say, as the corpus drawings show them. DXF names a shape instead of its number.
      if (std::string u = unknown(0x03); !u.empty())
        return u;
      point2(10, flag & 0x04), g.put(40, e.rd());
      const unsigned number = e.rc();
      g.put(2, std::string());
      if (opts & 0x01)
        angle(50);
      std::string file = "of the first style";
      if (opts & 0x02)
      {
        const unsigned i = e.rc();
        file = i < styleFiles.size() ? "\"" + styleFiles[i] + "\"" : "of style number " + std::to_string(i) + ", not in the table,";
      }
      note(who + ": its name left empty, it is shape " + std::to_string(number) + " of the shape file " + file +
           ", which is not read (DXF names a shape by its name)");
      return {};
    }
    case 5:
      return unknown(0);
    case 6:
    {
      // The counts in the order of their groups, as a corpus drawing shows them; its two spacings are equal
      // there, so their order is taken to be that of their groups as well.
      if (std::string u = unknown(0); !u.empty())
        return u;
      g.put(70, static_cast<int>(static_cast<std::int16_t>(e.rs()))), g.put(71, static_cast<int>(static_cast<std::int16_t>(e.rs())));
      const double rows = e.rd(), columns = e.rd();
      g.put(40, rows), g.put(41, columns);
      if (rows != columns)
        note(who + ": spacings " + std::to_string(rows) + " and " + std::to_string(columns) +
             " read in the order of their groups 40 and 41, which no drawing at hand confirms");
      return {};
    }
    case 21:
    case 22:
    {
      const unsigned corners = type == 21 ? 2 : 4;
      if (r11)
      {
        pointOwn(10), pointOwn(11), pointOwn(12), pointOwn(13);
        return unknown(0);
      }
      // Before R11 each point has its z only where its bit of the optional fields says so.
      if (std::string u = unknown((1u << corners) - 1); !u.empty())
        return u;
      for (unsigned i = 0; i < corners; ++i)
      {
        const double x = e.rd(), y = e.rd();
        if (opts & (1u << i))
          g.point(10 + static_cast<int>(i), x, y, e.rd());
        else
          g.point(10 + static_cast<int>(i), x, y);
      }
      return {};
    }
    case 3:
    case 8:
      point2(10, flag & 0x04), g.put(40, e.rd());
      if (type == 8)
        angle(50), angle(51);
      return unknown(0);
    case 9:
    case 11:
    {
      // A solid's optional field 0x01 is its extrusion direction, after its corners.
      if (std::string u = unknown(type == 11 ? 0x01 : 0); !u.empty())
        return u;
      for (int code = 10; code <= 13; ++code)
        point2(code, flag & 0x04);
      if (opts & 0x01)
      {
        const double x = e.rd(), y = e.rd(), z = e.rd();
        g.point(210, x, y, z);
      }
      return {};
    }
    case 7:
    {
      if (std::string u = unknown(0x17F); !u.empty())
        return u;
      point2(10, flag & 0x04), g.put(40, e.rd()), text(1);
      if (opts & 0x01)
        angle(50);
      if (opts & 0x02)
        g.put(41, e.rd());
      if (opts & 0x04)
        angle(51);
      if (opts & 0x08)
        style(7);
      if (opts & 0x10)
        g.put(71, static_cast<int>(e.rc()));
      if (opts & 0x20)
        g.put(72, static_cast<int>(e.rc()));
      if (opts & 0x40)
        point2(11, flag & 0x04);
      if (opts & 0x100)
        g.put(73, static_cast<int>(e.rc()));
      return {};
    }
    case 15:
    case 16:
    {
      if (std::string u = unknown(0xFE); !u.empty())
        return u;
      point2(10, flag & 0x04), g.put(40, e.rd()), text(1);
      if (type == 15)
        text(3);
      text(2), g.put(70, static_cast<int>(e.rc()));
      if (opts & 0x02)
        angle(50);
      if (opts & 0x04)
        g.put(41, e.rd());
      if (opts & 0x08)
        angle(51);
      if (opts & 0x10)
        style(7);
      if (opts & 0x20)
        g.put(71, static_cast<int>(e.rc()));
      if (opts & 0x40)
        g.put(72, static_cast<int>(e.rc()));
      if (opts & 0x80)
        point2(11, flag & 0x04);
      return {};
    }
    case 14:
    {
      if (std::string u = unknown(0xFF); !u.empty())
        return u;
      const unsigned index = e.rs();
      std::string block;
      if (index < blockAt.size() && blockNames.count(blockAt[index]))
        block = blockNames[blockAt[index]];
      else
        return "its block number " + std::to_string(index) + " names no block of the file";
      if (flag & 0x80)
        g.put(66, 1);
      g.put(2, block), point2(10, flag & 0x04);
      if (opts & 0x01)
        g.put(41, e.rd());
      if (opts & 0x02)
        g.put(42, e.rd());
      if (opts & 0x04)
        angle(50);
      if (opts & 0x08)
        g.put(43, e.rd());
      if (opts & 0x10)
        g.put(70, static_cast<int>(e.rs()));
      if (opts & 0x20)
        g.put(71, static_cast<int>(e.rs()));
      if (opts & 0x40)
        g.put(44, e.rd());
      if (opts & 0x80)
        g.put(45, e.rd());
      return {};
    }
    case 19:
    {
      if (std::string u = unknown(0x07); !u.empty())
        return u;
      g.put(66, 1), g.point(10, 0.0, 0.0, elevation);
      if (opts & 0x01)
        g.put(70, static_cast<int>(e.rc()));
      if (opts & 0x02)
        g.put(40, e.rd());
      if (opts & 0x04)
        g.put(41, e.rd());
      return {};
    }
    case 20:
    {
      if (std::string u = unknown(0x0F); !u.empty())
        return u;
      point2(10, flag & 0x04);
      if (opts & 0x01)
        g.put(40, e.rd());
      if (opts & 0x02)
        g.put(41, e.rd());
      if (opts & 0x04)
        g.put(42, e.rd());
      if (opts & 0x08)
        g.put(70, static_cast<int>(e.rc()));
      return {};
    }
    case 23:
    {
      // Its block, definition point; the text's middle and the block's insertion point, type, text, the
      // extension lines' points, rotation and style as its optional fields say.
      // Before R11 its points are flat, at the elevation where the flag gives one.
      if (std::string u = unknown(r11 ? KaDwgR12Layout::kDimensionOptions : KaDwgR12Layout::kDimensionOptionsR9); !u.empty())
        return u;
      const unsigned index = e.rs();
      if (index >= blockAt.size() || !blockNames.count(blockAt[index]))
        return "its block number " + std::to_string(index) + " names no block of the file";
      g.put(2, blockNames[blockAt[index]]);
      const bool withZ = r11 || (flag & 0x04);
      r11 ? pointOwnZ(10) : point2(10, withZ);
      if (opts & 0x08)
        point2(11, withZ);
      if (opts & 0x01)
        point2(12, withZ);
      if (opts & 0x02)
        g.put(70, static_cast<int>(e.rc()));
      if (opts & 0x04)
        text(1);
      if (opts & 0x10)
        r11 ? (pointOwnZ(13), pointOwnZ(14)) : (point2(13, withZ), point2(14, withZ));
      if (opts & 0x100)
        angle(50);
      if (opts & 0x8000)
      {
        const unsigned i = e.rs();
        if (i >= dimstyleNames.size() || dimstyleNames[i].empty())
          note(who + ": dimension style number " + std::to_string(i) + " is not in the table, the current style kept");
        else
          g.put(3, dimstyleNames[i]);
      }
      return {};
    }
    case 17:
      // Where the sequence's head starts, which the order of the entities gives as well.
      if (e.n - e.at >= 4)
        e.rl();
      return {};
    case 24:
    {
      // A paper-space viewport: its center, width, height and number, as a corpus drawing shows them; the view
      // in it is its extended data (MVIEW), as in DXF.
      if (std::string u = unknown(0); !u.empty())
        return u;
      if (flag & 0x04)
        return "its flag 0x04 (a flat center?) is not read yet, no drawing at hand shows it";
      pointOwnZ(10), g.put(40, e.rd()), g.put(41, e.rd());
      const int number = static_cast<std::int16_t>(e.rs());
      // The paper space's own viewport is always on; the record holds no status of the others.
      if (number == 1)
        g.put(68, 1);
      else
        note(who + ": its status (on or off, its place in the stack) left on, a DWG file before R13 holds it "
                   "where no drawing at hand shows");
      g.put(69, number);
      return {};
    }
    case 12:
    {
      if (std::string u = unknown(0x04); !u.empty())
        return u;
      const double x = e.rd(), y = e.rd();
      if (opts & 0x04)
        e.text(); // its name, taken before (nameBlocks)
      const auto found = blockNames.find(static_cast<std::uint32_t>(offset));
      if (found == blockNames.end())
        return "its name is not given";
      g.put(2, found->second), g.put(70, blockFlags[static_cast<std::uint32_t>(offset - blocksStart)]);
      g.point(10, x, y, elevation);
      return {};
    }
    case 13:
      return {};
    }
    return "reading it from DWG files before R13 is not built yet";
  }

  std::size_t blocksStart = 0;
  std::size_t headerEnd = 0; // where the first section starts

  // The header variables at their fixed places; R11 keeps the view, snap and grid in its VPORT table instead.
  // The dimension switches are single bytes; a date is a day number and the milliseconds of that day.
  void headerVariables(Groups& g)
  {
    using L = KaDwgR12Layout;
    const unsigned version = r11 ? L::k1009 : std::memcmp(pData, "AC1004", 6) == 0 ? L::k1004 : L::k210;
    for (const L::Variable& v : L::kVariables)
    {
      if (neighbours ? (v.versions & neighbours) != neighbours : !(v.versions & version))
        continue;
      const std::size_t size = L::sizeOf(v.kind);
      if (v.at + size > headerEnd)
      {
        note(std::string(v.name) + ": left at its default, the file's first section starts at 0x" + hex(headerEnd) +
             ", inside the place of the variable");
        continue;
      }
      Cursor c = at(v.at, size, "File header");
      Groups one;
      one.put(9, v.name);
      switch (v.kind)
      {
      case L::kPoint3:
      {
        const double x = c.rd(), y = c.rd(), z = c.rd();
        // Before R11 the drawing is flat: what follows x and y is not its z.
        r11 ? one.point(10, x, y, z) : one.point(10, x, y);
        break;
      }
      case L::kPoint2:
      {
        const double x = c.rd(), y = c.rd();
        one.point(10, x, y);
        break;
      }
      case L::kReal:
        one.put(40, c.rd());
        break;
      case L::kAngle:
        one.put(50, c.rd() * 180.0 / kPi);
        break;
      case L::kShort:
        one.put(70, static_cast<int>(static_cast<std::int16_t>(c.rs())));
        break;
      case L::kByte:
        one.put(70, static_cast<int>(c.rc()));
        break;
      case L::kName:
        one.put(1, c.fixed(15));
        break;
      case L::kLayerNumber:
      {
        const unsigned i = c.rs();
        if (i >= layers.size())
        {
          note(std::string(v.name) + ": layer number " + std::to_string(i) + " is not in the table, the default kept");
          continue;
        }
        one.put(8, layers[i]);
        break;
      }
      case L::kColorNumber:
        one.put(62, static_cast<int>(static_cast<std::int16_t>(c.rs())));
        break;
      case L::kLinetypeNumber:
        one.put(6, ltypeName(c.rs(), v.name, "BYLAYER"));
        break;
      case L::kDate:
      {
        const auto day = static_cast<std::int32_t>(c.rl()), ms = static_cast<std::int32_t>(c.rl());
        if (day < 0 || ms < 0 || ms >= 86400000)
        {
          note(std::string(v.name) + ": day " + std::to_string(day) + " and millisecond " + std::to_string(ms) +
               " in the DWG file are not a time, the default kept");
          continue;
        }
        one.put(40, day + ms / 86400000.0);
        break;
      }
      }
      if (!one.finite)
      {
        note(std::string(v.name) + ": its value in the DWG file is not a finite number, the default kept");
        continue;
      }
      g.out += one.out;
      g.breaks += one.breaks;
    }
  }

  // Names of the BLOCK entities of the blocks section, by their offset from its start.
  void nameBlocks(std::size_t start, std::size_t size)
  {
    Cursor s = at(start, size, "Blocks section");
    while (s.at + 4 <= s.n)
    {
      const std::size_t here = s.at;
      const unsigned type = s.p[here], flag = s.p[here + 1], length = s.p[here + 2] | (s.p[here + 3] << 8);
      if (length < 8 || length > s.n - here)
        return; // named when the section is read
      s.at += length;
      if (type != 12)
        continue;
      Cursor e{s.p + here + 4, length - 4u - trailer, 0, "Blocks section"};
      e.rs();
      const unsigned opts = e.rs();
      unsigned extra = (flag & 0x40) ? e.rc() : 0;
      if (extra & 0x02)
      {
        const unsigned k = e.rs();
        e.need(k);
        e.at += k;
      }
      if (flag & 0x01)
        e.rc();
      if (flag & 0x02)
        r11 ? e.rs() : e.rc();
      if (flag & 0x20)
      {
        const unsigned k = e.rc();
        e.need(k);
        e.at += k;
      }
      if (extra & 0x04)
        e.rs();
      if (flag & 0x04)
        e.rd();
      if (flag & 0x08)
        e.rd();
      e.rd(), e.rd();
      if (opts & 0x04)
        blockNames[static_cast<std::uint32_t>(start + here)] = e.text();
    }
  }
};

// Line breaks in names and texts, each replaced by a space: a DXF group holds one line.
void noteBreaks(std::size_t breaks, std::vector<KaString>& notes)
{
  if (breaks)
    notes.push_back(KaDxfCodePage::toKaString("Section ENTITIES: " + std::to_string(breaks) +
                                              " line breaks in names and texts replaced by spaces, a DXF group holds one line"));
}

// AC1.40: a header of fixed fields, then the entities alone. There are no tables: the header gives the
// colors of 128 numbered layers, a LOAD entity names a shape file, and a block is defined where its BLOCK
// and ENDBLK stand among the entities. An entity has no length: its type, its layer, then the fields of
// its type; an erased one has its type negated. Places as the corpus drawing shows them against its twin.
struct Ac140
{
  static constexpr std::size_t kEntitiesAt = 0x202; // the header's end
  static constexpr std::size_t kEntitiesEndAt = 0x24, kCountAt = 0x28, kCurrentLayerAt = 0xC4, kColorsAt = 0xC8;
  static constexpr unsigned kLayers = 128;
  static constexpr unsigned kUnset = 255; // the color of a layer never set
  enum Kind { kPoint2, kSquare, kReal, kShort, kLayer };
  struct Variable
  {
    const char* name;
    std::size_t at;
    Kind kind;
  };
  // kSquare: one spacing, both of x and y.
  static constexpr Variable kVariables[] = {
      {"$EXTMIN", 0x32, kPoint2},  {"$EXTMAX", 0x42, kPoint2},   {"$LIMMIN", 0x5A, kPoint2},    {"$LIMMAX", 0x6A, kPoint2},
      {"$VIEWCTR", 0x7A, kPoint2}, {"$VIEWSIZE", 0x92, kReal},   {"$SNAPMODE", 0x9A, kShort},   {"$SNAPUNIT", 0x9C, kSquare},
      {"$GRIDMODE", 0xA4, kShort}, {"$GRIDUNIT", 0xA6, kSquare}, {"$ORTHOMODE", 0xAE, kShort},  {"$FILLMODE", 0xB0, kShort},
      {"$TEXTSIZE", 0xB4, kReal},  {"$TRACEWID", 0xBC, kReal},   {"$CLAYER", kCurrentLayerAt, kLayer}};

  Ac140(const unsigned char* p, std::size_t n, std::vector<KaString>& out) : pData(p), nData(n), notes(out) {}
  const unsigned char* pData;
  std::size_t nData;
  std::vector<KaString>& notes;
  bool used[kLayers] = {};
  std::vector<std::string> shapeFiles; // by the LOAD entities, in their order
  std::unordered_map<std::string, std::size_t> shapeFileAt;
  std::vector<bool> shapeFileNamed;    // its name given in a note already
  std::size_t lastLoaded = 0;          // 1 + the place of the shape file the last LOAD named; 0 none
  std::unordered_set<std::string> blocks; // names (upper case: they match so) of the blocks defined so far

  static std::string upper(std::string s)
  {
    for (char& c : s)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }

  void note(const std::string& text) { notes.push_back(KaDxfCodePage::toKaString(text)); }
  int color(unsigned layer) const { return static_cast<std::int16_t>(pData[kColorsAt + 2 * layer] | (pData[kColorsAt + 2 * layer + 1] << 8)); }

  std::string layerName(unsigned layer, const std::string& who)
  {
    if (layer < kLayers)
    {
      used[layer] = true;
      return std::to_string(layer);
    }
    note(who + ": layer number " + std::to_string(layer) + " is not one of the " + std::to_string(kLayers) +
         " of the file, put on layer 0");
    used[0] = true;
    return "0";
  }

  std::string toDxf()
  {
    if (nData < kEntitiesAt)
      fail("File header", "the file is shorter than the header of its version (" + std::to_string(nData) + " bytes)");
    Cursor head{pData, kEntitiesAt, kEntitiesEndAt, "File header"};
    const std::uint32_t end = head.rl();
    head.at = kCountAt;
    const unsigned count = head.rs();
    if (end < kEntitiesAt)
      fail("File header", "the entities section from 0x" + hex(kEntitiesAt) + " to 0x" + hex(end) + " ends before it starts");
    if (end > nData)
      fail("File header", "the entities section ends at 0x" + hex(end) + ", beyond the end of the file (" +
                              std::to_string(nData) + " bytes)");
    Groups ents, defs;
    ents.put(0, "SECTION"), ents.put(2, "ENTITIES");
    defs.put(0, "SECTION"), defs.put(2, "BLOCKS");
    entities(Cursor{pData, end, kEntitiesAt, "Entities section"}, count, ents, defs);
    ents.put(0, "ENDSEC"), defs.put(0, "ENDSEC");
    Groups header;
    header.put(0, "SECTION"), header.put(2, "HEADER"), header.put(9, "$ACADVER"), header.put(1, "AC1009");
    variables(header);
    header.put(0, "ENDSEC");
    Groups tables;
    tables.put(0, "SECTION"), tables.put(2, "TABLES");
    layers(tables);
    styles(tables);
    tables.put(0, "ENDSEC");
    notes.insert(notes.begin(), KaString(L"Section HEADER: of the header variables of an R1.4 DWG file only the extents, "
                                         L"limits, view, snap, grid, ortho and fill modes, text size, trace width and "
                                         L"current layer are read, the places of the others are not known yet (no drawing "
                                         L"at hand shows them): they keep their defaults"));
    noteBreaks(ents.breaks + defs.breaks + tables.breaks, notes);
    Groups eof;
    eof.put(0, "EOF");
    return header.out + tables.out + defs.out + ents.out + eof.out;
  }

  void variables(Groups& g)
  {
    for (const Variable& v : kVariables)
    {
      Cursor c{pData, kEntitiesAt, v.at, "File header"};
      Groups one;
      one.put(9, v.name);
      switch (v.kind)
      {
      case kPoint2:
      {
        const double x = c.rd(), y = c.rd();
        one.point(10, x, y);
        break;
      }
      case kSquare:
      {
        const double d = c.rd();
        one.point(10, d, d);
        break;
      }
      case kReal:
        one.put(40, c.rd());
        break;
      case kShort:
        one.put(70, static_cast<int>(static_cast<std::int16_t>(c.rs())));
        break;
      case kLayer:
        one.put(8, layerName(c.rs(), v.name));
        break;
      }
      if (!one.finite)
      {
        note(std::string(v.name) + ": its value in the DWG file is not a finite number, the default kept");
        continue;
      }
      g.out += one.out;
    }
  }

  // Layer 0, every layer whose color is set and every layer in use, each named by its number.
  void layers(Groups& g)
  {
    used[0] = true;
    Groups t;
    unsigned kept = 0;
    for (unsigned i = 0; i < kLayers; ++i)
    {
      int c = color(i);
      if (!used[i] && c == static_cast<int>(kUnset))
        continue;
      const std::string who = "LAYER \"" + std::to_string(i) + "\"";
      if (c == static_cast<int>(kUnset))
      {
        note(who + ": its color is not set in the DWG file, 7 (white) given");
        c = 7;
      }
      else if (c == 0 || c < -255 || c > 255)
      {
        note(who + ": its color " + std::to_string(c) + " in the DWG file is not a layer color of R12, 7 (white) given");
        c = 7;
      }
      ++kept;
      t.put(0, "LAYER"), t.put(2, std::to_string(i)), t.put(70, 0), t.put(62, c);
    }
    g.put(0, "TABLE"), g.put(2, "LAYER"), g.put(70, static_cast<int>(kept));
    g.out += t.out;
    g.put(0, "ENDTAB");
  }

  // A shape file a LOAD named is the style of that file, as in R12.
  void styles(Groups& g)
  {
    if (shapeFiles.empty())
      return;
    g.put(0, "TABLE"), g.put(2, "STYLE"), g.put(70, static_cast<int>(shapeFiles.size()));
    for (const std::string& file : shapeFiles)
    {
      g.put(0, "STYLE"), g.put(2, std::string()), g.put(70, 1), g.put(3, file);
    }
    g.put(0, "ENDTAB");
  }

  void entities(Cursor s, unsigned count, Groups& ents, Groups& defs)
  {
    static const char* const kNames[] = {nullptr, "LINE",  "POINT", "CIRCLE", "SHAPE", "REPEAT", "ENDREP", "TEXT",
                                         "ARC",   "TRACE", "LOAD",  "SOLID",  "BLOCK", "ENDBLK", "INSERT"};
    unsigned read = 0;
    std::string open;             // the block being defined
    std::size_t openAt = 0;
    std::string skipping;         // why its definition is left out
    unsigned skipped = 0;
    while (s.at < s.n)
    {
      const std::size_t offset = s.at;
      const int raw = static_cast<std::int16_t>(s.rs());
      const unsigned layer = s.rs();
      const unsigned type = static_cast<unsigned>(raw < 0 ? -raw : raw);
      if (type == 0 || type >= std::size(kNames))
        fail(s.section, "entity at offset 0x" + hex(offset) + " has type " + std::to_string(raw) +
                            ", whose fields are not known: the entities after it cannot be found");
      ++read;
      const std::string who = std::string(kNames[type]) + " at offset 0x" + hex(offset);
      Groups one;
      one.put(0, kNames[type]);
      one.put(8, raw < 0 ? std::string("0") : layerName(layer, who));
      auto real = [&](int code) { one.put(code, s.rd()); };
      auto angle = [&](int code) { one.put(code, s.rd() * 180.0 / kPi); };
      auto point = [&](int code) { real(code), real(code + 10); };
      std::string name, told; // told: named once the entity is kept
      switch (type)
      {
      case 1:
        point(10), point(11);
        break;
      case 2:
        point(10);
        break;
      case 3:
        point(10), real(40);
        break;
      case 4:
      {
        point(10), real(40), one.put(2, std::string()), angle(50);
        const unsigned number = s.rs();
        // A file's name is given once: a file of many shapes would otherwise repeat it in each note.
        std::string file = "no shape file loaded before it";
        if (lastLoaded)
        {
          file = "shape file " + std::to_string(lastLoaded);
          if (!shapeFileNamed[lastLoaded - 1])
            file += " (\"" + shapeFiles[lastLoaded - 1] + "\")";
        }
        told = who + ": its name left empty, it is shape " + std::to_string(number) + " of " + file +
               ", loaded last before it, which is not read (DXF names a shape by its name)";
        break;
      }
      case 6:
      {
        // The counts, then the spacings, read as those of R2.10.
        one.put(70, static_cast<int>(static_cast<std::int16_t>(s.rs()))), one.put(71, static_cast<int>(static_cast<std::int16_t>(s.rs())));
        const double rows = s.rd(), columns = s.rd();
        one.put(40, rows), one.put(41, columns);
        if (rows != columns)
          told = who + ": spacings " + std::to_string(rows) + " and " + std::to_string(columns) +
                 " read in the order of their groups 40 and 41, which no drawing at hand confirms";
        break;
      }
      case 7:
      {
        point(10), real(40);
        const double rotation = s.rd();
        one.put(1, s.text()), one.put(50, rotation * 180.0 / kPi);
        break;
      }
      case 8:
        point(10), real(40), angle(50), angle(51);
        break;
      case 9:
      case 11:
        point(10), point(11), point(12), point(13);
        break;
      case 10:
        name = s.text();
        break;
      case 12:
      case 14:
        name = s.text();
        one.put(2, name), point(10);
        if (type == 12)
          one.put(70, 0);
        else
          real(41), real(42), angle(50);
        break;
      }
      if (raw < 0)
        continue;
      if (type == 10)
      {
        const auto [at, added] = shapeFileAt.try_emplace(name, shapeFiles.size());
        if (added)
          shapeFiles.push_back(name), shapeFileNamed.push_back(false);
        lastLoaded = at->second + 1;
        continue;
      }
      if (type == 12)
      {
        if (!open.empty() || !skipping.empty())
          fail(s.section, who + " opens a block inside the block \"" + open + "\" of offset 0x" + hex(openAt) +
                              ", which has no ENDBLK before it");
        open = name, openAt = offset, skipped = 0;
        if (name.empty())
          skipping = "it has no name";
        else if (!one.finite)
          skipping = "a number in it is not finite";
        else if (!KaDxfR12Form::layoutBlockName(name).empty())
          skipping = "its name is that of a layout's block, which would take its entities into the layout";
        else if (!blocks.insert(upper(name)).second)
          skipping = "the block \"" + name + "\" is defined before it";
      }
      if (!skipping.empty())
      {
        if (type == 13)
        {
          note("BLOCK at offset 0x" + hex(openAt) + ": left out with its " + std::to_string(skipped) + " entities, " + skipping);
          skipping.clear(), open.clear();
        }
        else if (type != 12)
          ++skipped;
        continue;
      }
      if (!one.finite)
      {
        note(who + ": left out, a number in it is not finite");
        continue;
      }
      if (type == 14 && !blocks.count(upper(name)))
      {
        note(who + ": left out, it inserts the block \"" + name + "\", which no BLOCK before it defines");
        continue;
      }
      if (type == 14 && !open.empty() && upper(name) == upper(open))
      {
        note(who + ": left out, it inserts the block \"" + name + "\" it is part of");
        continue;
      }
      if (type == 13 && open.empty())
      {
        note(who + ": left out, no block is open");
        continue;
      }
      if (!told.empty())
      {
        note(told);
        if (type == 4 && lastLoaded)
          shapeFileNamed[lastLoaded - 1] = true;
      }
      Groups& into = open.empty() ? ents : defs;
      into.out += one.out, into.breaks += one.breaks;
      if (type == 13)
        open.clear();
    }
    if (!open.empty() || !skipping.empty())
      fail(s.section, "the block \"" + open + "\" of offset 0x" + hex(openAt) + " has no ENDBLK");
    if (read != count)
      fail(s.section, "the file header counts " + std::to_string(count) + " entities, " + std::to_string(read) + " are there");
  }
};
} // namespace

namespace
{
// Versions no drawing at hand shows, each with the versions on either side whose forms it is read in.
struct Between
{
  const char* signature;
  unsigned neighbours;
};
constexpr Between kBetween[] = {{"AC2.21", KaDwgR12Layout::kOld}, {"AC2.22", KaDwgR12Layout::kOld},
                                {"AC1001", KaDwgR12Layout::kOld}, {"AC1002", KaDwgR12Layout::kOld},
                                {"AC1003", KaDwgR12Layout::kOld}, {"AC1005", KaDwgR12Layout::kDated},
                                {"AC1006", KaDwgR12Layout::kDated}};

const Between* betweenOf(const unsigned char* pSix)
{
  for (const Between& b : kBetween)
    if (std::memcmp(pSix, b.signature, 6) == 0)
      return &b;
  return nullptr;
}

// Whether the first entity of a section ends with the check sum of its bytes, as those of R11 do.
bool endsWithCheckSum(const unsigned char* pData, std::size_t nData, std::size_t start, std::size_t size)
{
  if (size < 4 || start > nData || size > nData - start)
    return false;
  const unsigned length = pData[start + 2] | (pData[start + 3] << 8);
  if (length < 6 || length > size)
    return false;
  const unsigned sum = pData[start + length - 2] | (pData[start + length - 1] << 8);
  return KaDwgCrc::compute(KaDwgCrc::kSeed, pData + start, length - 2) == sum;
}
} // namespace

bool KaDwgR12Reader::takes(const char* pSix)
{
  return std::memcmp(pSix, "AC1009", 6) == 0 || std::memcmp(pSix, "AC1004", 6) == 0 || std::memcmp(pSix, "AC2.10", 6) == 0 ||
         std::memcmp(pSix, "AC1.40", 6) == 0 || betweenOf(reinterpret_cast<const unsigned char*>(pSix)) != nullptr;
}

std::string KaDwgR12Reader::toDxf(const unsigned char* pData, std::size_t nData, std::vector<KaString>& notes)
{
  if (nData >= 6 && std::memcmp(pData, "AC1.40", 6) == 0)
    return Ac140(pData, nData, notes).toDxf();
  const bool r11 = nData >= 6 && std::memcmp(pData, "AC1009", 6) == 0;
  const std::size_t headerSize = r11 ? KaDwgR12Layout::kHeaderSize : kTablesEnd;
  if (nData < headerSize || !takes(reinterpret_cast<const char*>(pData)))
    fail("File header", "the file is shorter than the header of its version (" + std::to_string(nData) + " bytes)");
  Reader r(pData, nData, notes);
  r.r11 = r11;
  r.trailer = r11 ? 2 : 0;
  Cursor head = r.at(0x14, 24, "File header");
  const std::uint32_t entStart = head.rl(), entEnd = head.rl(), blkStart = head.rl(), blkSize = head.rl() & 0x3FFFFFFF;
  const std::uint32_t extStart = head.rl(), extSize = head.rl() & 0x3FFFFFFF;
  if (entStart < kTablesEnd || entEnd < entStart)
    fail("File header", "the entities section from 0x" + hex(entStart) + " to 0x" + hex(entEnd) + " is not after the header");
  if (blkSize && blkStart < kTablesEnd)
    fail("File header", "the blocks section at 0x" + hex(blkStart) + " lies in the header");
  if (extSize && extStart < kTablesEnd)
    fail("File header", "the extra entities section at 0x" + hex(extStart) + " lies in the header");
  if (const Between* b = betweenOf(pData))
  {
    // The form of the table records (R9's without use counts, R11's with them and a check sum) and of the
    // entities (with a check sum or without), as the file shows them.
    r.between = std::string(b->signature, 6);
    r.neighbours = b->neighbours;
    const unsigned layerSize = r.at(KaDwgR12Layout::kTables[KaDwgR12Layout::kLayer].at, 2, "File header").rs();
    if (layerSize != 37 && layerSize != KaDwgR12Layout::kTables[KaDwgR12Layout::kLayer].size)
      fail("Table LAYER", "its records are " + std::to_string(layerSize) + " bytes, neither the 37 of R9 nor the " +
                              std::to_string(KaDwgR12Layout::kTables[KaDwgR12Layout::kLayer].size) + " of R11: the form of "
                              "version " + r.between + " in this file is not known");
    r.r11 = layerSize != 37;
    r.trailer = endsWithCheckSum(pData, nData, entStart, entEnd >= entStart ? entEnd - entStart : 0) ||
                        (entStart == entEnd && endsWithCheckSum(pData, nData, blkStart, blkSize))
                    ? 2
                    : 0;
    notes.push_back(KaDxfCodePage::toKaString(
        "File header: version " + r.between + " read in the form of " +
        (r.r11 ? std::string("R11 (table records with use counts)") : std::string("R9 (table records without use counts)")) +
        (r.trailer ? ", its entities with check sums" : ", its entities without check sums") +
        ", as the file shows; no drawing of that version at hand confirms its layout: every entity is checked to "
        "fill its length exactly, and only the header variables at the places both neighbouring versions share are read"));
  }
  r.blocksStart = blkStart;
  r.headerEnd = r11 ? headerSize : entStart;
  if (blkSize)
    r.headerEnd = std::min<std::size_t>(r.headerEnd, blkStart);
  if (extSize)
    r.headerEnd = std::min<std::size_t>(r.headerEnd, extStart);
  if (extSize)
    r.at(extStart, extSize, "Extra entities section");
  r.extStart = extSize ? extStart : 0;
  r.extSize = extSize;
  if (blkSize)
    r.nameBlocks(blkStart, blkSize);
  // Block table offsets are from the blocks section's start.
  Groups tables;
  r.tables(tables);
  for (std::uint32_t& where : r.blockAt)
    where += blkStart;
  // BLOCK entities read their flags by their offset from the section start.
  Groups blocks;
  blocks.put(0, "SECTION"), blocks.put(2, "BLOCKS");
  if (blkSize)
    r.entities(blkStart, blkSize, "Blocks section", blocks, true);
  blocks.put(0, "ENDSEC");
  Groups ents;
  ents.put(0, "SECTION"), ents.put(2, "ENTITIES");
  r.entities(entStart, entEnd - entStart, "Entities section", ents, false);
  ents.put(0, "ENDSEC");
  Groups header;
  header.put(0, "SECTION"), header.put(2, "HEADER"), header.put(9, "$ACADVER"), header.put(1, "AC1009");
  r.headerVariables(header);
  // R11 gives the next handle in its header; it is never below what the entities use.
  std::uint64_t seed = r.maxHandle + 1;
  if (r11 && r.between.empty() && KaDwgR12Layout::kHandlingAt + 10 <= r.headerEnd)
  {
    Cursor h = r.at(KaDwgR12Layout::kHandlingAt, 10, "File header");
    if (h.rs() != 0)
    {
      std::uint64_t given = 0;
      for (int i = 0; i < 8; ++i)
        given = (given << 8) | h.rc();
      r.handles = true;
      seed = std::max(seed, given);
    }
  }
  if (r.handles)
    header.put(9, "$HANDLING"), header.put(70, 1), header.put(9, "$HANDSEED"), header.put(5, hex(seed));
  header.put(0, "ENDSEC");
  if (r.between.empty())
    notes.insert(notes.begin(), KaString(L"Section HEADER: of the header variables of DWG files before R13 only the "
                                         L"extents, limits, modes, units, dimension sizes up to $DIMTAD, $DIMALTD, $DIMALTF, "
                                         L"$DIMLFAC, $DIMGAP, $MENU, $CLAYER, $CECOLOR, $CELTYPE, $USRTIMER, $SPLINESEGS, "
                                         L"$SHADEDGE, $SHADEDIF, $UCSXDIR, $UCSYDIR, $MAXACTVP, the times, the paper-space "
                                         L"extents and limits and the handle seed are read, the places of the others are not "
                                         L"known yet (no drawing at hand shows them): they keep their defaults"));
  else
  {
    std::string names;
    for (const KaDwgR12Layout::Variable& v : KaDwgR12Layout::kVariables)
      if ((v.versions & r.neighbours) == r.neighbours)
        names += (names.empty() ? "" : ", ") + std::string(v.name);
    notes.insert(notes.begin(), KaDxfCodePage::toKaString("Section HEADER: of the header variables of a DWG file of version " +
                                                          r.between + " only " + names + " are read, at the places the "
                                                          "versions on either side share; the others keep their defaults"));
  }
  noteBreaks(tables.breaks + blocks.breaks + ents.breaks, notes);
  Groups end;
  end.put(0, "EOF");
  return header.out + tables.out + blocks.out + ents.out + end.out;
}
