#ifndef KA_DWG_PAGE_BYTES_H
#define KA_DWG_PAGE_BYTES_H

#include "KaRootExport.h"

#include <cstddef>
#include <string>

// Little-endian fields and the 32-byte page alignment of the paged DWG containers (2004 and later).
namespace KaDwgPageBytes
{
inline KaUInt32 rl(const KaUInt8* p)
{
  return p[0] | (KaUInt32(p[1]) << 8) | (KaUInt32(p[2]) << 16) | (KaUInt32(p[3]) << 24);
}
inline KaUInt64 rll(const KaUInt8* p)
{
  return rl(p) | (KaUInt64(rl(p + 4)) << 32);
}
inline void putRl(std::string& out, KaUInt32 v)
{
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
inline void putRll(std::string& out, KaUInt64 v)
{
  putRl(out, static_cast<KaUInt32>(v));
  putRl(out, static_cast<KaUInt32>(v >> 32));
}
inline void setRl(std::string& out, std::size_t at, KaUInt32 v)
{
  for (int i = 0; i < 4; ++i)
    out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline std::size_t padded(std::size_t n)
{
  return (n + 0x1F) & ~std::size_t(0x1F);
}
} // namespace KaDwgPageBytes

#endif
