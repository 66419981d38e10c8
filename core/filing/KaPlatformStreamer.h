#ifndef KA_PLATFORM_STREAMER_H
#define KA_PLATFORM_STREAMER_H

#include "KaString.h"

class KaStreamBuf;

// Plain little-endian fields on a byte stream, and 16-bit text in byte arrays. Doubles read back
// as 0.0 when their exponent is all zeros or all ones (zero, denormals, infinities, not-a-number).
// Stream errors (reading past the end) pass through unchanged.
class KaPlatformStreamer
{
public:
  static KaInt16 rdInt16(KaStreamBuf* pStream);
  static KaUInt16 rdUInt16(KaStreamBuf* pStream);
  static KaInt32 rdInt32(KaStreamBuf* pStream);
  static KaUInt32 rdUInt32(KaStreamBuf* pStream);
  static KaInt64 rdInt64(KaStreamBuf* pStream);
  static double rdDouble(KaStreamBuf* pStream);
  static void rd2Doubles(KaStreamBuf* pStream, double* pValues);
  static void rd3Doubles(KaStreamBuf* pStream, double* pValues);

  static void wrInt16(KaStreamBuf* pStream, KaInt16 value);
  static void wrInt32(KaStreamBuf* pStream, KaInt32 value);
  static void wrInt64(KaStreamBuf* pStream, KaInt64 value);
  static void wrDouble(KaStreamBuf* pStream, double value);
  static void wr2Doubles(KaStreamBuf* pStream, const double* pValues);
  static void wr3Doubles(KaStreamBuf* pStream, const double* pValues);

  // Reads count 16-bit units at the cursor, one character each, and moves the cursor past them; a
  // count of -1 reads up to and past a zero unit, which is not part of the text. Nothing is read at
  // or beyond end: a count or a missing terminator that runs past it fails with 46.
  static KaString getUnicodeStrFromBuffer(const KaUInt8*& pCursor, const KaUInt8* pEnd, int count);
  // Writes each character as its low 16 bits, without a terminator, and moves the cursor; gives the
  // number of units. Text that does not fit before end fails with 11 and writes nothing.
  static int putUnicodeStrToBuffer(KaUInt8*& pCursor, const KaUInt8* pEnd, const KaString& text);
};

#endif
