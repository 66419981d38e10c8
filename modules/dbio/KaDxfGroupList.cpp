#include "KaDxfGroupList.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace
{
template <class T>
T load(const char* p)
{
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

} // namespace

void KaDxfGroupList::Builder::addText(int code, std::string_view text)
{
  // The list keeps every group in the width of its code's kind: text under a numeric code is
  // stored as the number it spells (0 when it spells none).
  const KaDxfGroupKind::Kind kind = KaDxfGroupKind::of(code);
  if (kind != KaDxfGroupKind::kString && kind != KaDxfGroupKind::kBinary)
  {
    while (!text.empty() && text.front() == ' ')
      text.remove_prefix(1);
    if (kind == KaDxfGroupKind::kReal)
    {
      double v = 0.0;
      std::from_chars(text.data(), text.data() + text.size(), v);
      addReal(code, v);
    }
    else
    {
      KaInt64 v = 0;
      std::from_chars(text.data(), text.data() + text.size(), v);
      addInteger(code, v);
    }
    return;
  }
  // Short texts take a two-byte length; longer ones a marker and four bytes.
  if (text.size() < 0xFFFF)
  {
    // Code and length in one append: this runs for every text group a file holds.
    char headAndSize[4];
    const auto c = static_cast<KaInt16>(code);
    const auto n = static_cast<KaUInt16>(text.size());
    std::memcpy(headAndSize, &c, 2);
    std::memcpy(headAndSize + 2, &n, 2);
    raw(headAndSize, 4);
    ++m_count;
  }
  else
  {
    const KaUInt16 mark = 0xFFFF;
    const auto n = static_cast<KaUInt32>(text.size());
    head(code);
    raw(&mark, 2);
    raw(&n, 4);
  }
  raw(text.data(), text.size());
}

void KaDxfGroupList::Builder::addReal(int code, double value)
{
  const KaDxfGroupKind::Kind kind = KaDxfGroupKind::of(code);
  if (kind == KaDxfGroupKind::kReal)
  {
    char headAndValue[10];
    const auto c = static_cast<KaInt16>(code);
    std::memcpy(headAndValue, &c, 2);
    std::memcpy(headAndValue + 2, &value, 8);
    raw(headAndValue, 10);
    ++m_count;
  }
  else if (kind == KaDxfGroupKind::kString || kind == KaDxfGroupKind::kBinary)
  {
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    addText(code, std::string_view(text, static_cast<std::size_t>(end - text)));
  }
  else
    addInteger(code, std::isfinite(value) && std::fabs(value) < 9.2e18 ? static_cast<KaInt64>(value) : 0);
}

void KaDxfGroupList::Builder::addInteger(int code, KaInt64 value)
{
  const KaDxfGroupKind::Kind kind = KaDxfGroupKind::of(code);
  switch (kind)
  {
  case KaDxfGroupKind::kInt16:
  {
    head(code);
    const auto v = static_cast<KaInt16>(value);
    raw(&v, 2);
    break;
  }
  case KaDxfGroupKind::kInt32:
  {
    head(code);
    const auto v = static_cast<KaInt32>(value);
    raw(&v, 4);
    break;
  }
  case KaDxfGroupKind::kBool:
  {
    head(code);
    const char v = value ? 1 : 0;
    raw(&v, 1);
    break;
  }
  case KaDxfGroupKind::kInt64:
    head(code);
    raw(&value, 8);
    break;
  case KaDxfGroupKind::kReal:
    addReal(code, static_cast<double>(value));
    break;
  default:
  {
    const std::string text = std::to_string(value);
    addText(code, text);
    break;
  }
  }
}

void KaDxfGroupList::Builder::add(const Group& g)
{
  switch (KaDxfGroupKind::of(g.code))
  {
  case KaDxfGroupKind::kString:
  case KaDxfGroupKind::kBinary:
    addText(g.code, g.text);
    break;
  case KaDxfGroupKind::kReal:
    addReal(g.code, g.real);
    break;
  default:
    addInteger(g.code, g.integer);
    break;
  }
}

KaDxfGroupList KaDxfGroupList::Builder::freeze() const
{
  KaDxfGroupList list;
  list.m_size = m_data.size();
  list.m_count = m_count;
  if (list.m_size)
  {
    list.m_pOwned.reset(new char[list.m_size]);
    std::memcpy(list.m_pOwned.get(), m_data.data(), list.m_size);
    list.m_pData = list.m_pOwned.get();
  }
  return list;
}

bool KaDxfGroupList::Cursor::next(Group& g)
{
  if (m_p >= m_end)
    return false;
  g.code = load<KaInt16>(m_p);
  m_p += 2;
  g.kind = KaDxfGroupKind::of(g.code);
  g.text = {};
  switch (g.kind)
  {
  case KaDxfGroupKind::kString:
  case KaDxfGroupKind::kBinary:
  {
    std::size_t n = load<KaUInt16>(m_p);
    m_p += 2;
    if (n == 0xFFFF)
    {
      n = load<KaUInt32>(m_p);
      m_p += 4;
    }
    g.text = std::string_view(m_p, n);
    m_p += n;
    break;
  }
  case KaDxfGroupKind::kReal:
    g.real = load<double>(m_p);
    m_p += 8;
    break;
  case KaDxfGroupKind::kInt16:
    g.integer = load<KaInt16>(m_p);
    m_p += 2;
    break;
  case KaDxfGroupKind::kInt32:
    g.integer = load<KaInt32>(m_p);
    m_p += 4;
    break;
  case KaDxfGroupKind::kBool:
    g.integer = *m_p != 0;
    m_p += 1;
    break;
  case KaDxfGroupKind::kInt64:
    g.integer = load<KaInt64>(m_p);
    m_p += 8;
    break;
  }
  return true;
}

int KaDxfGroupList::Cursor::peekCode() const
{
  if (m_p >= m_end)
    return INT_MIN;
  return load<KaInt16>(m_p);
}

std::string_view KaDxfGroupList::firstText(int code) const
{
  Cursor c(*this);
  Group g;
  while (c.next(g))
    if (g.code == code && (g.kind == KaDxfGroupKind::kString))
      return g.text;
  return {};
}
