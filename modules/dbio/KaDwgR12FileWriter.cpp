/*
 * Turns the text of an AC1009 DXF file into the bytes of an R12 DWG file. parse cuts the text into
 * groups and gathers them into items by section; Writer turns table records and entities into
 * binary records; fromDxf puts header, entities, tables, blocks and second header together with
 * their addresses. Entities refer to layers, linetypes, styles and blocks by number, so the tables
 * and the list of block names must be filled before an entity is written. Writing entities can
 * still add layers, so table addresses are worked out after both entity sections are done. What
 * cannot be carried over is told in the notes and the work goes on, while malformed input throws.
 */
#include "KaDwgR12FileWriter.h"
#include "KaDwgCrc.h"
#include "KaDwgR12Layout.h"
#include "KaDxfCodePage.h"
#include "KaError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>

namespace
{
using L = KaDwgR12Layout;
// DXF gives angles in degrees, the records written here hold radians.
constexpr double kPi = 3.14159265358979323846;
constexpr std::uint32_t kLargest = 0x3FFFFFFF; // section sizes keep two flag bits

// Ends the whole conversion. A loss that leaves the rest of the drawing usable goes through
// Writer::note instead.
[[noreturn]] void bad(const std::string& what)
{
  throw KaError(eInvalidInput, KaDxfCodePage::toKaString("R12 DWG from DXF: " + what));
}

// Turns ASCII letters only, whatever the locale, so bytes of other characters in a name stay as
// they are.
std::string upper(std::string s)
{
  for (char& c : s)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Strips blanks and tabs at both ends: "  62" has its first other character at 2 and its last at
// 3, so 3 + 1 - 2 = 2 characters are kept. A string of blanks gives an empty one.
std::string trimmed(const std::string& s)
{
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos)
    return {};
  return s.substr(b, s.find_last_not_of(" \t") + 1 - b);
}

// The value stays the text of its line, blanks included; it is read as a number only when
// Item::real or Item::integer asks for it.
struct Group
{
  int code;
  std::string value;
};

// One entity, table record or header variable: its groups after the first.
struct Item
{
  std::string type;
  std::vector<Group> groups;

  // Gives the first group of that code. Codes that repeat, such as a linetype's dashes (49) or
  // extended data, have to be walked in groups instead. The pointer holds until groups is changed.
  const Group* find(int code) const
  {
    for (const Group& g : groups)
      if (g.code == code)
        return &g;
    return nullptr;
  }
  bool has(int code) const { return find(code) != nullptr; }
  std::string text(int code, const std::string& otherwise = {}) const
  {
    const Group* g = find(code);
    return g ? g->value : otherwise;
  }
  // A missing group gives the default, but one that is there must be a number to its last
  // character: "1.5x" stops the reading at x and throws, and so does an empty value.
  double real(int code, double otherwise = 0.0) const
  {
    const Group* g = find(code);
    if (!g)
      return otherwise;
    const std::string t = trimmed(g->value);
    double v = 0.0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size())
      bad(type + ": group " + std::to_string(code) + " \"" + g->value + "\" is not a number");
    return v;
  }
  // Held to the same rule as real, so "7.0" throws here: the reading stops at the point.
  long integer(int code, long otherwise = 0) const
  {
    const Group* g = find(code);
    if (!g)
      return otherwise;
    const std::string t = trimmed(g->value);
    long v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size())
      bad(type + ": group " + std::to_string(code) + " \"" + g->value + "\" is not a whole number");
    return v;
  }
};

struct Table
{
  std::string name;
  std::vector<Item> records;
};

// The map finds a header variable by name but sorts by it; headerOrder keeps the order in which
// the file first names them, which fromDxf follows.
struct Dxf
{
  std::map<std::string, Item> header;
  std::vector<std::string> headerOrder;
  std::vector<Table> tables;
  std::vector<Item> blocks;   // BLOCK ... ENDBLK, in file order
  std::vector<Item> entities;
};

// Two passes: the lines are first paired into groups of code and value, then the groups are dealt
// out to header variables, table records, blocks and entities. Looking one group ahead for a
// section's or table's name is simple on the finished list.
Dxf parse(const std::string& text)
{
  std::vector<Group> all;
  std::size_t at = 0;
  // Gives the next line and moves past it. A last line without a line feed is taken to the end of
  // the text, and a carriage return is dropped so that both line endings read alike.
  auto line = [&]() -> std::string {
    const std::size_t end = text.find('\n', at);
    std::string s = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    if (!s.empty() && s.back() == '\r')
      s.pop_back();
    return s;
  };
  while (at < text.size())
  {
    const std::string code = trimmed(line());
    // A blank last line ends the reading. A blank line earlier, where a code should stand, fails
    // below as not a number.
    if (code.empty() && at >= text.size())
      break;
    int c = 0;
    const auto r = std::from_chars(code.data(), code.data() + code.size(), c);
    if (r.ec != std::errc() || r.ptr != code.data() + code.size())
      bad("group code \"" + code + "\" is not a number");
    if (at >= text.size())
      bad("the value of the last group is missing");
    // The value is not trimmed: blanks at the start of a text belong to it.
    all.push_back({c, line()});
  }
  Dxf d;
  std::string section;
  Table* table = nullptr;
  std::vector<Item>* into = nullptr;
  // Points at the last element of a vector that may move when it grows. Group 0 clears it and it
  // is set again after the push, so it is not used across a growth.
  Item* current = nullptr;
  std::string var;
  for (std::size_t i = 0; i < all.size(); ++i)
  {
    const Group& g = all[i];
    if (g.code == 0)
    {
      current = nullptr;
      if (g.value == "SECTION")
      {
        if (i + 1 >= all.size() || all[i + 1].code != 2)
          bad("a section has no name");
        // Steps over the name's group as well, so that it is not taken for data.
        section = all[++i].value;
        continue;
      }
      if (g.value == "ENDSEC")
      {
        section.clear(), table = nullptr;
        continue;
      }
      if (g.value == "EOF")
        break;
      if (section == "TABLES")
      {
        if (g.value == "TABLE")
        {
          if (i + 1 >= all.size() || all[i + 1].code != 2)
            bad("a table has no name");
          d.tables.push_back({all[++i].value, {}});
          // Adding a table may move those before it, so the pointer is taken anew after the push.
          table = &d.tables.back();
          // The table's own groups (its count) are not records.
          while (i + 1 < all.size() && all[i + 1].code != 0)
            ++i;
          continue;
        }
        if (g.value == "ENDTAB")
        {
          table = nullptr;
          continue;
        }
        if (!table)
          bad(g.value + " outside a table");
        table->records.push_back({g.value, {}});
        current = &table->records.back();
        continue;
      }
      // Items of a section not named here have no place to go: current stays null and their groups
      // are dropped below.
      into = section == "BLOCKS" ? &d.blocks : section == "ENTITIES" ? &d.entities : nullptr;
      if (into)
      {
        into->push_back({g.value, {}});
        current = &into->back();
      }
      continue;
    }
    if (section == "HEADER")
    {
      if (g.code == 9)
      {
        var = g.value;
        // A variable given twice keeps its first place in the order, while its groups start afresh
        // and the later ones hold.
        if (!d.header.count(var))
          d.headerOrder.push_back(var);
        d.header[var] = Item{var, {}};
      }
      else if (!var.empty())
        d.header[var].groups.push_back(g);
      continue;
    }
    if (current)
      current->groups.push_back(g);
  }
  return d;
}

// Overwrites two bytes that must already be there, low byte first: 0x1234 becomes 34 12. The put
// functions fill in places of a string laid out before, the add functions append.
void putRs(std::string& s, std::size_t at, unsigned v)
{
  s[at] = static_cast<char>(v & 0xFF), s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void putRl(std::string& s, std::size_t at, std::uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void addRc(std::string& s, unsigned v) { s += static_cast<char>(v & 0xFF); }
void addRs(std::string& s, unsigned v) { addRc(s, v), addRc(s, v >> 8); }
void addRl(std::string& s, std::uint32_t v) { addRs(s, v & 0xFFFF), addRs(s, v >> 16); }
void addRd(std::string& s, double v)
{
  char b[8];
  std::memcpy(b, &v, 8);
  s.append(b, 8);
}
void putRd(std::string& s, std::size_t at, double v) { std::memcpy(&s[at], &v, 8); }
// The sum covers the bytes from `from` to the present end and is then appended, so it must come
// after the last change to them. A later change needs a new sum, as section does for an insert
// that loses its attributes.
void addCrc(std::string& s, std::size_t from = 0)
{
  addRs(s, KaDwgCrc::compute(KaDwgCrc::kSeed, s.data() + from, s.size() - from));
}

// The type number is the first byte of an entity's record.
enum : unsigned { kLine = 1, kPoint = 2, kCircle = 3, kText = 7, kArc = 8, kTrace = 9, kSolid = 11, kBlock = 12,
                  kEndblk = 13, kInsert = 14, kAttdef = 15, kAttrib = 16, kSeqend = 17, kPolyline = 19, kVertex = 20,
                  k3dFace = 22, kDimension = 23, kViewport = 24 };

// Holds what lasts across the records: the names that give tables their numbers, the table bytes
// gathered so far, and the state that ties a SEQEND to its polyline or insert. Its methods are
// called in the order writeTables, then section for the entities, then section for the blocks.
struct Writer
{
  std::vector<KaString>& notes;
  explicit Writer(std::vector<KaString>& n) : notes(n) {}

  // A name's place in its list is the number other records refer to it by. So a name is added
  // exactly when its record is, in the same order; blockNames is filled by fromDxf from the BLOCKS
  // section.
  std::vector<std::string> layers, ltypes, styles, apps, blockNames, dimstyles;
  std::string blocksSection;

  void note(const std::string& text) { notes.push_back(KaDxfCodePage::toKaString(text)); }

  // An exact match comes first, so that of two names differing only in case the one meant is
  // found; then case is ignored. Gives -1 when there is none.
  static int indexOf(const std::vector<std::string>& names, const std::string& name)
  {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == name)
        return static_cast<int>(i);
    const std::string u = upper(name);
    for (std::size_t i = 0; i < names.size(); ++i)
      if (upper(names[i]) == u)
        return static_cast<int>(i);
    return -1;
  }

  // Gives exactly size bytes: a longer value is cut and noted, a shorter one filled with zeros.
  // Callers count on the length, both for the places of later fields and for copying straight into
  // the header.
  std::string fixed(const std::string& value, std::size_t size, const std::string& who, const char* what)
  {
    std::size_t keep = std::min(size, value.size());
    // A character written as \U+XXXX or \M+NXXXX is kept whole or not at all.
    if (keep < value.size())
      for (std::size_t back = 1; back < 8 && back <= keep; ++back)
      {
        // Looks up to 7 bytes back from the cut for the start of a coded character. The longer
        // form has 8 bytes, so one that starts 8 back ends right at the cut and is whole.
        const std::size_t at = keep - back;
        if (value.compare(at, 3, "\\U+") == 0 || value.compare(at, 3, "\\M+") == 0)
        {
          // With room for 32 bytes and a \U+XXXX that starts at 28, 28 + 7 = 35 passes the cut, so
          // 28 bytes are kept. Starting at 25 it ends at 32 and stays.
          if (at + (value[at + 1] == 'U' ? 7 : 8) > keep)
            keep = at;
          break;
        }
      }
    std::string s = value.substr(0, keep);
    if (value.size() > size)
      note(who + ": " + what + " \"" + value + "\" cut to its first " + std::to_string(size) + " bytes, the file holds no more");
    s.resize(size, '\0');
    return s;
  }

  // A table record: flags, name, a use mark, the table's fields, its check sum.
  std::string record(const Item& r, const std::string& fields, std::size_t size, const std::string& who)
  {
    // Flags (1 byte), name (32) and use mark (2) make 35 bytes before the table's own fields; the
    // dimension style's places below count on that number.
    std::string s;
    addRc(s, static_cast<unsigned>(r.integer(70)) & 0x7F);
    s += fixed(r.text(2), 32, who, "name");
    addRs(s, 0xFFFF);
    s += fields;
    // Brings the record to its fixed size less the two bytes of the sum, with zeros for fields not
    // given. Records are found by number and size, so each must have the same length.
    s.resize(size - 2, '\0');
    addCrc(s);
    return s;
  }

  struct Written
  {
    std::string bytes;
    unsigned count = 0;
  };

  // Indexed as L::kTables. A table nothing is written to stays empty and is still placed in the
  // file with a count of 0.
  Written tables[L::kTableCount];

  // Drawings of R10 and before keep the view, snap and grid in their header; R11 in its active viewport.
  static Item activeViewport(const Dxf& d)
  {
    Item r{"VPORT", {{2, "*ACTIVE"}, {70, "0"}}};
    // Copies groups of a header variable to the viewport's codes, as $VIEWCTR's 10 and 20 become
    // 12 and 22. A variable or group the header lacks adds nothing, so a default put before stays.
    auto from = [&](const char* name, std::initializer_list<std::pair<int, int>> codes) {
      const auto v = d.header.find(name);
      if (v == d.header.end())
        return;
      for (const auto& [code, into] : codes)
        if (const Group* g = v->second.find(code))
          r.groups.push_back({into, g->value});
    };
    r.groups.insert(r.groups.end(), {{11, "1.0"}, {21, "1.0"}, {36, "1.0"}, {41, "1.0"}, {42, "50.0"}, {72, "100"}});
    from("$VIEWCTR", {{10, 12}, {20, 22}});
    from("$VIEWSIZE", {{40, 40}});
    from("$VIEWDIR", {{10, 16}, {20, 26}, {30, 36}});
    from("$SNAPBASE", {{10, 13}, {20, 23}});
    from("$SNAPUNIT", {{10, 14}, {20, 24}});
    from("$GRIDUNIT", {{10, 15}, {20, 25}});
    from("$SNAPANG", {{50, 50}});
    from("$FASTZOOM", {{70, 73}});
    from("$SNAPMODE", {{70, 75}});
    from("$GRIDMODE", {{70, 76}});
    from("$SNAPSTYLE", {{70, 77}});
    from("$SNAPISOPAIR", {{70, 78}});
    // The header's value of a code replaces the default put before it.
    std::vector<Group> last;
    // Walks from the end, so the value added last is met first and earlier ones of its code are
    // dropped: a 36 from $VIEWDIR wins over the default "1.0". The list comes out backwards and is
    // turned round again below.
    for (auto it = r.groups.rbegin(); it != r.groups.rend(); ++it)
      if (std::none_of(last.begin(), last.end(), [&](const Group& g) { return g.code == it->code; }))
        last.push_back(*it);
    r.groups.assign(last.rbegin(), last.rend());
    return r;
  }

  // Writes the records in the order of the DXF file's tables and fills the name lists on the way.
  // A layer's linetype is looked up among the linetypes written so far, so LTYPE has to come
  // before LAYER. The drawing is taken by reference because a missing active viewport is added to
  // it.
  void writeTables(Dxf& d)
  {
    // A viewport is made from the header only where no active one is given, so that a real record
    // is not overruled.
    bool active = false;
    for (const Table& t : d.tables)
      if (upper(t.name) == "VPORT")
        for (const Item& r : t.records)
          active = active || upper(r.text(2)) == "*ACTIVE";
    if (!active && (d.header.count("$VIEWCTR") || d.header.count("$VIEWSIZE")))
    {
      auto t = std::find_if(d.tables.begin(), d.tables.end(), [](const Table& x) { return upper(x.name) == "VPORT"; });
      if (t == d.tables.end())
        t = d.tables.insert(d.tables.begin(), Table{"VPORT", {}});
      t->records.push_back(activeViewport(d));
      note("VPORT \"*ACTIVE\": made of the header's view, snap and grid ($VIEWCTR, $VIEWSIZE, $SNAPMODE ...), which "
           "a DWG file of R11 keeps in its active viewport");
    }
    bool handles = false;
    for (const Table& t : d.tables)
      for (const Item& r : t.records)
        handles = handles || r.has(5);
    if (handles)
      note("Section TABLES: the handles of the table records left out, a DWG file before R13 holds none (new ones are "
           "given when it is read)");
    for (const Table& t : d.tables)
    {
      const std::string name = upper(t.name);
      int which = -1;
      for (std::size_t i = 0; i < L::kTableCount; ++i)
        if (name == L::kTables[i].name)
          which = static_cast<int>(i);
      // A BLOCK table is not taken from here: fromDxf makes it from the BLOCKS section, once the
      // places of the blocks are known.
      const bool none = which < 0 || which == L::kBlock || which == L::kVx;
      if (none || which == L::kView || which == L::kUcs)
      {
        const std::string why = none ? "a DWG file before R13 has no such table"
                                     : "its layout in DWG files before R13 is not known yet (no drawing at hand shows it)";
        // Records with neither handle nor name cannot be told apart in a note, so they are counted
        // and told together.
        std::size_t unnamed = 0;
        for (const Item& r : t.records)
          if (r.has(5))
            note(r.type + " handle " + trimmed(r.text(5)) + ": left out, " + why);
          else if (!r.text(2).empty())
            note(r.type + " \"" + r.text(2) + "\": left out, " + why);
          else
            ++unnamed;
        if (unnamed)
          note("Table " + t.name + ": " + std::to_string(unnamed) + " records left out, " +
               (none ? why : std::string("their layout in DWG files before R13 is not known yet (no drawing at hand shows it)")));
        continue;
      }
      Written& w = tables[which];
      const std::size_t size = L::kTables[which].size;
      for (const Item& r : t.records)
      {
        const std::string who = r.type + " \"" + r.text(2) + "\"";
        std::string f;
        switch (which)
        {
        case L::kLtype:
        {
          f += fixed(r.text(3), 48, who, "description");
          // Group 73 is just compared with the lengths found: the count written is that of the 49
          // groups kept, so that count and lengths agree.
          const long dashes = r.integer(73);
          std::vector<double> lengths;
          for (const Group& g : r.groups)
            if (g.code == 49)
            {
              // real reads the first group of a code, so each dash is wrapped in an item of its
              // own to be read and checked.
              Item one{r.type, {g}};
              lengths.push_back(one.real(49));
            }
          if (lengths.size() > 12)
            note(who + ": " + std::to_string(lengths.size()) + " dashes, the record holds 12, kept 12");
          lengths.resize(std::min<std::size_t>(lengths.size(), 12));
          // With 15 named and 15 given, the cut to 12 has been told above; the limit on dashes
          // keeps it from being told again as a mismatch.
          if (dashes != static_cast<long>(lengths.size()) && dashes <= 12)
            note(who + ": " + std::to_string(dashes) + " dashes named, " + std::to_string(lengths.size()) + " given, " +
                 std::to_string(lengths.size()) + " written");
          addRc(f, static_cast<unsigned>(r.integer(72, 65))), addRc(f, static_cast<unsigned>(lengths.size()));
          addRd(f, r.real(40));
          for (double v : lengths)
            addRd(f, v);
          ltypes.push_back(r.text(2));
          break;
        }
        case L::kLayer:
        {
          // A layer that is off has a negative color in DXF. The mask keeps it as a signed 16-bit
          // value: -7 becomes 0xFFF9.
          addRs(f, static_cast<unsigned>(r.integer(62, 7)) & 0xFFFF);
          addRs(f, ltypeIndex(r.text(6, "CONTINUOUS"), who, 0));
          layers.push_back(r.text(2));
          break;
        }
        case L::kStyle:
          addRd(f, r.real(40)), addRd(f, r.real(41, 1.0)), addRd(f, r.real(50) * kPi / 180.0);
          addRc(f, static_cast<unsigned>(r.integer(71))), addRd(f, r.real(42));
          f += fixed(r.text(3), 64, who, "font file"), f += fixed(r.text(4), 64, who, "big font file");
          styles.push_back(r.text(2));
          break;
        case L::kVport:
        {
          // The record's reals in file order, whatever order the codes are read in: 0 to 17 stand
          // before the eight 16-bit values of groups 71 to 78, 18 to 24 after them. xy fills a
          // place and the next from a code and that code plus 10.
          double v[25] = {};
          auto xy = [&](int code, int i) { v[i] = r.real(code), v[i + 1] = r.real(code + 10); };
          xy(10, 0), xy(11, 2), xy(12, 12), xy(13, 19), xy(14, 21), xy(15, 23);
          xy(16, 7), v[9] = r.real(36, 1.0), xy(17, 4), v[6] = r.real(37);
          v[11] = r.real(40), v[14] = r.real(41), v[15] = r.real(42), v[16] = r.real(43), v[17] = r.real(44);
          v[18] = r.real(50) * kPi / 180.0, v[10] = r.real(51) * kPi / 180.0;
          for (int i = 0; i < 18; ++i)
            addRd(f, v[i]);
          for (int i = 0; i < 8; ++i)
            addRs(f, static_cast<unsigned>(r.integer(71 + i)) & 0xFFFF);
          for (int i = 18; i < 25; ++i)
            addRd(f, v[i]);
          break;
        }
        case L::kAppid:
          apps.push_back(r.text(2));
          break;
        case L::kDimstyle:
        {
          // Fields at known places; those whose place is not known yet are named when they differ from
          // their defaults, which a record of zeros gives them.
          dimstyles.push_back(r.text(2));
          // The fields' part alone: the whole record less its sum and the 35 bytes record puts
          // before it. The layout's places count from the record's start, hence the 35 taken off
          // each below.
          f.assign(L::kDimstyleSize - 2 - 35, '\0');
          for (const L::DimField& d : L::kDimstyleFields)
            if (d.kind == L::kReal)
              putRd(f, d.at - 35, r.real(d.code));
            else
              f[d.at - 35] = static_cast<char>(r.integer(d.code) & 0xFF);
          std::string set;
          for (int code : L::kDimstyleUnknownCodes)
          {
            const Group* g = r.find(code);
            // The code's range tells how its value is read: below 10 a text, 40 to 49 a real, the
            // others whole numbers. A value that is empty or zero is what the zeros already say
            // and is not told.
            const bool text = code < 10, real = code >= 40 && code < 50;
            if (!g || (text && g->value.empty()) || (real && r.real(code) == 0.0) || (!text && !real && r.integer(code) == 0))
              continue;
            set += (set.empty() ? "" : ", ") + std::to_string(code);
          }
          if (!set.empty())
            note(who + ": group" + (set.find(',') == std::string::npos ? " " : "s ") + set +
                 " left out, their places in DWG files before R13 are not known yet");
          break;
        }
        }
        w.bytes += record(r, f, size, who);
        ++w.count;
      }
    }
  }

  // BYLAYER and BYBLOCK have numbers of their own and need no record. For a name not in the table
  // the caller chooses what is written instead: a layer takes the first linetype, an entity
  // BYLAYER.
  unsigned ltypeIndex(const std::string& name, const std::string& who, unsigned otherwise)
  {
    const std::string u = upper(name);
    if (u == "BYLAYER")
      return 0x7FFF;
    if (u == "BYBLOCK")
      return 0x7FFE;
    const int i = indexOf(ltypes, name);
    if (i >= 0)
      return static_cast<unsigned>(i);
    note(who + ": linetype \"" + name + "\" is not in the table, " +
         (otherwise == 0x7FFF ? std::string("BYLAYER") : ltypes.empty() ? std::string("the first") : ltypes[0]) + " written");
    return otherwise;
  }

  // Extended data as the file holds it; why it cannot be, else empty.
  std::string extended(const std::vector<Group>& items, std::string& out)
  {
    // Items are appended to out as they come, so on a failure out holds a part of them; the caller
    // clears it and writes the entity without extended data.
    for (const Group& g : items)
    {
      // Wraps the group so that the number readers and their checks can be used on it.
      Item one{"", {g}};
      switch (g.code)
      {
      // The length goes into a single byte, hence the limit.
      case 1000:
        if (g.value.size() > 255)
          return "its string of " + std::to_string(g.value.size()) + " bytes is longer than the 255 the file holds";
        addRc(out, 0), addRc(out, static_cast<unsigned>(g.value.size())), out += g.value;
        break;
      case 1001:
      {
        const int i = indexOf(apps, g.value);
        if (i < 0)
          return "its application \"" + g.value + "\" is not in the table";
        addRc(out, 1), addRs(out, static_cast<unsigned>(i));
        break;
      }
      case 1002:
        // An opening brace is written as 0, a closing one as 1.
        addRc(out, 2), addRc(out, trimmed(g.value) == "}" ? 1 : 0);
        break;
      case 1005:
      {
        const std::string t = trimmed(g.value);
        std::uint64_t h = 0;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), h, 16);
        if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
          return "its handle \"" + g.value + "\" is not a hexadecimal number";
        addRc(out, 5);
        // High byte first and all eight bytes, unlike the other whole numbers: handle 2A is seven
        // zero bytes, then 2A.
        for (int i = 7; i >= 0; --i)
          addRc(out, static_cast<unsigned>((h >> (8 * i)) & 0xFF));
        break;
      }
      case 1010:
      case 1011:
      case 1012:
      case 1013:
        // Writes the type byte and x. The y and z arrive as groups of their own (1020 and 1030
        // onwards) and add just their reals, so a point is whole when its three groups follow one
        // another in the DXF file.
        addRc(out, static_cast<unsigned>(g.code - 1000)), addRd(out, one.real(g.code));
        break;
      case 1020:
      case 1021:
      case 1022:
      case 1023:
      case 1030:
      case 1031:
      case 1032:
      case 1033:
        addRd(out, one.real(g.code));
        break;
      case 1040:
      case 1041:
      case 1042:
        addRc(out, static_cast<unsigned>(g.code - 1000)), addRd(out, one.real(g.code));
        break;
      case 1070:
        addRc(out, 70), addRs(out, static_cast<unsigned>(one.integer(g.code)) & 0xFFFF);
        break;
      case 1071:
        addRc(out, 71), addRl(out, static_cast<std::uint32_t>(one.integer(g.code)));
        break;
      default:
        return "its group " + std::to_string(g.code) + " is not written yet";
      }
    }
    if (out.size() > 0x7FFF)
      return "it is " + std::to_string(out.size()) + " bytes, more than an entity holds";
    return {};
  }

  // How an entity whose extrusion direction is not that of the drawing's plane is written without it, the
  // drawing unchanged; empty when it cannot be. Seen from below ((0, 0, -1)), a point's x and z turn, and
  // angles run the other way; a text is the same text upside down. A line's points are the world's, its
  // direction only sets where its thickness goes.
  static std::string seenFromAbove(const Item& e, unsigned type, bool below)
  {
    // A line without thickness may drop any direction, since its points do not depend on it. With
    // thickness, only a direction straight down can be turned; another gives an empty answer and
    // entity leaves the line out.
    if (type == kLine)
      return below ? "written with the extrusion direction (0, 0, 1), its thickness turned"
                   : e.real(39) == 0.0 ? "its extrusion direction left out, it has no thickness: what is drawn is the same"
                                       : std::string();
    if (!below)
      return {};
    if (type == kText || type == kAttdef || type == kAttrib)
      return "written with the extrusion direction (0, 0, 1) as the same text upside down: x and z of its points, its "
             "rotation and thickness turned";
    if (type == kCircle || type == kArc)
      return std::string("written with the extrusion direction (0, 0, 1): x and z of its center") +
             (type == kArc ? ", its angles" : "") + " and its thickness turned";
    return {};
  }

  // Stores the number as text, as the readers expect it, in the shortest form that reads back to
  // the same value. Sets the first group of the code, or adds one where the entity has none.
  static void setReal(Item& e, int code, double v)
  {
    if (v == 0.0)
      v = 0.0; // no "-0"
    char text[40];
    const auto r = std::to_chars(text, text + sizeof(text), v);
    std::string value(text, r.ptr);
    // Keeps a real looking like one: 5 becomes "5.0". Texts with a point or an exponent, and inf
    // and nan, are left as they are.
    if (value.find_first_of(".en") == std::string::npos)
      value += ".0";
    for (Group& g : e.groups)
      if (g.code == code)
      {
        g.value = value;
        return;
      }
    e.groups.push_back({code, value});
  }

  // The groups of an entity seen from below turned to those seen from above (see seenFromAbove).
  static void turn(Item& e, unsigned type, bool below)
  {
    if (!below)
      return;
    if (e.has(39))
      setReal(e, 39, -e.real(39));
    if (type == kLine)
      return;
    // Mirrors an angle about the y axis and brings it into 0 to 360: 30 becomes 150, and 270 gives
    // -90, then 270 again.
    auto opposite = [](double degrees) {
      const double a = std::fmod(180.0 - degrees, 360.0);
      return a < 0.0 ? a + 360.0 : a;
    };
    // Point 10 is turned even if its groups are missing, point 11 only if given, since adding it
    // would set an optional field the entity did not have.
    for (int code : {10, 11})
      if (e.has(code) || code == 10)
        setReal(e, code, -e.real(code)), setReal(e, code + 20, -e.real(code + 20));
    if (type == kArc)
    {
      // Both angles are read before either is set. Mirroring turns the sweep round, so start and
      // end change places: an arc from 0 to 90 becomes one from 90 to 180.
      const double start = e.real(50), end = e.real(51);
      setReal(e, 50, opposite(end)), setReal(e, 51, opposite(start));
    }
    else if (type != kCircle)
    {
      // Rotation is mirrored like an angle, and bit 4 of group 71 is flipped, not set, so that a
      // text already upside down comes upright: 2 becomes 6, and 6 becomes 2.
      setReal(e, 50, opposite(e.real(50)));
      bool set = false;
      for (Group& g : e.groups)
        if (g.code == 71)
          g.value = std::to_string(e.integer(71) ^ 4), set = true;
      if (!set)
        e.groups.push_back({71, "4"});
    }
  }

  // The entity's record; empty when it is left out (named).
  std::string entity(const Item& e, bool inBlock)
  {
    static const std::map<std::string, unsigned> kTypes = {
        {"LINE", kLine},       {"POINT", kPoint},   {"CIRCLE", kCircle},   {"TEXT", kText},       {"ARC", kArc},
        {"TRACE", kTrace},     {"SOLID", kSolid},   {"BLOCK", kBlock},     {"ENDBLK", kEndblk},   {"INSERT", kInsert},
        {"ATTDEF", kAttdef},   {"ATTRIB", kAttrib}, {"SEQEND", kSeqend},   {"POLYLINE", kPolyline}, {"VERTEX", kVertex},
        {"3DFACE", k3dFace},   {"DIMENSION", kDimension}, {"VIEWPORT", kViewport}};
    const std::string handle = trimmed(e.text(5));
    const std::string who = e.type + (handle.empty() ? std::string(" without a handle") : " handle " + handle);
    // An older file's 3DLINE: a LINE holds its points, z included.
    const bool line3d = e.type == "3DLINE";
    if (line3d)
      note(who + ": written as a LINE, DWG files from R11 on have no 3DLINE type");
    const auto known = kTypes.find(line3d ? std::string("LINE") : e.type);
    if (known == kTypes.end())
    {
      note(who + ": left out, writing it to DWG files before R13 is not built yet");
      return {};
    }
    const unsigned type = known->second;
    // Groups of each type this writer places; others are named.
    std::set<int> placed = {0, 5, 6, 8, 39, 62, 67, 210, 220, 230};
    // Called along with the writing of a field, or where leaving the group out loses nothing.
    // Codes below 1000 not in this set at the end are named in a note, so a new field needs its
    // place call too.
    auto place = [&](std::initializer_list<int> codes) { placed.insert(codes); };

    const double ex = e.real(210), ey = e.real(220), ez = e.real(230, 1.0);
    // A direction a rounding off the z axis (a normal made unit length: 0.9999999999999998) is the z axis.
    const auto onAxis = [&](double z) { return std::fabs(ex) <= 1e-12 && std::fabs(ey) <= 1e-12 && std::fabs(ez - z) <= 1e-12; };
    const bool extruded = !onAxis(1.0);
    const bool below = onAxis(-1.0);
    // A solid is let through because its record has a known place for the direction, written after
    // its corners.
    if (extruded && type != kSolid)
    {
      if (const std::string how = seenFromAbove(e, type, below); !how.empty())
      {
        Item above = e;
        // With its direction groups gone the copy reads as (0, 0, 1), so the call below passes
        // this test and does not come back here.
        above.groups.erase(std::remove_if(above.groups.begin(), above.groups.end(),
                                          [](const Group& g) { return g.code == 210 || g.code == 220 || g.code == 230; }),
                           above.groups.end());
        turn(above, type, below);
        note(who + ": " + how + ", a DWG file before R13 holds its extrusion direction where no drawing at hand shows");
        return entity(above, inBlock);
      }
      note(who + ": left out, the place of its extrusion direction in DWG files before R13 is not known yet (no drawing "
                 "at hand shows it)");
      return {};
    }
    // Bits gathered while the parts are built: flag for the fields of the common part, opts for
    // the type's optional fields, extra for extended data and paper space. The head carries them,
    // so it is put together last although it stands first.
    unsigned flag = 0, opts = 0, extra = 0;
    std::string body;
    // These types hold a z for their points; the others have one elevation, kept in the common
    // part.
    const bool ownZ = type == kLine || type == kPoint || type == k3dFace;
    double elevation = e.real(30);
    bool elevationUsed = false;
    // Writes x and y alone. The z is expected to equal group 30, which goes to the common part as
    // elevation; another z is told in a note and lost.
    auto xy = [&](int code) {
      addRd(body, e.real(code)), addRd(body, e.real(code + 10));
      place({code, code + 10, code + 20});
      if (e.real(code + 20) != elevation)
        note(who + ": the z of point " + std::to_string(code) + " is not its elevation, the elevation written");
      elevationUsed = true;
    };
    auto angle = [&](int code) { addRd(body, e.real(code) * kPi / 180.0), place({code}); };
    // The number takes one byte, so a style beyond 255 is handled like one not in the table.
    auto styleIndex = [&](int code) {
      const int i = indexOf(styles, e.text(code, "STANDARD"));
      place({code});
      if (i < 0 || i > 255)
      {
        note(who + ": text style \"" + e.text(code) + "\" is not in the table, the first written");
        addRc(body, 0);
        return;
      }
      addRc(body, static_cast<unsigned>(i));
    };
    auto text = [&](int code) {
      // A text longer than an entity holds leaves the entity out at the end, named.
      const std::string t = e.text(code);
      addRs(body, static_cast<unsigned>(std::min<std::size_t>(t.size(), 0xFFFF))), body += t, place({code});
    };
    // The bit tells readers that the field is there and the value follows at once. Nothing else
    // marks where a field starts, so the order of these calls is the order in the file and must
    // not be changed.
    auto optional = [&](int code, unsigned bit, auto put) {
      if (e.has(code))
        opts |= bit, put(code);
    };
    auto real = [&](int code) { addRd(body, e.real(code)), place({code}); };
    auto byte = [&](int code) { addRc(body, static_cast<unsigned>(e.integer(code))), place({code}); };
    auto word = [&](int code) { addRs(body, static_cast<unsigned>(e.integer(code)) & 0xFFFF), place({code}); };

    switch (type)
    {
    case kLine:
    case kPoint:
    case k3dFace:
    {
      const int points = type == kLine ? 2 : type == kPoint ? 1 : 4;
      // If all z values are 0 they are left out and bit 0x04 says so. For the other types the same
      // bit means the opposite kind of thing, that an elevation is present.
      bool flat = true;
      for (int i = 0; i < points; ++i)
        flat = flat && e.real(30 + i) == 0.0;
      if (flat)
        flag |= 0x04;
      for (int i = 0; i < points; ++i)
      {
        addRd(body, e.real(10 + i)), addRd(body, e.real(20 + i));
        if (!flat)
          addRd(body, e.real(30 + i));
        place({10 + i, 20 + i, 30 + i});
      }
      // A value of 0 counts as placed since nothing is lost by leaving it out; another value stays
      // unplaced and is named at the end.
      if (type == kPoint && e.real(50) == 0.0)
        place({50});
      if (type == k3dFace && e.integer(70) == 0)
        place({70});
      break;
    }
    case kCircle:
    case kArc:
      xy(10), real(40);
      if (type == kArc)
        angle(50), angle(51);
      break;
    case kTrace:
    case kSolid:
      // Each corner's z is compared with that of the first, so a solid that is not level is told.
      for (int code = 10; code <= 13; ++code)
        xy(code);
      if (extruded)
        opts |= 0x01, addRd(body, ex), addRd(body, ey), addRd(body, ez);
      break;
    case kText:
      xy(10), real(40), text(1);
      optional(50, 0x01, angle), optional(41, 0x02, real), optional(51, 0x04, angle), optional(7, 0x08, styleIndex);
      optional(71, 0x10, byte), optional(72, 0x20, byte), optional(11, 0x40, xy), optional(73, 0x100, byte);
      break;
    case kAttdef:
    case kAttrib:
      xy(10), real(40), text(1);
      if (type == kAttdef)
        text(3);
      text(2), byte(70);
      optional(50, 0x02, angle), optional(41, 0x04, real), optional(51, 0x08, angle), optional(7, 0x10, styleIndex);
      optional(71, 0x20, byte), optional(72, 0x40, byte), optional(11, 0x80, xy);
      if (e.integer(73) == 0)
        place({73});
      if (e.integer(74) == 0)
        place({74});
      break;
    case kBlock:
    {
      xy(10);
      opts |= 0x04, text(2);
      // The block's flags go to its record in the BLOCK table, made by fromDxf, so they are not
      // missing here.
      place({3, 70});
      if (e.text(1).empty())
        place({1});
      break;
    }
    case kEndblk:
      break;
    // section sets seqendOwner right before it calls entity for a SEQEND.
    case kSeqend:
      // Where the entity it ends starts: readers find the sequence's head by it.
      addRl(body, seqendOwner);
      break;
    case kInsert:
    {
      // The names of all blocks are listed before any entity is written, so an insert may name a
      // block that stands later in the file.
      const int i = indexOf(blockNames, e.text(2));
      if (i < 0)
      {
        note(who + ": left out, its block \"" + e.text(2) + "\" is not in the file");
        return {};
      }
      addRs(body, static_cast<unsigned>(i)), place({2});
      // Says that attributes follow. section looks at this bit in the finished record and clears
      // it if none of them was written.
      if (e.integer(66))
        flag |= 0x80;
      place({66});
      xy(10);
      optional(41, 0x01, real), optional(42, 0x02, real), optional(50, 0x04, angle), optional(43, 0x08, real);
      optional(70, 0x10, word), optional(71, 0x20, word), optional(44, 0x40, real), optional(45, 0x80, real);
      break;
    }
    case kDimension:
    {
      const int i = indexOf(blockNames, e.text(2));
      if (i < 0)
      {
        note(who + ": left out, its block \"" + e.text(2) + "\" is not in the file");
        return {};
      }
      addRs(body, static_cast<unsigned>(i)), place({2});
      addRd(body, e.real(10)), addRd(body, e.real(20)), addRd(body, e.real(30)), place({10, 20, 30});
      optional(11, 0x08, xy), optional(12, 0x01, xy), optional(70, 0x02, byte), optional(1, 0x04, text);
      // One bit stands for both points, so both are written if either is given, the missing one as
      // zeros.
      if (e.has(13) || e.has(14))
      {
        opts |= 0x10;
        for (int code : {13, 14})
          addRd(body, e.real(code)), addRd(body, e.real(code + 10)), addRd(body, e.real(code + 20)), place({code, code + 10, code + 20});
      }
      if (e.real(50) != 0.0)
        opts |= 0x100, angle(50);
      place({50});
      if (e.has(3))
      {
        place({3});
        const int style = indexOf(dimstyles, e.text(3));
        if (style < 0)
          note(who + ": its dimension style \"" + e.text(3) + "\" is not in the table, the current style written");
        else
          opts |= 0x8000, addRs(body, static_cast<unsigned>(style));
      }
      break;
    }
    case kPolyline:
      // The empty record makes section leave out the vertices and the SEQEND too.
      for (int code = 71; code <= 75; ++code)
        if (e.integer(code) != 0)
        {
          note(who + ": left out with its vertices, writing its mesh counts and smooth surface to DWG files before "
                     "R13 is not built yet");
          return {};
        }
      place({71, 72, 73, 74, 75, 10, 20, 30, 66});
      flag |= 0x80;
      // The polyline's own point gives just its z, as elevation; x and y are not written.
      elevationUsed = true;
      // As for a vertex, what is at its default is left out, as R12 writes it.
      place({40, 41, 70});
      if (e.integer(70) != 0)
        opts |= 0x01, byte(70);
      for (const auto& [code, bit] : {std::pair{40, 0x02u}, std::pair{41, 0x04u}})
        if (e.real(code) != 0.0)
          opts |= bit, real(code);
      break;
    case kViewport:
    {
      // Its center, size and number; its view is its extended data. The record holds no status: that of the
      // paper space's own viewport is 1 when read, another one's is named below.
      addRd(body, e.real(10)), addRd(body, e.real(20)), addRd(body, e.real(30)), place({10, 20, 30});
      // These three have no bits: the record holds them whether the entity gives them or not, 0
      // for a missing one.
      real(40), real(41), word(69);
      if (e.integer(69) == 1 && e.integer(68) == 1)
        place({68});
      break;
    }
    case kVertex:
      // As R12 writes them, a vertex's fields at their defaults are left out: readers tell the kinds of vertex
      // apart by what it holds.
      xy(10);
      for (const auto& [code, bit] : {std::pair{40, 0x01u}, std::pair{41, 0x02u}, std::pair{42, 0x04u}})
        if (e.real(code) != 0.0)
          opts |= bit, real(code);
        else
          place({code});
      if (e.integer(70) != 0)
        opts |= 0x08, byte(70);
      place({70});
      if (e.real(50) == 0.0)
        place({50});
      break;
    }

    // The common part, in its order: layer, optional fields, extended data, color, linetype, elevation,
    // thickness, handle, paper space.
    std::string head;
    const std::string layer = e.text(8, "0");
    int layerIndex = indexOf(layers, layer);
    if (layerIndex < 0)
    {
      // As the DXF reader does: the layer is made, with the defaults of a new one.
      note(who + ": its layer \"" + layer + "\" is not in the table, LAYER \"" + layer + "\" added");
      std::string f;
      // Color 7 and CONTINUOUS, or the first linetype if there is no such name. The record is
      // added while entities are written, so the LAYER table's size and count are final only after
      // both sections.
      addRs(f, 7), addRs(f, std::max(0, indexOf(ltypes, "CONTINUOUS")));
      Item r{"LAYER", {{2, layer}}};
      tables[L::kLayer].bytes += record(r, f, L::kTables[L::kLayer].size, "LAYER \"" + layer + "\"");
      ++tables[L::kLayer].count;
      // The list's size before the name is added is the new record's number.
      layerIndex = static_cast<int>(layers.size());
      layers.push_back(layer);
    }
    std::vector<Group> items;
    for (const Group& g : e.groups)
      if (g.code >= 1000)
        items.push_back(g);
    // A viewport's frozen layers are layer names in its view's data, whose form in the file no drawing at
    // hand shows: the view is kept without them.
    if (type == kViewport)
    {
      const auto frozen = std::remove_if(items.begin(), items.end(), [](const Group& g) { return g.code == 1003; });
      if (frozen != items.end())
      {
        const auto n = items.end() - frozen;
        note(who + ": " + std::to_string(n) + (n == 1 ? " frozen layer" : " frozen layers") +
             " (groups 1003 of its view's extended data) left out, a DWG file before R13 holds a layer there where no "
             "drawing at hand shows");
      }
      items.erase(frozen, items.end());
    }
    std::string eed;
    // Extended data is kept whole or left out whole: one item that cannot be written drops it all,
    // but not the entity.
    if (!items.empty())
    {
      if (const std::string why = extended(items, eed); !why.empty())
      {
        note(who + ": extended data left out, " + why);
        eed.clear();
      }
      else
        extra |= 0x02;
    }
    // Inside a block, group 67 is passed over: the mark is written for the entities section only.
    const bool paper = e.integer(67) != 0 && !inBlock;
    if (paper)
      extra |= 0x04;
    if (extra)
      flag |= 0x40;
    // The optional common fields, each announced by its bit in flag or extra. They have no codes
    // in the file, so this order is fixed: color, linetype, elevation, thickness, handle, paper
    // space.
    std::string tail;
    if (e.has(62))
    {
      // BYLAYER (256) is written by leaving the field out. Color 0 is a color given, and written
      // as a byte 0.
      const long color = e.integer(62);
      if (color < 0 || color > 256)
        note(who + ": color " + std::to_string(color) + " is not an entity color, BYLAYER written");
      else if (color != 256)
        flag |= 0x01, addRc(tail, static_cast<unsigned>(color));
    }
    if (e.has(6))
    {
      // BYLAYER is left out here as well, and so is a linetype not in the table, for which
      // ltypeIndex gives the same number.
      const unsigned index = ltypeIndex(e.text(6), who, 0x7FFF);
      if (index != 0x7FFF)
        flag |= 0x02, addRs(tail, index);
    }
    if (!ownZ && elevationUsed && elevation != 0.0)
      flag |= 0x04, addRd(tail, elevation);
    if (e.has(39) && e.real(39) != 0.0)
      flag |= 0x08, addRd(tail, e.real(39));
    if (!handle.empty())
    {
      std::uint64_t h = 0;
      const auto r = std::from_chars(handle.data(), handle.data() + handle.size(), h, 16);
      if (r.ec != std::errc() || r.ptr != handle.data() + handle.size())
        bad(who + ": its handle is not a hexadecimal number");
      std::string bytes;
      // As few bytes as the number needs, high byte first, after a byte with their count: 1A2F is
      // written as 2, 1A, 2F. The loop runs once even for 0, so the count is at least 1.
      do
        bytes.insert(bytes.begin(), static_cast<char>(h & 0xFF)), h >>= 8;
      while (h);
      flag |= 0x20;
      addRc(tail, static_cast<unsigned>(bytes.size())), tail += bytes;
    }
    if (paper)
      addRs(tail, 1);

    // Collects codes as " 44, 45,". Searching with the blank and the comma keeps 4 from being
    // found inside 44, so a code is named once and none is missed.
    std::string left;
    for (const Group& g : e.groups)
      if (g.code < 1000 && !placed.count(g.code) && left.find(" " + std::to_string(g.code) + ",") == std::string::npos)
        left += " " + std::to_string(g.code) + ",";
    if (!left.empty())
    {
      left.pop_back();
      note(who + ": group" + (left.find(',') == std::string::npos ? std::string("") : std::string("s")) + left +
           " left out, writing them to DWG files before R13 is not built yet");
    }

    // The two zero bytes at offset 2 hold the place of the record's size, known when all parts are
    // joined.
    addRc(head, type), addRc(head, flag), addRs(head, 0), addRs(head, static_cast<unsigned>(layerIndex)), addRs(head, opts);
    if (extra)
      addRc(head, extra);
    if (extra & 0x02)
      addRs(head, static_cast<unsigned>(eed.size())), head += eed;
    std::string all = head + tail + body;
    // The size is a 16-bit number and counts the two bytes of the check sum.
    if (all.size() + 2 > 0xFFFF)
    {
      note(who + ": left out, its " + std::to_string(all.size() + 2) + " bytes are more than an entity holds");
      return {};
    }
    // Set before the sum is added, as the sum covers the size too.
    putRs(all, 2, static_cast<unsigned>(all.size() + 2));
    addCrc(all);
    return all;
  }

  // Entities in file order; what belongs to a left-out insert or polyline goes with it.
  std::string section(const std::vector<Item>& items, bool inBlocks, std::vector<std::uint32_t>* blockAt)
  {
    std::string out;
    bool skipping = false;
    headAt = std::string::npos;
    for (const Item& e : items)
    {
      // After a left-out owner its vertices, attributes and SEQEND are dropped. Another type ends
      // the skipping as well, so a missing SEQEND does not swallow the entities that follow.
      if (skipping)
      {
        if (e.type == "SEQEND")
          skipping = false;
        if (e.type == "VERTEX" || e.type == "ATTRIB" || e.type == "SEQEND")
        {
          note(e.type + (e.has(5) ? " handle " + trimmed(e.text(5)) : std::string(" without a handle")) +
               ": left out with its owner");
          continue;
        }
        skipping = false;
      }
      // Takes the offset at which the block is about to be written; fromDxf puts it in the BLOCK
      // table.
      if (e.type == "BLOCK" && blockAt)
        blockAt->push_back(static_cast<std::uint32_t>(out.size()));
      // An insert whose attributes are all left out has none: no SEQEND follows it then.
      if (e.type == "SEQEND" && insertAt != std::string::npos && !attributes)
      {
        // The insert is already in out. Its length is read back from its own size field to find
        // its sum, which has to be made again once the attribute bit is cleared.
        const std::size_t length = static_cast<unsigned char>(out[insertAt + 2]) | (static_cast<unsigned char>(out[insertAt + 3]) << 8);
        out[insertAt + 1] = static_cast<char>(out[insertAt + 1] & 0x7F);
        putRs(out, insertAt + length - 2, KaDwgCrc::compute(KaDwgCrc::kSeed, out.data() + insertAt, length - 2));
        insertAt = headAt = std::string::npos;
        continue;
      }
      if (e.type == "SEQEND")
      {
        if (headAt == std::string::npos)
        {
          note("SEQEND" + (e.has(5) ? " handle " + trimmed(e.text(5)) : std::string(" without a handle")) +
               ": left out, no POLYLINE or INSERT with attributes comes before it");
          continue;
        }
        // The entities section's places count from the file's start, the blocks section's from its own.
        seqendOwner = inBlocks ? static_cast<std::uint32_t>(headAt) | 0x40000000u : static_cast<std::uint32_t>(L::kHeaderSize + headAt);
      }
      // Needs seqendOwner set above. The record is not yet in out, so out.size() below is still
      // the offset where it will start.
      const std::string record = entity(e, inBlocks);
      if (record.empty() && (e.type == "POLYLINE" || (e.type == "INSERT" && e.integer(66) != 0)))
        skipping = true;
      if (e.type == "SEQEND")
        headAt = std::string::npos;
      else if (!record.empty() && (e.type == "POLYLINE" || (e.type == "INSERT" && (record[1] & 0x80))))
        headAt = out.size();
      // Bit 0x80 of the second byte is the one entity sets for an insert with attributes. An
      // ATTRIB leaves insertAt alone even if it was left out; any other type ends the insert's
      // run.
      if (e.type == "INSERT" && !record.empty() && (record[1] & 0x80))
        insertAt = out.size(), attributes = 0;
      else if (e.type == "ATTRIB" && !record.empty())
        ++attributes;
      else if (e.type != "ATTRIB")
        insertAt = std::string::npos;
      out += record;
    }
    return out;
  }
  std::size_t insertAt = std::string::npos; // the insert whose attributes are being written
  std::size_t headAt = std::string::npos;   // the polyline or insert the next SEQEND ends, in its section
  std::uint32_t seqendOwner = 0;            // what the SEQEND being written points back to
  // Attributes written since the insert at insertAt.
  std::size_t attributes = 0;
};

// R12 DXF keeps model and paper space as blocks; the DWG file keeps their entities in its entities section.
bool isSpaceBlock(const std::string& name)
{
  const std::string u = upper(name);
  return u == "$MODEL_SPACE" || u == "$PAPER_SPACE" || u == "*MODEL_SPACE" || u == "*PAPER_SPACE";
}
} // namespace

std::vector<unsigned char> KaDwgR12FileWriter::fromDxf(const std::string& dxf, std::vector<KaString>& notes)
{
  Dxf d = parse(dxf);
  // A file that names no version is taken as AC1009.
  if (const auto v = d.header.find("$ACADVER"); v != d.header.end() && trimmed(v->second.text(1)) != "AC1009")
    bad("the DXF file is of " + v->second.text(1) + ", not AC1009");
  Writer w(notes);
  w.writeTables(d);

  // Blocks: their entities without the spaces' blocks, whose entities the entities section holds.
  std::vector<Item> blocks;
  // Names and flags of the blocks, in the order their BLOCK entities are written, so that the
  // offsets section gives back match them one by one.
  std::vector<std::pair<std::string, long>> blockRecords;
  bool inSpace = false;
  for (const Item& e : d.blocks)
  {
    if (e.type == "BLOCK")
    {
      inSpace = isSpaceBlock(e.text(2));
      // The place in blockNames is the number inserts write, so it must stay the place of the
      // block's record in the BLOCK table.
      if (!inSpace)
        blockRecords.emplace_back(e.text(2), e.integer(70)), w.blockNames.push_back(e.text(2));
    }
    if (inSpace)
    {
      if (e.type != "BLOCK" && e.type != "ENDBLK")
        notes.push_back(KaDxfCodePage::toKaString(e.type + " in block " + upper(e.type) +
                                                  ": left out, the space blocks of the DXF file hold no entities in DWG"));
      if (e.type == "ENDBLK")
        inSpace = false;
      continue;
    }
    blocks.push_back(e);
  }
  // Both sections need the finished blockNames, and both may add layers, so neither can move above
  // the loop or below the layout.
  const std::string entities = w.section(d.entities, false, nullptr);
  std::vector<std::uint32_t> blockAt;
  const std::string blocksSection = w.section(blocks, true, &blockAt);
  if (blockAt.size() != blockRecords.size())
    bad("a block of the BLOCKS section has no BLOCK entity");
  Writer::Written& bt = w.tables[L::kBlock];
  for (std::size_t i = 0; i < blockRecords.size(); ++i)
  {
    Item r{"BLOCK", {{2, blockRecords[i].first}, {70, std::to_string(blockRecords[i].second)}}};
    std::string f;
    // Offsets in the blocks section carry the bit 0x40000000, as those of a SEQEND do: a block at
    // 0x120 is written as 0x40000120.
    addRl(f, blockAt[i] | 0x40000000u), addRl(f, 0xFFFFFFFFu);
    bt.bytes += w.record(r, f, L::kTables[L::kBlock].size, "BLOCK \"" + blockRecords[i].first + "\"");
    ++bt.count;
  }

  // The file header: what no variable of ours sets keeps the defaults of a new drawing.
  std::string file(L::kHeaderCrcAt, '\0');
  for (const L::Bytes& b : L::kHeaderDefaults)
    std::memcpy(&file[b.at], b.bytes, b.size);
  std::vector<std::string> unwritten;
  for (const std::string& name : d.headerOrder)
  {
    const Item& v = d.header.at(name);
    const L::Variable* place = nullptr;
    for (const L::Variable& x : L::kVariables)
      if (name == x.name)
        place = &x;
    // The version was checked at the start; the two handle variables are written together after
    // this loop.
    if (name == "$ACADVER" || name == "$HANDLING" || name == "$HANDSEED")
      continue;
    // A variable not in the layout is named in a note below; one that the layout knows but does
    // not place in this version is passed over.
    if (!place || !(place->versions & L::k1009))
    {
      // R11 keeps the view, snap and grid in its active viewport.
      if (!place)
        unwritten.push_back(name);
      continue;
    }
    const std::size_t at = place->at;
    switch (place->kind)
    {
    case L::kPoint3:
      putRd(file, at, v.real(10)), putRd(file, at + 8, v.real(20)), putRd(file, at + 16, v.real(30));
      break;
    case L::kPoint2:
      putRd(file, at, v.real(10)), putRd(file, at + 8, v.real(20));
      break;
    case L::kReal:
      putRd(file, at, v.real(40));
      break;
    case L::kAngle:
      putRd(file, at, v.real(50) * kPi / 180.0);
      break;
    case L::kShort:
      putRs(file, at, static_cast<unsigned>(v.integer(70)) & 0xFFFF);
      break;
    case L::kByte:
      file[at] = static_cast<char>(v.integer(70) & 0xFF);
      break;
    case L::kName:
      // fixed gives exactly the 15 bytes copied here, filled with zeros.
      std::memcpy(&file[at], w.fixed(v.text(1), 15, name, "value").data(), 15);
      break;
    case L::kLayerNumber:
    {
      const int i = Writer::indexOf(w.layers, v.text(8));
      if (i < 0)
        w.note(name + ": layer \"" + v.text(8) + "\" is not in the table, layer 0 written");
      // Falls back to the layer named "0", and to number 0 if there is none.
      putRs(file, at, static_cast<unsigned>(std::max(0, Writer::indexOf(w.layers, i < 0 ? std::string("0") : v.text(8)))));
      break;
    }
    case L::kColorNumber:
      putRs(file, at, static_cast<unsigned>(v.integer(62, 256)) & 0xFFFF);
      break;
    case L::kLinetypeNumber:
      putRs(file, at, w.ltypeIndex(v.text(6, "BYLAYER"), name, 0x7FFF));
      break;
    case L::kDate:
    {
      const double julian = v.real(40);
      // Written as a negated test so that a value that is not a number is refused too.
      if (!(julian >= 0.0 && julian < 1e8))
      {
        w.note(name + ": value " + v.text(40) + " is not a time, left at 0");
        break;
      }
      double day = std::floor(julian);
      // A date is a day number and the milliseconds of that day: 2451545.25 gives 2451545 and
      // 21600000. Rounding can reach a full 86400000, which is carried to the next day.
      long ms = std::lround((julian - day) * 86400000.0);
      if (ms >= 86400000)
        day += 1, ms -= 86400000;
      putRl(file, at, static_cast<std::uint32_t>(day)), putRl(file, at + 4, static_cast<std::uint32_t>(ms));
      break;
    }
    }
  }
  if (const auto h = d.header.find("$HANDLING"); h != d.header.end() && h->second.integer(70) != 0)
  {
    putRs(file, L::kHandlingAt, 1);
    // Without $HANDSEED the seed is 1. It is written in eight bytes, high byte first: 2F is seven
    // zero bytes, then 2F.
    const std::string seed = trimmed(d.header.count("$HANDSEED") ? d.header.at("$HANDSEED").text(5) : std::string("1"));
    std::uint64_t s = 0;
    std::from_chars(seed.data(), seed.data() + seed.size(), s, 16);
    for (int i = 0; i < 8; ++i)
      file[L::kHandlingAt + 2 + i] = static_cast<char>((s >> (8 * (7 - i))) & 0xFF);
  }
  if (!unwritten.empty())
  {
    std::string names;
    for (const std::string& n : unwritten)
      names += (names.empty() ? "" : ", ") + n;
    w.note("Section HEADER: " + std::to_string(unwritten.size()) + " variables left at their defaults, their places in DWG "
           "files before R13 are not known yet (no drawing at hand shows them): " + names);
  }

  // Sections and tables in the file's order.
  auto mark = [&](const unsigned char* m) { file.append(reinterpret_cast<const char*>(m), 16); };
  // The addresses are worked out before anything is appended, since the header, which holds them,
  // comes first. They must follow the same order of marks and parts as the appending below.
  const std::uint32_t entStart = static_cast<std::uint32_t>(L::kHeaderSize);
  std::string body;
  body += entities;
  const std::size_t entEnd = entStart + body.size();
  std::size_t at = entEnd + 16;
  std::uint32_t addresses[L::kTableCount];
  std::string tablesPart;
  for (std::size_t i = 0; i < L::kTableCount; ++i)
  {
    // Steps over the table's start mark, so the address is that of its first record. With the
    // entities ending at 1000, their end mark reaches 1016 and the first table starts at 1032; if
    // it is empty, its end mark and the next start mark put the second at 1064.
    at += 16;
    addresses[i] = static_cast<std::uint32_t>(at);
    at += w.tables[i].bytes.size() + 16;
  }
  const std::size_t blkStart = at + 16;
  const std::size_t blkEnd = blkStart + blocksSection.size();
  // The blocks' end mark and the extra section's start mark lie between. That section is empty, so
  // its end mark and the second header's start mark make the 32 bytes after it.
  const std::size_t extStart = blkEnd + 32;
  const std::size_t secondAt = extStart + 32;
  if (secondAt + L::kSecondHeaderSize + 16 > kLargest)
    bad("the drawing is larger than a DWG file before R13 can be");
  std::string locators(24, '\0');
  putRl(locators, 0, entStart), putRl(locators, 4, static_cast<std::uint32_t>(entEnd));
  putRl(locators, 8, static_cast<std::uint32_t>(blkStart));
  putRl(locators, 12, static_cast<std::uint32_t>(blocksSection.size()) | 0x40000000u);
  putRl(locators, 16, static_cast<std::uint32_t>(extStart)), putRl(locators, 20, 0x80000000u);
  file.replace(0x14, 24, locators);
  for (std::size_t i = 0; i < L::kTableCount; ++i)
  {
    std::string loc(10, '\0');
    // Record size, record count, two bytes left at 0, then the address.
    putRs(loc, 0, static_cast<unsigned>(L::kTables[i].size)), putRs(loc, 2, w.tables[i].count), putRl(loc, 6, addresses[i]);
    file.replace(L::kTables[i].at, 10, loc);
  }
  // file holds just the header here, so the sum covers all of it. The locators and table entries
  // had to be filled in before.
  addCrc(file);
  mark(L::kHeaderEnd);
  file += entities;
  mark(L::kEntitiesEnd);
  for (std::size_t i = 0; i < L::kTableCount; ++i)
  {
    mark(L::kTableStart[i]);
    file += w.tables[i].bytes;
    mark(L::kTableEnd[i]);
  }
  mark(L::kBlocksStart);
  file += blocksSection;
  mark(L::kBlocksEnd);
  mark(L::kExtraStart);
  mark(L::kExtraEnd);
  mark(L::kSecondHeaderStart);
  // The second header repeats the sections, the handle seed and the tables.
  std::string second;
  addRs(second, 0x10), addRs(second, static_cast<unsigned>(L::kSecondHeaderSize));
  addRl(second, entStart), addRl(second, static_cast<std::uint32_t>(entEnd)), addRl(second, static_cast<std::uint32_t>(blkStart));
  addRl(second, static_cast<std::uint32_t>(extStart));
  // The ten bytes of handle switch and seed are copied from the header, so both always agree.
  second.append(file, L::kHandlingAt, 10);
  addRs(second, static_cast<unsigned>(L::kTableCount));
  for (std::size_t i = 0; i < L::kTableCount; ++i)
    addRs(second, L::kTables[i].number), addRs(second, static_cast<unsigned>(L::kTables[i].size)),
        addRs(second, w.tables[i].count), addRl(second, addresses[i]);
  // The address of the second header's own start mark, 16 bytes before its data.
  addRl(second, static_cast<std::uint32_t>(secondAt - 16));
  addCrc(second);
  // Compares the addresses worked out beforehand with the bytes really appended, so a part added
  // in one place and not in the other throws here rather than giving a file with wrong addresses.
  if (second.size() != L::kSecondHeaderSize || file.size() != secondAt)
    bad("the sections were not laid out as placed");
  file += second;
  mark(L::kSecondHeaderEnd);
  return std::vector<unsigned char>(file.begin(), file.end());
}
