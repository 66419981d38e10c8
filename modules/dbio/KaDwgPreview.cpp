#include "KaDwgPreview.h"
#include "KaDbDatabaseThumbnail.h"
#include "KaDwgSentinel.h"

#include <algorithm>

namespace
{
KaUInt32 rl(const KaUInt8* p)
{
  return static_cast<KaUInt32>(p[0]) | static_cast<KaUInt32>(p[1]) << 8 | static_cast<KaUInt32>(p[2]) << 16 |
         static_cast<KaUInt32>(p[3]) << 24;
}

struct Part
{
  int kind;
  KaUInt32 start;
  KaUInt32 size;
};
} // namespace

void KaDwgPreview::read(const KaUInt8* p, std::size_t n, KaDbDatabase* pDb, std::vector<KaString>& notes)
{
  constexpr std::size_t kMark = KaDwgSentinel::kSize;
  if (n < kMark + 5 || !KaDwgSentinel::matches(KaDwgSentinel::kImageStart, p))
  {
    notes.push_back(L"Preview: no start mark, left out");
    return;
  }
  const KaUInt32 size = rl(p + kMark);
  const std::size_t body = kMark + 4;
  if (size > n - body)
  {
    notes.push_back(KaString().format(L"Preview: its size %u runs past its data, left out", size));
    return;
  }
  const int count = p[body];
  const std::size_t tableEnd = body + 1 + static_cast<std::size_t>(count) * 9;
  if (tableEnd > body + size)
  {
    notes.push_back(KaString().format(L"Preview: its table of %d parts runs past its size, left out", count));
    return;
  }
  std::vector<Part> parts;
  for (int i = 0; i < count; ++i)
  {
    const KaUInt8* q = p + body + 1 + static_cast<std::size_t>(i) * 9;
    parts.push_back({q[0], rl(q + 1), rl(q + 5)});
  }
  if (parts.empty())
    return;
  const KaUInt32 origin = std::min_element(parts.begin(), parts.end(), [](const Part& a, const Part& b) {
                            return a.start < b.start;
                          })->start;
  for (const Part& part : parts)
  {
    const std::size_t at = tableEnd + (part.start - origin);
    if (part.size > body + size - std::min<std::size_t>(at, body + size) || at > body + size)
    {
      notes.push_back(KaString().format(L"Preview: part of kind %d (%u bytes) runs past its size, left out",
                                        part.kind, part.size));
      continue;
    }
    KaDbThumbnailPart slot;
    switch (part.kind)
    {
    case 1:
      slot = KaDbThumbnailPart::kHeader;
      break;
    case 2:
      slot = KaDbThumbnailPart::kBmp;
      break;
    case 3:
      slot = KaDbThumbnailPart::kWmf;
      break;
    case 6:
      slot = KaDbThumbnailPart::kPng;
      break;
    default:
      notes.push_back(KaString().format(L"Preview: part of unknown kind %d (%u bytes) left out", part.kind, part.size));
      continue;
    }
    kadbSetThumbnailPart(pDb, slot, std::vector<KaUInt8>(p + at, p + at + part.size));
  }
}
