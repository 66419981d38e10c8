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

  // Hands each line, the white space around it kept, to take(line) in order until it answers false; the last
  // line may lack its line end. The lines of a block are found from bit masks of their ends, 64 bytes at a
  // time (a search a line and the state kept between calls were most of the check's cost: lines are short).
  template <typename Take>
  __attribute__((always_inline)) void eachLine(Take&& take)
  {
    for (;;)
    {
      fill();
      const char* const data = m_buffer.data();
      const std::size_t whole = m_eof ? m_end : m_complete;
      std::size_t start = m_begin;
      for (std::size_t scanned = start; scanned < whole;)
      {
        const std::size_t n = std::min<std::size_t>(64, whole - scanned);
        for (std::uint64_t mask = lineEnds(data + scanned, n); mask != 0; mask &= mask - 1)
        {
          const std::size_t stop = scanned + static_cast<std::size_t>(__builtin_ctzll(mask));
          if (!take(std::string_view(data + start, stop - start)))
            return;
          start = stop + 1;
        }
        scanned += n;
      }
      m_begin = start;
      if (m_eof)
      {
        if (start < m_end)
          take(std::string_view(data + start, m_end - start));
        m_begin = m_end;
        return;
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
  // Bit i set where byte i of the n (at most 64) at p ends a line.
  static std::uint64_t lineEnds(const char* p, std::size_t n)
  {
    std::uint64_t mask = 0;
#if defined(__SSE2__)
    if (n == 64)
    {
      const __m128i newline = _mm_set1_epi8('\n');
      for (int i = 0; i < 4; ++i)
      {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        mask |= std::uint64_t(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, newline)))) << (16 * i);
      }
      return mask;
    }
#endif
    for (std::size_t i = 0; i < n; ++i)
      if (p[i] == '\n')
        mask |= std::uint64_t(1) << i;
    return mask;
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

std::string firstFault(LineScanner& lines)
{
  // The sequence open, if any: what it holds, its owner and the owner's line.
  std::string held;
  std::string owner;
  long long ownerLine = 0;
  // The entity being read: its type, its line, and whether its group 66 says attributes follow.
  std::string current;
  long long currentLine = 0;
  bool follows = false;
  std::string fault;
  // The value of a group 0 (entityStart) or 66 at its line; false once a fault is found. Rare: out of line,
  // what it is given comes as arguments, so that the loop over the lines keeps its counts in registers.
  const auto takeValue = [&](std::string_view value, long long line, bool entityStart, bool attributesFlag)
                             __attribute__((noinline)) {
    if (attributesFlag && current == "INSERT")
      follows = isOne(value);
    if (!entityStart)
      return true;
    if (held.empty() && (current == "POLYLINE" || (current == "INSERT" && follows)))
    {
      held = current == "POLYLINE" ? "VERTEX" : "ATTRIB";
      owner = current;
      ownerLine = currentLine;
    }
    if (!held.empty() && value == "SEQEND")
      held.clear();
    else if (!held.empty() && value != held)
    {
      fault = "the " + latin1(owner) + " at line " + std::to_string(ownerLine) + " is not ended by a SEQEND (" +
              latin1(value.substr(0, 40)) + " at line " + std::to_string(line - 1) + ")";
      return false;
    }
    else if (held.empty() && value == "SEQEND")
    {
      fault = "the SEQEND at line " + std::to_string(line - 1) + " ends no sequence";
      return false;
    }
    current = value;
    currentLine = line - 1;
    follows = false;
    return true;
  };
  long long line = 0;
  // What the last code was: "0", "66" or another.
  bool entityStart = false;
  bool attributesFlag = false;
  lines.eachLine([&](std::string_view text) __attribute__((always_inline)) {
    // Odd lines hold codes, even ones their values.
    if (++line & 1)
    {
      // "0", "66" or neither, white space around it aside: most codes are settled by their last character
      // (trimming every line was a third of the check).
      std::size_t n = text.size();
      while (n > 0 && LineScanner::isSpace(text[n - 1]))
        --n;
      entityStart = false;
      attributesFlag = false;
      if (n > 0 && text[n - 1] == '0')
        entityStart = LineScanner::trimmed(text.substr(0, n - 1)).empty();
      else if (n > 1 && text[n - 1] == '6' && text[n - 2] == '6')
        attributesFlag = LineScanner::trimmed(text.substr(0, n - 2)).empty();
      return true;
    }
    return !(entityStart || attributesFlag) || takeValue(LineScanner::trimmed(text), line, entityStart, attributesFlag);
  });
  if (!fault.empty())
    return fault;
  // A code on the last line has an empty value.
  if (line & 1)
  {
    ++line;
    if ((entityStart || attributesFlag) && !takeValue(std::string_view(), line, entityStart, attributesFlag))
      return fault;
  }
  if (!held.empty())
    return "the " + latin1(owner) + " at line " + std::to_string(ownerLine) + " is not ended by a SEQEND (the file ends)";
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

