#ifndef KA_DWG_R21_COMPRESSION_H
#define KA_DWG_R21_COMPRESSION_H

#include "KaRootExport.h"

#include <cstddef>
#include <string>
#include <vector>

// The compression of the pages of DWG files of 2007: literal runs, whose bytes are stored in an
// order of their own (blocks of 32 bytes, then the rest, each in chunks of 8, 4 and 1 taken from
// the run's end), and back references in four opcode forms, each giving in its last byte the length
// of the literal run after it. Decoding never writes past the size the page declares and never
// refers before the start: a stream that would fails with KaError(eDwgNeedsRecovery) saying what
// was wrong, for the caller to name its page.
class KaDwgR21Compression
{
public:
  static std::vector<KaUInt8> decompress(const KaUInt8* p, std::size_t n, std::size_t expected);
  // Literal runs and back references of the second form (3 to 18 bytes, up to 8192 back). Data of
  // fewer than 8 bytes has no compressed form (a first literal run holds 8 or more): it fails with
  // eInvalidInput, and such a page is stored as it is.
  static std::string compress(const KaUInt8* p, std::size_t n);
  // Where byte i of a literal run of n bytes (1 to 32) is stored within the run.
  static std::size_t literalSource(std::size_t n, std::size_t i);
};

#endif
