/*
 * Stores text as a bit-coded count followed by low-byte-first 16-bit units, with no terminator, so
 * rdString and wrString must change together.
 */
#include "KaDwgR21Stream.h"

#include <algorithm>

void KaDwgR21Stream::openW(KaBinaryData* pData)
{
  KaDwgStream::openW(pData);
  if (pData->growLength() == 4096)
    pData->setGrowLength(-5);
}

KaString KaDwgR21Stream::rdString()
{
  const KaUInt64 start = bitPosition();
  const KaUInt16 count = static_cast<KaUInt16>(rdInt16());
  const KaUInt64 need = KaUInt64(count) * 16;
  // Testing need against the length first keeps the unsigned subtraction from wrapping.
  if (need > length() || bitPosition() > length() - need)
  {
    seek(static_cast<KaInt64>(start), KaDb::kSeekFromStart);
    improperlyRead();
  }
  // The units a run of bytes at a time: a checked read of each was most of the text's cost.
  std::wstring text(count, L'\0');
  KaUInt8 bytes[256];
  for (std::size_t done = 0; done < count;)
  {
    // At most 128 units a pass: a count of 300 is read as 128, 128 and 44.
    const std::size_t n = std::min<std::size_t>(count - done, sizeof(bytes) / 2);
    rdBytes(bytes, static_cast<KaUInt32>(n * 2));
    for (std::size_t i = 0; i < n; ++i)
      text[done + i] = static_cast<wchar_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    done += n;
  }
  return KaString(std::move(text));
}

void KaDwgR21Stream::wrString(const KaString& value)
{
  const std::wstring& text = value.str();
  // Throws above 65535 units, before anything is written.
  wrTextCount(text.size());
  for (wchar_t ch : text)
    wrRawUInt16(static_cast<KaUInt16>(ch));
}
