/*
 * Holds the slower paths of packing groups and the search for a text. A value whose type does not
 * suit its code is converted to the kind the code calls for, because a Cursor works out each
 * value's width from the code alone. The add methods pass such values among themselves until one
 * matches the kind, and freeze then copies the packed bytes into a list of their own.
 */
#include "KaDxfGroupList.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

void KaDxfGroupList::Builder::grow(std::size_t n)
{
  // Doubled: a scratch builder reaches the size of the largest object and stays there.
  m_data.resize(std::max({m_data.size() * 2, m_size + n, std::size_t(256)}));
}

void KaDxfGroupList::Builder::addOtherText(int code, std::string_view text)
{
  // The list keeps every group in the width of its code's kind: text under a numeric code is
  // stored as the number it spells (0 when it spells none).
  const KaDxfGroupKind::Kind kind = KaDxfGroupKind::of(code);
  if (kind != KaDxfGroupKind::kString && kind != KaDxfGroupKind::kBinary)
  {
    // from_chars does not skip leading blanks, so a padded "   7" would otherwise be read as 0.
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
  // A length of 0xFFFF is the marker for the long form, so the short form ends at 65534 bytes. A
  // text of 65535 bytes takes 8 bytes ahead of it: code, marker and four-byte length.
  if (text.size() < 0xFFFF)
    return addText(code, text);
  const KaUInt16 mark = 0xFFFF;
  const auto n = static_cast<KaUInt32>(text.size());
  head(code);
  raw(&mark, 2);
  raw(&n, 4);
  raw(text.data(), text.size());
}

void KaDxfGroupList::Builder::addOtherReal(int code, double value)
{
  const KaDxfGroupKind::Kind kind = KaDxfGroupKind::of(code);
  if (kind == KaDxfGroupKind::kReal)
    addReal(code, value);
  else if (kind == KaDxfGroupKind::kString || kind == KaDxfGroupKind::kBinary)
  {
    // The shortest form that reads back as the same double needs at most 24 characters, so 32 are
    // enough.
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
    // Any value but 0 is stored as 1.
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
  // The kind comes from the code, not from g.kind, and decides which one of the group's value
  // fields is read.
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
  list.m_size = m_size;
  list.m_count = m_count;
  // An empty builder gives a list with no block. The builder itself is unchanged and can be
  // cleared and filled again.
  if (list.m_size)
  {
    list.m_pOwned.reset(new char[list.m_size]);
    std::memcpy(list.m_pOwned.get(), m_data.data(), list.m_size);
    list.m_pData = list.m_pOwned.get();
  }
  return list;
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
