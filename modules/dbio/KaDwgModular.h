#ifndef KA_DWG_MODULAR_H
#define KA_DWG_MODULAR_H

#include "KaRootExport.h"

#include <cstddef>
#include <string>

// The variable-length numbers of DWG files. A modular char is 7 bits a byte, low group first, the
// high bit set on every byte but the last; signed, the last byte's 0x40 bit is the sign. A modular
// short is the same in 16-bit little-endian words of 15 bits each (object sizes, never negative).
// Readers take a cursor and the end of the data: they fail (false, cursor kept) rather than read past it.
class KaDwgModular
{
public:
  static void appendChar(std::string& out, KaInt64 value);
  static bool readChar(const KaUInt8*& p, const KaUInt8* pEnd, KaInt64& value);
  // The unsigned form: every 7 bits of the last byte count.
  static void appendUnsignedChar(std::string& out, KaUInt64 value);
  static bool readUnsignedChar(const KaUInt8*& p, const KaUInt8* pEnd, KaUInt64& value);
  static void appendShort(std::string& out, KaUInt32 value);
  static bool readShort(const KaUInt8*& p, const KaUInt8* pEnd, KaUInt32& value);
};

#endif
