#include "ZevOutputCheck.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

  bool atEnd()
  {
    fill();
    return m_begin == m_end;
  }

  // The next line without the white space around it; empty at the end of the file. Valid until the next call.
  std::string_view line()
  {
    fill();
    const char* begin = m_buffer.data() + m_begin;
    const char* end = m_buffer.data() + m_end;
    const char* eol = static_cast<const char*>(std::memchr(begin, '\n', end - begin));
    const char* stop = eol ? eol : end;
    m_begin = (eol ? eol + 1 : end) - m_buffer.data();
    while (begin < stop && isSpace(*begin))
      ++begin;
    while (stop > begin && isSpace(stop[-1]))
      --stop;
    return std::string_view(begin, stop - begin);
  }

private:
  static bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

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
  long long line = 0;
  while (!lines.atEnd())
  {
    const std::string_view code = lines.line();
    const bool entityStart = code == "0";
    const bool attributesFlag = code == "66";
    const std::string_view value = lines.line();
    line += 2; // the line of the value; its code's is the one before
    if (attributesFlag && current == "INSERT")
      follows = isOne(value);
    if (!entityStart)
      continue;
    if (held.empty() && (current == "POLYLINE" || (current == "INSERT" && follows)))
    {
      held = current == "POLYLINE" ? "VERTEX" : "ATTRIB";
      owner = current;
      ownerLine = currentLine;
    }
    if (!held.empty() && value == "SEQEND")
      held.clear();
    else if (!held.empty() && value != held)
      return "the " + latin1(owner) + " at line " + std::to_string(ownerLine) + " is not ended by a SEQEND (" +
             latin1(value.substr(0, 40)) + " at line " + std::to_string(line - 1) + ")";
    else if (held.empty() && value == "SEQEND")
      return "the SEQEND at line " + std::to_string(line - 1) + " ends no sequence";
    current = value;
    currentLine = line - 1;
    follows = false;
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

