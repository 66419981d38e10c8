#include "KaDwgR21Stream.h"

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
  if (need > length() || bitPosition() > length() - need)
  {
    seek(static_cast<KaInt64>(start), KaDb::kSeekFromStart);
    improperlyRead();
  }
  std::wstring text(count, L'\0');
  for (wchar_t& ch : text)
    ch = static_cast<wchar_t>(rdRawUInt16());
  return KaString(std::move(text));
}

void KaDwgR21Stream::wrString(const KaString& value)
{
  const std::wstring& text = value.str();
  wrTextCount(text.size());
  for (wchar_t ch : text)
    wrRawUInt16(static_cast<KaUInt16>(ch));
}
