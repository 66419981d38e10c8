#ifndef KA_STREAM_BUF_H
#define KA_STREAM_BUF_H

#include "KaDb.h"
#include "KaRxObject.h"

// A positioned byte stream: writes overwrite in place and extend the end, reads never pass the end.
// Failures are thrown: 46 reading or seeking past the end, 5 an unknown seek origin, 9 no memory.
class KA_EXPORT KaStreamBuf : public KaRxObject
{
public:
  // The position is at or beyond the end.
  virtual bool isEof() = 0;
  virtual KaUInt64 tell() = 0;
  // Number of valid bytes.
  virtual KaUInt64 length() = 0;
  // The end moves to the position; storage past it may be given back.
  virtual void truncate() = 0;
  // Position 0; the data stays.
  virtual void rewind() = 0;
  // Answers the new position; a target past the end leaves the position unchanged.
  virtual KaUInt64 seek(KaInt64 offset, KaDb::FilerSeekType seekType) = 0;
  virtual KaUInt8 getByte() = 0;
  virtual void getBytes(void* pBuffer, KaUInt32 nBytes) = 0;
  virtual void putByte(KaUInt8 value) = 0;
  virtual void putBytes(const void* pBuffer, KaUInt32 nBytes) = 0;
};

#endif
