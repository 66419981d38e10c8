#ifndef KA_BASE_FILE_BUF_H
#define KA_BASE_FILE_BUF_H

#include "KaStreamBuf.h"
#include "KaString.h"

#include <cstdio>
#include <string>

// A byte stream over a C library file. Closed: no file, length and position -1, access mode 0.
class KaBaseFileBuf : public KaStreamBuf
{
public:
  KaBaseFileBuf();
  ~KaBaseFileBuf() override;
  KaBaseFileBuf(const KaBaseFileBuf&) = delete;
  KaBaseFileBuf& operator=(const KaBaseFileBuf&) = delete;

  // Closes first. Fails with 51 for an empty path, 4 for an unknown creation mode and "Can't open
  // file" (the path) for anything the file system refuses. Create-new never opens an existing file
  // and open-always never truncates one.
  virtual void open(const KaString& path, KaUInt32 shareMode, KaUInt32 accessMode, KaUInt32 creationDisposition);
  // Throws "File write error" when buffered data of a stream opened for writing cannot be flushed.
  virtual void close();

  const KaString& fileName() const { return m_fileName; }
  KaUInt32 getShareMode() const { return m_shareMode; }
  KaUInt32 getAccessMode() const { return m_accessMode; }

  bool isEof() override;
  KaUInt64 tell() override;
  KaUInt64 length() override;
  void truncate() override;
  void rewind() override;
  KaUInt64 seek(KaInt64 offset, KaDb::FilerSeekType seekType) override;
  KaUInt8 getByte() override;
  void getBytes(void* pBuffer, KaUInt32 nBytes) override;
  void putByte(KaUInt8 value) override;
  void putBytes(const void* pBuffer, KaUInt32 nBytes) override;

protected:
  std::FILE* m_pFile = nullptr;
  KaString m_fileName;
  KaInt64 m_length = -1;
  KaInt64 m_position = -1;
  KaUInt32 m_accessMode = 0;
  KaUInt32 m_shareMode = 0x40;
  bool m_lastRead = false;

private:
  void flushBeforeWrite();
  std::string m_deleteOnDestroy; // narrow path of a stream opened with the delete-on-close bit
};

#endif
