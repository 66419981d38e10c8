#ifndef KA_RD_FILE_BUF_H
#define KA_RD_FILE_BUF_H

#include "KaBaseFileBuf.h"

// The stream of an input file: reads through a cache of eight 8 KiB pages, so that jumps between
// the sections of a drawing and back are served without touching the file. Writing fails with 4.
class KaRdFileBuf : public KaBaseFileBuf
{
public:
  static constexpr KaInt32 m_BufSize = 8192;
  static constexpr KaInt64 m_PosMask = -8192;
  static constexpr int kPages = 8;

  KaRdFileBuf() = default;
  ~KaRdFileBuf() override;

  // Fails with "Can't open file" when the access mode asks for writing.
  void open(const KaString& path, KaUInt32 shareMode, KaUInt32 accessMode, KaUInt32 creationDisposition) override;
  void close() override;

  bool isEof() override;
  KaUInt64 tell() override;
  void truncate() override;
  KaUInt64 seek(KaInt64 offset, KaDb::FilerSeekType seekType) override;
  KaUInt8 getByte() override;
  void getBytes(void* pBuffer, KaUInt32 nBytes) override;
  void putByte(KaUInt8 value) override;
  void putBytes(const void* pBuffer, KaUInt32 nBytes) override;

  // Pages read from the file since opening: what the cache did not serve.
  KaUInt32 pageReads() const { return m_pageReads; }

private:
  struct Page
  {
    KaUInt8* pBuffer = nullptr;
    KaInt64 offset = -1;
    KaUInt32 count = 0;
    KaInt32 stamp = -1;
  };

  void freePages();
  // Makes the page at m_pageOffset current; false when the file has no byte there.
  bool fill();
  void stampCurrent();
  // Reads the whole pages of a request of one page or more from the file into the caller's buffer, from the
  // page after the current one (used up) on; false, having read nothing for the caller, when it cannot.
  bool readPagesInto(KaUInt8*& pOut, KaUInt32& remaining);

  KaInt64 m_filePosition = 0;
  KaInt64 m_pageOffset = 0;
  KaInt32 m_bytesLeft = 0;
  KaInt32 m_pageBytes = 0;
  const KaUInt8* m_pRead = nullptr;
  const KaUInt8* m_pPageStart = nullptr;
  int m_currentPage = -1;
  Page m_pages[kPages];
  KaUInt32 m_useCounter = 0;
  KaUInt32 m_pageReads = 0;
};

#endif
