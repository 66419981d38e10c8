#ifndef KA_DXF_GROUP_READER_H
#define KA_DXF_GROUP_READER_H

#include "KaDxfGroupKind.h"
#include "KaError.h"
#include "KaStreamBuf.h"

#include <string>
#include <string_view>
#include <vector>

// Reads the groups of a DXF file from a stream, ASCII or binary (told apart by the binary sentinel),
// through one buffer of bounded size: no group costs an allocation. Comments (999) are passed over.
// The value views stay valid until the next call of next(). Every malformed spot fails with
// eInvalidDrawing (eEndOfFile when the data stops inside a group) and a message that names the
// line (ASCII) or byte offset (binary).
class KaDxfGroupReader
{
public:
  static constexpr std::size_t kBufferSize = 1u << 18;
  static constexpr char kBinarySentinel[] = "AutoCAD Binary DXF\r\n\x1a";
  static constexpr std::size_t kBinarySentinelSize = 22; // with its trailing zero byte

  // Starts at the stream's current position.
  explicit KaDxfGroupReader(KaStreamBuf* pStream);

  bool isBinary() const { return m_binary; }
  // The next group; false when the data ends cleanly before a group.
  bool next();
  // The following next() gives the current group again.
  void pushBack() { m_pushedBack = true; }

  int code() const { return m_code; }
  KaDxfGroupKind::Kind kind() const { return m_kind; }
  // The value of a text group as the file spells it (file code page).
  std::string_view text() const { return m_text; }
  double real() const { return m_real; }
  KaInt64 integer() const { return m_integer; }
  std::string_view bytes() const { return m_bytes; }

  // "line N" or "byte offset N" of the current group, for messages.
  KaString where() const;
  [[noreturn]] void fail(const char* what) const;
  KaUInt64 bytesRead() const { return m_consumedBefore + m_pos; }

  // Without the blanks and tabs around it (and a carriage return at the end).
  static std::string_view trim(std::string_view s);
  // The value of a hexadecimal digit, or -1.
  static int hexDigit(char c);

private:
  bool fill(std::size_t need);
  bool readLine(std::string_view& line);
  bool nextAscii();
  bool nextBinary();
  void parseAsciiValue(std::string_view line);
  const char* take(std::size_t n);

  KaStreamBuf* m_pStream;
  KaUInt64 m_streamLeft;
  std::vector<char> m_buf;
  std::size_t m_pos = 0;
  std::size_t m_end = 0;
  KaUInt64 m_consumedBefore = 0; // file offset of m_buf[0]
  KaUInt64 m_line = 0;           // lines read so far (ASCII)
  KaUInt64 m_groupStart = 0;     // line or offset where the current group began
  bool m_binary = false;
  bool m_longCodes = true;
  bool m_pushedBack = false;
  bool m_started = false;

  int m_code = 0;
  KaDxfGroupKind::Kind m_kind = KaDxfGroupKind::kString;
  std::string_view m_text;
  double m_real = 0.0;
  KaInt64 m_integer = 0;
  std::string_view m_bytes;
  std::string m_scratch; // decoded bytes of a hexadecimal ASCII chunk
};

#endif
