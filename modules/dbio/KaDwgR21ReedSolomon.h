#ifndef KA_DWG_R21_REED_SOLOMON_H
#define KA_DWG_R21_REED_SOLOMON_H

#include "KaRootExport.h"

#include <cstddef>
#include <string>
#include <vector>

// The Reed-Solomon code over blocks of 255 bytes that protects the pages of DWG files of 2007:
// the file header and the system pages hold 239 data bytes and 16 check bytes a block (field
// polynomial 0x169), data pages 251 and 4 (field polynomial 0x11D). Byte k of a block is the
// coefficient of x^k; the code's roots are the first powers of 2. A page's blocks are interleaved:
// byte i of block j lies at i * blocks + j.
class KaDwgR21ReedSolomon
{
public:
  enum Kind
  {
    kSystem, // 239 + 16
    kData    // 251 + 4
  };
  static std::size_t dataBytes(Kind kind) { return kind == kSystem ? 239 : 251; }
  static std::size_t blocksFor(Kind kind, std::size_t nData) { return (nData + dataBytes(kind) - 1) / dataBytes(kind); }
  // A page's stored bytes are coded in whole units of 8, the last filled up with zeros: a page of
  // 1254 bytes takes 6 blocks of 251, not 5.
  static std::size_t pageBlocks(Kind kind, std::size_t nStored) { return blocksFor(kind, (nStored + 7) & ~std::size_t(7)); }

  // The check bytes of one block's data (dataBytes(kind) bytes).
  static void encodeBlock(Kind kind, const KaUInt8* pData, KaUInt8* pCheck);
  // Mends one block of 255 bytes in place: the number of bytes mended (at most half the check
  // bytes), or -1 when the block has more errors than the code can mend.
  static int correctBlock(Kind kind, KaUInt8* pBlock);

  // The data of a page of `blocks` interleaved blocks (255 * blocks bytes at p); each block is
  // mended first, and the count of blocks that could not be mended is added to *pBad.
  static std::vector<KaUInt8> decode(Kind kind, const KaUInt8* p, std::size_t blocks, std::size_t* pBad,
                                     std::size_t* pMended = nullptr);
  // The interleaved blocks holding the data (filled up with zeros to whole blocks); `blocks` of 0:
  // as many as the data fills, at least one.
  static std::string encode(Kind kind, const KaUInt8* p, std::size_t n, std::size_t blocks = 0);
};

#endif
