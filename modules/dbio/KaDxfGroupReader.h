#ifndef KA_DXF_GROUP_READER_H
#define KA_DXF_GROUP_READER_H

#include "KaDxfGroupKind.h"
#include "KaDxfGroupList.h"
#include "KaError.h"
#include "KaStreamBuf.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class KaDxfStreamWorker;

// Reads the groups of a DXF file from a stream, ASCII or binary (told apart by the binary sentinel),
// through one buffer that grows only for a line or string longer than it: no group costs an
// allocation. ASCII lines end in LF, CR LF or CR alone (as the file's first line end shows).
// Comments (999) are passed over. The value views stay valid until the next call of next(). Every
// malformed spot fails with eInvalidDrawing (eEndOfFile when the data stops inside a group) and a
// message that names the line (ASCII) or byte offset (binary). A number its code cannot hold is read
// and changed into one it can; change() tells how, for the caller to report. A reader told to read ahead
// has the stream's next buffer read on a thread of its own while this one is parsed.
class KaDxfGroupReader
{
public:
  static constexpr std::size_t kBufferSize = 1u << 18; // the size the buffer starts with
  static constexpr char kBinarySentinel[] = "AutoCAD Binary DXF\r\n\x1a";
  static constexpr std::size_t kBinarySentinelSize = 22; // with its trailing zero byte

  // Starts at the stream's current position.
  explicit KaDxfGroupReader(KaStreamBuf* pStream);
  ~KaDxfGroupReader();
  KaDxfGroupReader(const KaDxfGroupReader&) = delete;
  KaDxfGroupReader& operator=(const KaDxfGroupReader&) = delete;

  bool isBinary() const { return m_binary; }
  // Whether the stream's next buffer is read while this one is parsed (files of more than one buffer); for
  // a reader that has the stream to itself until it says no again, which waits for a read in hand.
  void setReadAhead(bool on);
  // The next group; false when the data ends cleanly before a group. Inline: called for every group.
  bool next()
  {
    if (m_pushedBack)
    {
      m_pushedBack = false;
      return true;
    }
    for (;;)
    {
      if (!(m_binary ? nextBinary() : nextAscii()))
        return false;
      if (m_code != 999)
        return true;
    }
  }
  // The next group as next() gives it, after adding to the builder the groups before it that need nothing
  // done: numbers read as spelled, plain text (see KaDxfCodePage::isPlain) under a code that holds no
  // reference (5 and 105 do count), and references of one to sixteen hexadecimal digits, the first no zero.
  // A group of code 0 is never added. Groups of the common forms within the buffer are taken in one loop of
  // its own (most of a file's groups).
  bool nextAddingPlain(KaDxfGroupList::Builder& builder);
  // The following next() gives the current group again.
  void pushBack() { m_pushedBack = true; }

  int code() const { return m_code; }
  KaDxfGroupKind::Kind kind() const { return m_kind; }
  // The value of a text group as the file spells it (file code page).
  std::string_view text() const { return m_text; }
  double real() const { return m_real; }
  KaInt64 integer() const { return m_integer; }
  std::string_view bytes() const { return m_bytes; }

  // How the current group's value differs from what the file spells.
  enum Change : std::uint8_t
  {
    kAsSpelled = 0,
    kOutOfRange, // an integer beyond its code's range (set to the nearest end), a real beyond a double's (0)
    kNotFinite,  // nan or inf (0)
    kNotWhole,   // a real with a fraction under an integer code (its whole part)
    kEmpty,      // a number left empty (0)
  };
  Change change() const { return m_change; }

  // A change made while reading one group: "group 62 value 70000 out of range", what the value
  // became ("32767") and where ("line 12"). The index is the group's place in its object, set by the
  // caller.
  struct Note
  {
    int code = 0;
    std::size_t index = 0;
    KaString what;
    KaString readAs;
    KaString where;
    // "<what>, read as <readAs> (<where>)"
    KaString text() const;
  };
  // The note of the current group's change.
  Note note() const;
  // A note about the current group in the caller's words ("has bytes that are no UTF-8 text").
  Note noteAbout(const KaString& what, const KaString& readAs) const;

  // "line N" or "byte offset N" of the current group, for messages.
  KaString where() const { return whereOf(m_groupStart); }
  // The line or offset where the current group began, and its text as where() gives it.
  KaUInt64 groupStart() const { return m_groupStart; }
  KaString whereOf(KaUInt64 at) const;
  // "line N" of the current group's value (ASCII), "byte offset N" of the group (binary).
  KaString valueWhere() const;
  [[noreturn]] void fail(const char* what) const;
  KaUInt64 bytesRead() const { return m_consumedBefore + m_pos; }

  // Without the blanks and tabs around it (and a carriage return at the end).
  static std::string_view trim(std::string_view s);
  // The value of a hexadecimal digit, or -1.
  static int hexDigit(char c);
  // A reference as most files spell it, one to sixteen hexadecimal digits, the first no zero, and its value;
  // false for any other text. Inline: asked for most references the reader and the filer see.
  static bool plainReference(std::string_view text, KaUInt64& value)
  {
    if (text.empty() || text.size() > 16 || text.front() == '0')
      return false;
    KaUInt64 v = 0;
    for (const char c : text)
    {
      const int d = kHexValues[static_cast<unsigned char>(c)];
      if (d < 0)
        return false;
      v = v << 4 | static_cast<unsigned>(d);
    }
    value = v;
    return true;
  }

private:
  // The value of each hexadecimal digit, -1 for other bytes.
  static constexpr std::array<std::int8_t, 256> kHexValues = [] {
    std::array<std::int8_t, 256> t{};
    for (int c = 0; c < 256; ++c)
      t[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c >= '0' && c <= '9'   ? c - '0'
                                                               : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                                      : -1);
    return t;
  }();

  bool fill(std::size_t need);
  // The buffer made at least size bytes, its first m_end kept.
  void growBuffer(std::size_t size);
  // The stream's next buffer read ahead, and joined to this one when it runs out; true when that gave the need.
  void startAhead();
  bool joinAhead(std::size_t need);
  bool readLine(std::string_view& line);
  const char* findLineEnd(std::size_t from);
  void setInteger(KaInt64 v);
  bool nextAscii();
  [[gnu::noinline]] bool nextAsciiAnyForm();
  bool takeCommonRun(KaDxfGroupList::Builder& builder);
  bool nextAddingPlainBinary(KaDxfGroupList::Builder& builder);
  bool nextBinary();
  void parseAsciiValue(std::string_view line);
  // A value line of the current group's kind: text (half the groups) kept as spelled here, without a call.
  void takeAsciiValue(std::string_view line)
  {
    if (m_kind == KaDxfGroupKind::kString)
    {
      m_change = kAsSpelled;
      m_text = line;
    }
    else
      parseAsciiValue(line);
  }
  const char* take(std::size_t n);
  // The group whose value line ends at offset valueEnd (its code line at lineNo) made the current one.
  void becomeCurrent(std::size_t valueEnd, KaUInt64 lineNo, int code, KaDxfGroupKind::Kind kind)
  {
    m_pos = valueEnd + 1;
    m_groupStart = lineNo + 1;
    m_line = lineNo + 2;
    m_code = code;
    m_kind = kind;
  }

  KaStreamBuf* m_pStream;
  KaUInt64 m_streamLeft;
  // Buffers left uninitialised: only bytes filled are read.
  std::unique_ptr<char[]> m_buf;
  std::size_t m_bufSize = 0;
  std::size_t m_pos = 0;
  std::size_t m_end = 0;
  KaUInt64 m_consumedBefore = 0; // file offset of m_buf[0]
  KaUInt64 m_line = 0;           // lines read so far (ASCII)
  KaUInt64 m_groupStart = 0;     // line or offset where the current group began
  bool m_binary = false;
  bool m_longCodes = true;
  bool m_pushedBack = false;
  bool m_started = false;
  char m_lineEnd = 0; // '\n' (LF or CR LF) or '\r' (CR alone); 0 until the first line end is seen

  int m_code = 0;
  KaDxfGroupKind::Kind m_kind = KaDxfGroupKind::kString;
  std::string_view m_text;
  double m_real = 0.0;
  KaInt64 m_integer = 0;
  std::string_view m_bytes;
  std::string m_scratch; // decoded bytes of a hexadecimal ASCII chunk
  Change m_change = kAsSpelled;
  std::string m_spelled; // a changed binary number as the file holds it

  static constexpr std::size_t kAheadRoom = 4096; // before the bytes read ahead, for the buffer's last line
  std::unique_ptr<char[]> m_next;                  // the bytes read ahead, after kAheadRoom
  std::size_t m_nextSize = 0;
  std::size_t m_aheadSize = 0;                     // being read (counted in m_streamLeft)
  bool m_readAhead = false;
  std::unique_ptr<KaDxfStreamWorker> m_pAhead;     // after m_next: ends before it
};

#endif
