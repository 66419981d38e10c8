#include "ZevOutputCheck.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// The lines of a file read a block at a time and looked at in place: the check runs over every DXF output,
// so it must cost little beside the write (a line per allocation made it cost more than the conversion).
class LineScanner
{
public:
  // A block of at most 1 MB, no more than the file needs: a small drawing's check should not clear and touch
  // a megabyte (a longer line still grows the block as it must).
  explicit LineScanner(QFile& file)
      : m_file(file), m_buffer(std::size_t(std::clamp<qint64>(file.size() + 1, 4096, qint64(1) << 20)))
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
      const qint64 read = m_file.read(m_buffer.data() + m_end, qint64(m_buffer.size() - m_end));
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

  QFile& m_file;
  std::vector<char> m_buffer;
  std::size_t m_begin = 0;
  std::size_t m_end = 0;
  // Just past the last line end in the buffer: the lines before it are whole.
  std::size_t m_complete = 0;
  bool m_eof = false;
};

QString latin1(std::string_view text)
{
  return QString::fromLatin1(text.data(), qsizetype(text.size()));
}
} // namespace

QString ZevOutputCheck::sequenceFault(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QStringLiteral("the file cannot be read back: %1").arg(file.errorString());
  LineScanner lines(file);
  // The sequence open, if any: what it holds, its owner and the owner's line.
  std::string held;
  std::string owner;
  qint64 ownerLine = 0;
  // The entity being read: its type, its line, and whether its group 66 says attributes follow.
  std::string current;
  qint64 currentLine = 0;
  bool follows = false;
  qint64 line = 0;
  while (!lines.atEnd())
  {
    const std::string_view code = lines.line();
    const bool entityStart = code == "0";
    const bool attributesFlag = code == "66";
    const std::string_view value = lines.line();
    line += 2; // the line of the value; its code's is the one before
    if (attributesFlag && current == "INSERT")
      follows = QByteArray(value.data(), qsizetype(value.size())).toInt() == 1;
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
      return QStringLiteral("the %1 at line %2 is not ended by a SEQEND (%3 at line %4)")
          .arg(latin1(owner))
          .arg(ownerLine)
          .arg(latin1(value.substr(0, 40)))
          .arg(line - 1);
    else if (held.empty() && value == "SEQEND")
      return QStringLiteral("the SEQEND at line %1 ends no sequence").arg(line - 1);
    current = value;
    currentLine = line - 1;
    follows = false;
  }
  if (!held.empty())
    return QStringLiteral("the %1 at line %2 is not ended by a SEQEND (the file ends)")
        .arg(latin1(owner))
        .arg(ownerLine);
  return QString();
}
