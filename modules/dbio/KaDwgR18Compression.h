#ifndef KA_DWG_R18_COMPRESSION_H
#define KA_DWG_R18_COMPRESSION_H

#include "KaRootExport.h"

#include <cstddef>
#include <string>
#include <vector>

// The compression of the pages of DWG files of 2004 on: literal runs and back references (length
// and distance in one to four opcode forms), ended by opcode 0x11. Decoding never writes past the
// size the page declares: a stream that asks for more, refers before its start or ends early fails
// with KaError(eDwgNeedsRecovery) saying what was wrong, for the caller to name its page.
class KaDwgR18Compression
{
public:
  static std::vector<KaUInt8> decompress(const KaUInt8* p, std::size_t n, std::size_t expected);
  // The same into room (grown to expected when smaller, kept for the next page); gives the bytes decoded.
  static std::size_t decompress(const KaUInt8* p, std::size_t n, std::size_t expected, std::vector<KaUInt8>& room);
  // The same into roomSize bytes at pOut, roomSize at least expected; what lies past the bytes decoded is not kept.
  static std::size_t decompress(const KaUInt8* p, std::size_t n, std::size_t expected, KaUInt8* pOut, std::size_t roomSize);
  // Data of 1 to 3 bytes has no compressed form (a first literal run holds 4 or more): it fails
  // with eInvalidInput, and such a page is stored uncompressed.
  static std::string compress(const KaUInt8* p, std::size_t n);
  // The same added to the end of out (a file being put together), not through a string of its own.
  static void compress(const KaUInt8* p, std::size_t n, std::string& out);
};

#endif
