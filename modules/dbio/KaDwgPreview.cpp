/*
 * Reads and writes the block of preview pictures in a DWG file as one run of bytes between two
 * marks. The entries hold addresses counted from the file's start, so both directions need the
 * address where the block lies to turn those into places in the block. Reading checks sizes and
 * addresses before it copies from them and throws on the first that does not fit.
 */
#include "KaDwgPreview.h"
#include "KaDwgSentinel.h"
#include "KaError.h"

namespace
{
KaUInt32 rl(const KaUInt8* p)
{
  return p[0] | (KaUInt32(p[1]) << 8) | (KaUInt32(p[2]) << 16) | (KaUInt32(p[3]) << 24);
}
void putRl(std::string& out, KaUInt64 v)
{
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
[[noreturn]] void fail(const KaString& text)
{
  throw KaError(eDwgNeedsRecovery, text);
}
} // namespace

std::vector<KaDwgPreview::Picture> KaDwgPreview::read(const KaUInt8* p, std::size_t n, KaUInt64 at)
{
  constexpr std::size_t kMark = KaDwgSentinel::kSize;
  if (n < kMark + 5 || !KaDwgSentinel::matches(KaDwgSentinel::kImageStart, p))
    fail(L"no start mark where the preview should begin");
  const KaUInt32 size = rl(p + kMark);
  // The size counts from the count byte to the last picture. It is compared with what is left
  // before it is subtracted, since the unsigned difference would wrap.
  if (size < 1 || size > n - kMark - 4 || n - kMark - 4 - size < kMark ||
      !KaDwgSentinel::matches(KaDwgSentinel::kImageEnd, p + kMark + 4 + size))
    fail(KaString().format(L"its size %u runs past its end mark or its data", size));
  const KaUInt8 count = p[kMark + 4];
  const std::size_t body = kMark + 5; // the entries
  // An entry takes 9 bytes and the count byte is in the size: a size of 20 leaves 19 bytes, room
  // for 2 entries.
  if (std::size_t(count) * 9 > size - 1)
    fail(KaString().format(L"%u pictures, more than its %u bytes list", unsigned(count), size));
  // Pictures lie between the entries and the end mark.
  const KaUInt64 first = at + body + std::size_t(count) * 9;
  const KaUInt64 end = at + kMark + 4 + size;
  std::vector<Picture> pictures;
  for (unsigned i = 0; i < count; ++i)
  {
    const KaUInt8* e = p + body + 9 * i;
    const KaUInt32 start = rl(e + 1);
    const KaUInt32 length = rl(e + 5);
    if (start < first || start > end || length > end - start)
      fail(KaString().format(L"picture %u (kind %u) at %u, %u bytes, lies outside the preview", i, unsigned(e[0]), start,
                             length));
    const KaUInt8* q = p + (start - at);
    pictures.push_back({e[0], std::vector<KaUInt8>(q, q + length)});
  }
  return pictures;
}

std::string KaDwgPreview::write(const std::vector<Picture>& pictures, KaUInt64 at)
{
  std::string entries, data;
  const KaUInt64 first = at + KaDwgSentinel::kSize + 5 + 9 * pictures.size();
  for (const Picture& picture : pictures)
  {
    entries.push_back(static_cast<char>(picture.kind));
    // The address is taken before the picture is appended, while data.size() is still the offset
    // where it will start.
    putRl(entries, first + data.size());
    putRl(entries, picture.data.size());
    data.append(reinterpret_cast<const char*>(picture.data.data()), picture.data.size());
  }
  std::string out(reinterpret_cast<const char*>(KaDwgSentinel::bytes(KaDwgSentinel::kImageStart)), KaDwgSentinel::kSize);
  putRl(out, 1 + entries.size() + data.size());
  out.push_back(static_cast<char>(pictures.size()));
  out += entries;
  out += data;
  out.append(reinterpret_cast<const char*>(KaDwgSentinel::bytes(KaDwgSentinel::kImageEnd)), KaDwgSentinel::kSize);
  return out;
}
