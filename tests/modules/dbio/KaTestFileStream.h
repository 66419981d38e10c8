/*
 * Serves a disk file through the KaStreamBuf interface with C stdio calls. The constructor opens
 * the file and, for reading, measures it; after that isEof, tell and length answer from two
 * members without touching the file. Seeks, reads and writes move the stdio position and m_pos
 * together, and failures to open, read or write are thrown as KaError.
 */
#ifndef KA_TEST_FILE_STREAM_H
#define KA_TEST_FILE_STREAM_H

#include "KaError.h"
#include "KaRxObjectImpl.h"
#include "KaStreamBuf.h"

#include <cstdio>
#include <string>

// A file as a stream, for the tests: what the program's file streams give the core.
class KaTestFileStreamBase : public KaStreamBuf
{
public:
  KaTestFileStreamBase(const std::string& path, bool write)
  {
    m_pFile = std::fopen(path.c_str(), write ? "w+b" : "rb");
    if (!m_pFile)
      throw KaError(eCantOpenFile, KaString(path.c_str()));
    // Opening with "w+b" empties the file, so m_length rightly stays 0 there.
    if (!write)
    {
      std::fseek(m_pFile, 0, SEEK_END);
      m_length = static_cast<KaUInt64>(std::ftell(m_pFile));
      std::fseek(m_pFile, 0, SEEK_SET);
    }
  }
  ~KaTestFileStreamBase() override
  {
    if (m_pFile)
      std::fclose(m_pFile);
  }
  bool isEof() override { return m_pos >= m_length; }
  KaUInt64 tell() override { return m_pos; }
  KaUInt64 length() override { return m_length; }
  void truncate() override { m_length = m_pos; }
  void rewind() override { seek(0, KaDb::kSeekFromStart); }
  KaUInt64 seek(KaInt64 offset, KaDb::FilerSeekType type) override
  {
    const KaInt64 base = type == KaDb::kSeekFromStart ? 0 : type == KaDb::kSeekFromCurrent ? KaInt64(m_pos) : KaInt64(m_length);
    const KaInt64 target = base + offset;
    // A target outside 0 to m_length changes nothing: at position 4 of 10, an offset of 7 from
    // current gives 11, and 4 is returned.
    if (target < 0 || KaUInt64(target) > m_length)
      return m_pos;
    m_pos = KaUInt64(target);
    std::fseek(m_pFile, long(m_pos), SEEK_SET);
    return m_pos;
  }
  KaUInt8 getByte() override
  {
    KaUInt8 b;
    getBytes(&b, 1);
    return b;
  }
  void getBytes(void* p, KaUInt32 n) override
  {
    if (m_pos + n > m_length || std::fread(p, 1, n, m_pFile) != n)
      throw KaError(eEndOfFile);
    m_pos += n;
  }
  void putByte(KaUInt8 b) override { putBytes(&b, 1); }
  void putBytes(const void* p, KaUInt32 n) override
  {
    if (std::fwrite(p, 1, n, m_pFile) != n)
      throw KaError(eFileWriteError);
    m_pos += n;
    // Overwriting keeps the length; 6 bytes written at position 8 of 10 raise it to 14.
    if (m_pos > m_length)
      m_length = m_pos;
  }
  void flush() { std::fflush(m_pFile); }

private:
  std::FILE* m_pFile = nullptr;
  KaUInt64 m_pos = 0;
  KaUInt64 m_length = 0;
};

using KaTestFileStream = KaRxObjectImpl<KaTestFileStreamBase, KaStreamBuf>;

#endif
