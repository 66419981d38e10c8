/*
 * Turns the numbered definitions of an SHX file into polylines, walking a definition's bytes as
 * pen commands. A request for strokes looks up the definition, runs one pen over it and flushes
 * the pen at the end, since a run still open is not yet in the output. Subshapes run on the same
 * pen, so position, scale, pen state and position stack carry into them and back out. Arcs end up
 * as short straight segments through the same move that draws vectors.
 */
#include "KaShxShapeOutline.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace
{
// Subshapes calling each other in a damaged file must end.
constexpr int kShxMaxDepth = 8;
// A push beyond this many saved positions is dropped and the walk goes on.
constexpr int kShxMaxStack = 16;
constexpr int kShxSegmentsPerOctant = 4;

// The sixteen directions of a vector byte, counterclockwise from east.
constexpr double kShxDirections[16][2] = {{1, 0},  {1, 0.5},   {1, 1},   {0.5, 1},   {0, 1},  {-0.5, 1},
                                          {-1, 1}, {-1, 0.5},  {-1, 0},  {-1, -0.5}, {-1, -1}, {-0.5, -1},
                                          {0, -1}, {0.5, -1},  {1, -1},  {1, -0.5}};

// The pen's walk through definitions, strokes gathered as it goes.
class ShxPen
{
public:
  ShxPen(const std::function<const std::string*(KaUInt16)>& lookup, std::vector<KaShxShapeOutline::Stroke>& out)
      : m_lookup(lookup), m_out(out)
  {
  }
  // Code 0 or a cut-short command ends only this definition; a calling definition goes on after
  // its subshape byte.
  void run(const std::string& code, int depth)
  {
    std::size_t at = 0;
    while (at < code.size())
      if (!command(code, at, depth, true))
        return;
  }

  // The last run ends with the walk.
  void flush()
  {
    if (m_stroke.size() > 1)
      m_out.push_back(m_stroke);
    m_stroke.clear();
  }

private:
  struct State
  {
    KaGePoint2d pos;
    bool down = true;
    double scale = 1.0;
    std::vector<KaGePoint2d> stack;
  };

  // A stroke takes its start point only when the first drawn move comes, so pen-up travel leaves
  // no points. A move that doesn't draw closes the current stroke first, or the next one would be
  // joined to it.
  void moveTo(const KaGePoint2d& to, bool draw)
  {
    if (draw && m_state.down)
    {
      if (m_stroke.empty())
        m_stroke.push_back(m_state.pos);
      m_stroke.push_back(to);
    }
    else
      flush();
    m_state.pos = to;
  }
  void arc(const KaGePoint2d& centre, double radius, double start, double sweep, bool draw)
  {
    // Segments follow the angle and not the radius: a quarter circle is two octants, so 8
    // segments. The minimum of one keeps the division below valid for a zero sweep.
    const int segments = std::max(1, int(std::ceil(std::fabs(sweep) / (std::numbers::pi / 4) * kShxSegmentsPerOctant)));
    for (int i = 1; i <= segments; ++i)
    {
      const double a = start + sweep * i / segments;
      moveTo(KaGePoint2d(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)), draw);
    }
  }
  // From the pen to the point displaced by (dx, dy), bulging by bulge/127 of half the chord.
  void bulgeTo(double dx, double dy, int bulge, bool draw)
  {
    const KaGePoint2d from = m_state.pos, to(from.x + dx, from.y + dy);
    const double chord = std::hypot(dx, dy);
    // A straight piece has no finite radius, and a zero chord would be divided by below.
    if (bulge == 0 || chord == 0.0)
      return moveTo(to, draw);
    // A bulge of 127 gives 4·atan(1), a half circle, with radius half the chord and the centre on
    // its middle; a negative bulge turns clockwise.
    const double sweep = 4.0 * std::atan(bulge / 127.0);
    const double radius = chord / (2.0 * std::sin(std::fabs(sweep) / 2.0));
    // The centre lies off the chord's middle, to the left for a counterclockwise arc.
    const double offset = radius * std::cos(sweep / 2.0) * (sweep > 0 ? 1.0 : -1.0);
    const KaGePoint2d mid((from.x + to.x) / 2, (from.y + to.y) / 2);
    const KaGePoint2d centre(mid.x - dy / chord * offset, mid.y + dx / chord * offset);
    arc(centre, radius, std::atan2(from.y - centre.y, from.x - centre.x), sweep, draw);
    // Puts the pen on the exact end, so rounding in the arc's sines and cosines doesn't add up
    // over later moves.
    m_state.pos = to;
  }

  static int sbyte(const std::string& code, std::size_t at) { return static_cast<signed char>(code[at]); }
  static int ubyte(const std::string& code, std::size_t at) { return static_cast<unsigned char>(code[at]); }

  // One command from at; false at its end or where the definition is cut short. A command that is
  // not to draw (after code 14) still reads its bytes but leaves the pen where it was.
  bool command(const std::string& code, std::size_t& at, int depth, bool draw)
  {
    const int op = ubyte(code, at++);
    const auto need = [&](std::size_t n) { return at + n <= code.size(); };
    if (op >= 0x10)
    {
      // The high four bits are the length, the low four the direction: 0x24 moves 2 units north.
      // Slanted directions are not of unit length, so 0x12 moves by (1, 1).
      const double* d = kShxDirections[op & 0x0F];
      const double length = (op >> 4) * m_state.scale;
      if (draw)
        moveTo(KaGePoint2d(m_state.pos.x + d[0] * length, m_state.pos.y + d[1] * length), true);
      return true;
    }
    switch (op)
    {
    case 0:
      return false;
    case 1:
    case 2:
      if (draw)
      {
        flush();
        m_state.down = op == 1;
      }
      return true;
    case 3:
    case 4:
    {
      if (!need(1))
        return false;
      const int factor = ubyte(code, at++);
      // The scale multiplies up over successive codes and outlasts a subshape that changes it. A
      // factor of zero is ignored, which also avoids a division by zero.
      if (draw && factor > 0)
        m_state.scale = op == 3 ? m_state.scale / factor : m_state.scale * factor;
      return true;
    }
    case 5:
      if (draw && m_state.stack.size() < std::size_t(kShxMaxStack))
        m_state.stack.push_back(m_state.pos);
      return true;
    case 6:
      if (draw && !m_state.stack.empty())
      {
        // The jump back is not drawn, even with the pen down, and so starts a new stroke.
        moveTo(m_state.stack.back(), false);
        m_state.stack.pop_back();
      }
      return true;
    case 7:
    {
      if (!need(1))
        return false;
      const KaUInt16 number = static_cast<KaUInt16>(ubyte(code, at++));
      if (draw && depth < kShxMaxDepth)
        if (const std::string* pSub = m_lookup(number))
          run(*pSub, depth + 1);
      return true;
    }
    case 8:
    case 9:
      // Code 8 takes one pair; code 9 repeats until the pair (0, 0).
      do
      {
        if (!need(2))
          return false;
        const int dx = sbyte(code, at), dy = sbyte(code, at + 1);
        at += 2;
        if (op == 9 && dx == 0 && dy == 0)
          break;
        if (draw)
          moveTo(KaGePoint2d(m_state.pos.x + dx * m_state.scale, m_state.pos.y + dy * m_state.scale), true);
      } while (op == 9);
      return true;
    case 10:
    {
      if (!need(2))
        return false;
      const double radius = ubyte(code, at) * m_state.scale;
      const int octants = ubyte(code, at + 1);
      at += 2;
      if (draw)
        octantArc(radius, 0.0, 0.0, octants);
      return true;
    }
    case 11:
    {
      if (!need(5))
        return false;
      const double startOffset = ubyte(code, at), endOffset = ubyte(code, at + 1);
      // The radius is two bytes, high one first: 1 and 44 give 300 before scaling.
      const double radius = (ubyte(code, at + 2) * 256 + ubyte(code, at + 3)) * m_state.scale;
      const int octants = ubyte(code, at + 4);
      at += 5;
      if (draw)
        octantArc(radius, startOffset, endOffset, octants);
      return true;
    }
    case 12:
    case 13:
      do
      {
        if (!need(2))
          return false;
        const int dx = sbyte(code, at), dy = sbyte(code, at + 1);
        at += 2;
        // The closing (0, 0) has no bulge byte after it, so it must be tested before one is read.
        if (op == 13 && dx == 0 && dy == 0)
          break;
        if (!need(1))
          return false;
        const int bulge = sbyte(code, at++);
        if (draw)
          bulgeTo(dx * m_state.scale, dy * m_state.scale, bulge, true);
      } while (op == 13);
      return true;
    case 14:
      // Only for text written top to bottom, which a shape never is.
      return at < code.size() && command(code, at, depth, false);
    default:
      return true;
    }
  }

  // An arc through the pen starting at an octant boundary (offset by startOffset/256 of an octant) and
  // ending endOffset/256 of an octant into its last one (0: at its end).
  void octantArc(double radius, double startOffset, double endOffset, int octants)
  {
    const double octant = std::numbers::pi / 4;
    // The byte holds the turn in its top bit, the first octant in bits 4 to 6 and the octant count
    // in the low three, where 0 means a full circle. So 0x12 runs from 45 to 135 degrees, and 0x92
    // from 45 clockwise to -45.
    const bool clockwise = (octants & 0x80) != 0;
    const int first = (octants >> 4) & 0x07;
    const int count = (octants & 0x07) == 0 ? 8 : octants & 0x07;
    const double sign = clockwise ? -1.0 : 1.0;
    const double start = (first + sign * startOffset / 256.0) * octant;
    const int last = first + int(sign) * (count - 1);
    // With 0x12 and an end offset of 128 the last octant is 2, so the arc ends at 2.5 octants,
    // 112.5 degrees.
    const double end = endOffset == 0.0 ? (last + sign) * octant : (last + sign * endOffset / 256.0) * octant;
    if (radius <= 0.0)
      return;
    // The pen is already on the arc's start, so the centre is found by going back along the start
    // radius.
    const KaGePoint2d centre(m_state.pos.x - radius * std::cos(start), m_state.pos.y - radius * std::sin(start));
    arc(centre, radius, start, end - start, true);
  }

  // Held by reference, so both the lookup and the output must outlive the pen.
  const std::function<const std::string*(KaUInt16)>& m_lookup;
  std::vector<KaShxShapeOutline::Stroke>& m_out;
  State m_state;
  KaShxShapeOutline::Stroke m_stroke;
};
} // namespace

bool KaShxShapeOutline::read(std::string_view bytes)
{
  return m_file.read(bytes);
}

bool KaShxShapeOutline::load(const KaString& fileName, KaDbDatabase* pDb)
{
  return m_file.load(fileName, pDb);
}

const std::string* KaShxShapeOutline::find(KaUInt16 number) const
{
  // Definition 0 holds data on the font and is not a shape, so it is refused for subshape calls
  // too.
  return number == 0 ? nullptr : m_file.definitionOf(number);
}

KaUInt16 KaShxShapeOutline::numberOf(const KaString& name) const
{
  return m_file.numberOf(name);
}

double KaShxShapeOutline::above() const
{
  const std::string* pFont = m_file.definitionOf(0);
  // The first byte of definition 0, or 1 when that is missing, empty or zero, so the result is
  // never zero.
  return pFont && !pFont->empty() && (*pFont)[0] != 0 ? static_cast<unsigned char>((*pFont)[0]) : 1.0;
}

// False only when the number has no shape, with the output left empty. A definition cut short
// still gives true and the strokes drawn up to there.
bool KaShxShapeOutline::strokes(KaUInt16 number, std::vector<Stroke>& strokes) const
{
  strokes.clear();
  const std::string* pShape = find(number);
  if (!pShape)
    return false;
  // A named object, because the pen keeps a reference: a lambda passed directly would become a
  // temporary gone before the walk starts.
  const std::function<const std::string*(KaUInt16)> lookup = [this](KaUInt16 n) { return find(n); };
  ShxPen pen(lookup, strokes);
  pen.run(*pShape, 0);
  pen.flush();
  return true;
}
