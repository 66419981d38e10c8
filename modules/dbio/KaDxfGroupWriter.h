#ifndef KA_DXF_GROUP_WRITER_H
#define KA_DXF_GROUP_WRITER_H

#include "KaDxfGroupKind.h"
#include "KaDxfGroupList.h"
#include "KaStreamBuf.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

class KaDxfCodePage;
class KaDxfStreamWorker;
class KaString;

// Writes DXF groups to a stream, ASCII or binary, through a buffer (a full one written on a thread of its
// own while the next fills). Text values arrive already in the file's encoding. Reals are printed in the
// shortest form that reads back the same value, or with the given number of significant digits when a
// precision from 1 to 16 is set.
class KaDxfGroupWriter
{
public:
  KaDxfGroupWriter(KaStreamBuf* pStream, bool binary, bool longCodes);
  // Groups kept in a list instead of a file (the builder stays the caller's): an object's groups
  // looked at before they are written, as for a proxy.
  explicit KaDxfGroupWriter(KaDxfGroupList::Builder* pCapture);
  ~KaDxfGroupWriter();
  KaDxfGroupWriter(const KaDxfGroupWriter&) = delete;
  KaDxfGroupWriter& operator=(const KaDxfGroupWriter&) = delete;

  // A full buffer goes out on a thread of its own while the next fills; its failure then comes from the next
  // full buffer or from flush(), so only a writer that ends with flush() turns it on.
  void setWriteBehind(bool on) { m_writeBehind = on; }
  bool isBinary() const { return m_binary; }
  void setPrecision(int precision) { m_precision = precision; }
  int precision() const { return m_precision; }

  void writeString(int code, std::string_view text);
  // Wide text when every character is ASCII, the same bytes in every code page; false, and nothing
  // written, when one is not or the text is longer than 64.
  bool writeAscii(int code, const wchar_t* p, std::size_t n);
  // Wide text in the code page's encoding: as writeAscii where it can (names and markers), else through
  // the code page. The filer's one call for each of its texts: a call less than writeAscii and the rest.
  void writeText(int code, const KaString& text, KaDxfCodePage& codePage);
  void writeReal(int code, double value, int precision = -1);
  // The coordinates of a point or vector (count from 1 to 3): codes code, code + 10, code + 20. One call
  // and one look at the buffer for them all.
  void writeReals(int code, const double* values, int count, int precision = -1);
  // Integers, bools and every other kind of the code from one integer value.
  void writeInteger(int code, KaInt64 value);
  void writeBinary(int code, std::string_view bytes);
  void writeHandle(int code, KaUInt64 handle);
  // Writes out what is buffered, and waits for a full buffer still being written (its failure thrown here):
  // done at the end.
  void flush();
  KaUInt64 bytesWritten() const { return m_written + m_size; }

private:
  // Short plain text of a code of the kinds table, and room for it: written in place in the buffer.
  bool inPlace(int code, std::size_t n) const
  {
    return m_plainText && n <= 64 && code >= 0 && code < KaDxfGroupKindTable::kSize && kCapacity - m_size >= 96;
  }
  // writeAscii's work, in place or through a copy, inlined into its callers.
  bool putAscii(int code, const wchar_t* p, std::size_t n, bool direct);
  // Text not all ASCII or too long for writeAscii, apart from the frequent kind.
  void writeEncoded(int code, const KaString& text, KaDxfCodePage& codePage);
  // writeText's text that is not written in place.
  void writeTextApart(int code, const KaString& text, KaDxfCodePage& codePage);
  // writeHandle's forms other than ASCII text into the buffer (n: the handle's hexadecimal digits).
  void writeHandleApart(int code, KaUInt64 handle, std::size_t n);
  void code(int code);
  void otherCode(int code); // binary, or beyond the kinds table
  void put(const char* p, std::size_t n)
  {
    if (n > kCapacity - m_size)
    {
      putLong(p, n);
      return;
    }
    std::memcpy(m_buf.get() + m_size, p, n);
    m_size += n;
    if (m_size >= kFlushAt)
      spill();
  }
  void putChar(char c)
  {
    if (m_size == kCapacity)
      spill();
    m_buf[m_size++] = c;
  }
  void putLong(const char* p, std::size_t n);
  // The full buffer handed to the writing thread, after the one before it is written.
  void spill();
  // The buffer's groups end at next (just past a line end); a full buffer goes out.
  void endAt(char* next)
  {
    m_size = static_cast<std::size_t>(next - m_buf.get());
    if (m_size >= kFlushAt)
      spill();
  }
  // The line whose value ends at end closes.
  void closeLine(char* end)
  {
    *end = '\n';
    endAt(end + 1);
  }
  // n bytes (n <= N) of a source that has N readable: one copy of fixed size when the buffer has room.
  template <std::size_t N>
  void putShort(const char* p, std::size_t n)
  {
    if (N > kCapacity - m_size)
    {
      put(p, n);
      return;
    }
    std::memcpy(m_buf.get() + m_size, p, N);
    m_size += n;
    if (m_size >= kFlushAt)
      spill();
  }

  static constexpr std::size_t kFlushAt = 1u << 18;
  static constexpr std::size_t kCapacity = kFlushAt + 4096;
  KaStreamBuf* m_pStream;
  KaDxfGroupList::Builder* m_pCapture = nullptr;
  bool m_binary;
  bool m_longCodes;
  bool m_plainText = false; // ASCII groups into the buffer (neither binary nor captured)
  int m_precision = -1;
  KaUInt64 m_written = 0;
  // Filled by hand: a vector's insert cost a tenth of the write.
  std::unique_ptr<char[]> m_buf;
  std::size_t m_size = 0;
  bool m_writeBehind = false;
  std::unique_ptr<char[]> m_spare;                // the full buffer being written
  std::unique_ptr<KaDxfStreamWorker> m_pBehind; // after the buffers: ends before them
  std::string m_utf8;     // writeEncoded's UTF-8 form of the text
  std::string m_fileText; // and its file form
};

#endif
