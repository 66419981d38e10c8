#include "ZevOutputCheck.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// The lines of a file read a block at a time and looked at in place: the check runs over every DXF output,
// so it must cost little beside the write (a line per allocation made it cost more than the conversion).
class LineScanner
{
public:
  // A block of at most 1 MB, no more than the file needs: a small drawing's check should not clear and touch
  // a megabyte (a longer line still grows the block as it must).
  LineScanner(int fd, long long size)
      : m_fd(fd), m_buffer(std::size_t(std::clamp<long long>(size + 1, 4096, 1LL << 20)))
  {
  }

  // Hands the lines of group codes (odd lines) that may be "0" or "66" to code(line), which answers whether the
  // value on the next line is wanted, and each value wanted to value(line, its line number), which answers
  // whether to go on; the white space around a line is kept, the last line may lack its line end. Gives the
  // count of lines read. The lines of a block are found from bit masks, 64 bytes at a time: their ends, the
  // ends of code lines among them (from the masks' running parity), and the ends of lines that may be "0" or
  // "66"; the other lines cost nothing (a step for every line was most of the check's cost: lines are short).
  template <typename Code, typename Value>
  __attribute__((always_inline)) long long eachCode(Code&& code, Value&& value)
  {
    long long lines = 0;
    bool wanted = false; // the next line is a value wanted
    for (;;)
    {
      fill();
      const char* const data = m_buffer.data();
      const std::size_t whole = m_eof ? m_end : m_complete;
      std::size_t start = m_begin; // of the line the next line end ends
      for (std::size_t scanned = start; scanned < whole;)
      {
        const std::size_t n = std::min<std::size_t>(64, whole - scanned);
        std::uint64_t maybe = 0;
        const std::uint64_t ends = marks(data, scanned, n, maybe);
        scanned += n;
        if (ends == 0)
          continue;
        const std::size_t base = scanned - n;
        // Bit i: whether the line ends up to i in this block are odd in number.
        std::uint64_t odd = ends;
        odd ^= odd << 1;
        odd ^= odd << 2;
        odd ^= odd << 4;
        odd ^= odd << 8;
        odd ^= odd << 16;
        odd ^= odd << 32;
        const std::uint64_t flip = (lines & 1) ? ~std::uint64_t(0) : 0;
        // Code lines that may matter; a value wanted ends at the first line end.
        std::uint64_t pick = maybe & (odd ^ flip);
        if (wanted)
          pick |= ends & (~ends + 1);
        while (pick != 0)
        {
          const unsigned i = static_cast<unsigned>(__builtin_ctzll(pick));
          pick &= pick - 1;
          const std::uint64_t below = ends & ((std::uint64_t(1) << i) - 1);
          const std::size_t from = below ? base + 64 - static_cast<std::size_t>(__builtin_clzll(below)) : start;
          const std::string_view text(data + from, base + i - from);
          if (((odd ^ flip) >> i) & 1)
          {
            wanted = code(text);
            // Its value ends at the next line end, here or in a later block.
            if (const std::uint64_t after = ends & ~below & ~(std::uint64_t(1) << i); wanted && after != 0)
              pick |= after & (~after + 1);
          }
          else
          {
            wanted = false;
            if (!value(text, lines + countOf(below) + 1))
              return lines + countOf(below) + 1;
          }
        }
        lines += countOf(ends);
        start = base + 64 - static_cast<std::size_t>(__builtin_clzll(ends));
      }
      m_begin = start;
      if (m_eof)
      {
        if (start < m_end)
        {
          const std::string_view text(data + start, m_end - start);
          if (++lines & 1)
            code(text);
          else if (wanted)
            value(text, lines);
        }
        m_begin = m_end;
        return lines;
      }
    }
  }

  static bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

  // A line without the white space around it.
  static std::string_view trimmed(std::string_view line)
  {
    const char* begin = line.data();
    const char* stop = begin + line.size();
    while (begin < stop && isSpace(*begin))
      ++begin;
    while (stop > begin && isSpace(stop[-1]))
      --stop;
    return std::string_view(begin, stop - begin);
  }

private:
  // Set bits, the baseline having no instruction for it.
  static unsigned countOf(std::uint64_t x)
  {
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<unsigned>((x * 0x0101010101010101ull) >> 56);
  }

  // Bit i set where byte at + i of the n (at most 64) ends a line; in maybe, where that line may be "0" or "66"
  // with white space around it: the byte before the end is white space, or a "0" after white space or a line
  // start, or a "6" after a "6". The bytes before the buffer count as a line end (a block starts a line).
  static std::uint64_t marks(const char* data, std::size_t at, std::size_t n, std::uint64_t& maybe)
  {
    std::uint64_t ends = 0;
    maybe = 0;
#if defined(__SSE2__)
    if (n == 64 && at >= 2)
    {
      const __m128i newline = _mm_set1_epi8('\n');
      const __m128i zero = _mm_set1_epi8('0');
      const __m128i six = _mm_set1_epi8('6');
      const __m128i blank = _mm_set1_epi8(' ');
      const __m128i tab = _mm_set1_epi8('\t');
      const __m128i four = _mm_set1_epi8(4);
      const auto white = [&](__m128i v) {
        const __m128i control = _mm_sub_epi8(v, tab); // '\t' to '\r' as 0 to 4
        return _mm_or_si128(_mm_cmpeq_epi8(v, blank), _mm_cmpeq_epi8(_mm_min_epu8(control, four), control));
      };
      for (int k = 0; k < 4; ++k)
      {
        const char* p = data + at + 16 * k;
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 2));
        const __m128i candidate =
            _mm_or_si128(white(last), _mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(last, zero), white(before)),
                                                   _mm_and_si128(_mm_cmpeq_epi8(last, six), _mm_cmpeq_epi8(before, six))));
        const __m128i end = _mm_cmpeq_epi8(v, newline);
        ends |= std::uint64_t(static_cast<unsigned>(_mm_movemask_epi8(end))) << (16 * k);
        maybe |= std::uint64_t(static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(end, candidate)))) << (16 * k);
      }
      return ends;
    }
#endif
    const auto byteAt = [data](std::size_t i, std::size_t back) { return i >= back ? data[i - back] : '\n'; };
    for (std::size_t i = 0; i < n; ++i)
      if (data[at + i] == '\n')
      {
        ends |= std::uint64_t(1) << i;
        const char last = byteAt(at + i, 1);
        const char before = byteAt(at + i, 2);
        if (isSpace(last) || (last == '0' && isSpace(before)) || (last == '6' && before == '6'))
          maybe |= std::uint64_t(1) << i;
      }
    return ends;
  }

  // Makes sure the buffer holds a whole line, or what is left of the file. Where the last line end read is
  // known, one search per line is all a line costs.
  void fill()
  {
    if (m_eof || m_begin < m_complete)
      return;
    std::memmove(m_buffer.data(), m_buffer.data() + m_begin, m_end - m_begin);
    m_end -= m_begin;
    m_begin = 0;
    m_complete = 0;
    while (!m_eof && m_complete == 0)
    {
      if (m_end == m_buffer.size())
        m_buffer.resize(m_buffer.size() * 2);
      const ssize_t read = ::read(m_fd, m_buffer.data() + m_end, m_buffer.size() - m_end);
      if (read < 0 && errno == EINTR)
        continue;
      if (read <= 0)
      {
        m_eof = true;
        break;
      }
      const std::size_t from = m_end;
      m_end += std::size_t(read);
      for (std::size_t i = m_end; i > from; --i)
        if (m_buffer[i - 1] == '\n')
        {
          m_complete = i;
          break;
        }
    }
  }

  int m_fd;
  std::vector<char> m_buffer;
  std::size_t m_begin = 0;
  std::size_t m_end = 0;
  // Just past the last line end in the buffer: the lines before it are whole.
  std::size_t m_complete = 0;
  bool m_eof = false;
};

// The file's bytes as the window's text would show them, read as Latin-1, in UTF-8.
std::string latin1(std::string_view text)
{
  std::string utf8;
  for (const char c : text)
  {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80)
      utf8 += c;
    else
    {
      utf8 += static_cast<char>(0xC0 | (byte >> 6));
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

// Whether a group's value is the integer 1.
bool isOne(std::string_view value)
{
  const std::string text(value);
  char* pEnd = nullptr;
  errno = 0;
  const long number = std::strtol(text.c_str(), &pEnd, 10);
  return !text.empty() && errno == 0 && pEnd == text.c_str() + text.size() && number == 1;
}

// What a group code line says: nothing to watch (most lines), "0" (an entity starts) or "66".
enum class Code
{
  kOther,
  kEntityStart,
  kAttributesFlag
};

// The code of the n bytes at p, white space around it aside. Settled by its last bytes and the
// ones before them, without trimming (trimming every line was a third of the check).
inline Code codeOf(const char* p, std::size_t n)
{
  while (n > 0 && LineScanner::isSpace(p[n - 1]))
    --n;
  std::size_t digits;
  Code code;
  if (n > 0 && p[n - 1] == '0')
  {
    digits = 1;
    code = Code::kEntityStart;
  }
  else if (n > 1 && p[n - 1] == '6' && p[n - 2] == '6')
  {
    digits = 2;
    code = Code::kAttributesFlag;
  }
  else
    return Code::kOther;
  // Most codes ending so are longer numbers (10, 20, 30, 166...): one byte before the digits settles them.
  for (std::size_t i = n - digits; i-- > 0;)
    if (!LineScanner::isSpace(p[i]))
      return Code::kOther;
  return code;
}

// The entity types the check follows, and the ones it looks for in a sequence.
enum class Kind
{
  kOther,
  kPolyline,
  kInsert
};

std::string firstFault(LineScanner& lines)
{
  // The sequence open, if any: the type it holds (empty for none), its owner and the owner's line.
  std::string_view held;
  Kind owner = Kind::kOther;
  long long ownerLine = 0;
  // The entity being read: its type, its line, and whether its group 66 says attributes follow.
  Kind current = Kind::kOther;
  long long currentLine = 0;
  bool follows = false;
  std::string fault;
  const auto ownerName = [&owner] { return std::string(owner == Kind::kPolyline ? "POLYLINE" : "INSERT"); };
  // The value of a group 0 or 66 at its line; false once a fault is found. Rare: out of line, what it is
  // given comes as arguments, so that the loop over the lines keeps its counts in registers.
  const auto takeValue = [&](std::string_view value, long long line, Code code) __attribute__((noinline)) {
    if (code == Code::kAttributesFlag)
    {
      if (current == Kind::kInsert)
        follows = isOne(value);
      return true;
    }
    if (held.empty() && (current == Kind::kPolyline || (current == Kind::kInsert && follows)))
    {
      held = current == Kind::kPolyline ? "VERTEX" : "ATTRIB";
      owner = current;
      ownerLine = currentLine;
    }
    if (!held.empty() && value == "SEQEND")
      held = std::string_view();
    else if (!held.empty() && value != held)
    {
      fault = "the " + ownerName() + " at line " + std::to_string(ownerLine) + " is not ended by a SEQEND (" +
              latin1(value.substr(0, 40)) + " at line " + std::to_string(line - 1) + ")";
      return false;
    }
    else if (held.empty() && value == "SEQEND")
    {
      fault = "the SEQEND at line " + std::to_string(line - 1) + " ends no sequence";
      return false;
    }
    current = value == "POLYLINE" ? Kind::kPolyline : value == "INSERT" ? Kind::kInsert : Kind::kOther;
    currentLine = line - 1;
    follows = false;
    return true;
  };
  // What the last code was.
  Code code = Code::kOther;
  long long line = lines.eachCode(
      [&](std::string_view text) __attribute__((always_inline)) {
        code = codeOf(text.data(), text.size());
        return code != Code::kOther;
      },
      [&](std::string_view text, long long number) { return takeValue(LineScanner::trimmed(text), number, code); });
  if (!fault.empty())
    return fault;
  // A code on the last line has an empty value.
  if (line & 1)
  {
    ++line;
    if (code != Code::kOther && !takeValue(std::string_view(), line, code))
      return fault;
  }
  if (!held.empty())
    return "the " + ownerName() + " at line " + std::to_string(ownerLine) + " is not ended by a SEQEND (the file ends)";
  return std::string();
}
} // namespace

std::string ZevOutputCheck::sequenceFault(const std::string& path)
{
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return std::string("the file cannot be read back: ") + std::strerror(errno);
  struct stat st;
  const long long size = ::fstat(fd, &st) == 0 ? static_cast<long long>(st.st_size) : 0;
  LineScanner lines(fd, size);
  const std::string fault = firstFault(lines);
  ::close(fd);
  return fault;
}

