/*
 * Stores a text in one of three forms and turns it back into wide characters on demand. m_kind
 * says how to read m_chars: as the characters themselves, or as a Block with a pointer and a
 * length. Each object owns its block alone: a copy makes its own, a move takes the block over and
 * leaves the source empty. Both assign functions pick the form by length, and assign also by the
 * largest character.
 */
#include "KaDbTextString.h"

#include <algorithm>
#include <cstring>

KaDbTextString::KaDbTextString(const KaDbTextString& other)
{
  *this = other;
}

KaDbTextString::KaDbTextString(KaDbTextString&& other) noexcept
{
  std::memcpy(m_chars, other.m_chars, sizeof m_chars);
  m_length = other.m_length;
  m_kind = other.m_kind;
  // The block now belongs to this object; without the reset both destructors would delete it.
  other.m_length = 0;
  other.m_kind = kBytesInPlace;
}

KaDbTextString& KaDbTextString::operator=(const KaDbTextString& other)
{
  if (this == &other)
    return *this;
  // The two byte forms share one path: assignAscii copies bytes as they are, so values from 128 to
  // 255 pass unchanged too.
  if (other.m_kind == kWideInBlock)
    assign(other.wide());
  else
    assignAscii(other.bytes());
  return *this;
}

KaDbTextString& KaDbTextString::operator=(KaDbTextString&& other) noexcept
{
  if (this != &other)
  {
    freeBlock();
    std::memcpy(m_chars, other.m_chars, sizeof m_chars);
    m_length = other.m_length;
    m_kind = other.m_kind;
    other.m_length = 0;
    other.m_kind = kBytesInPlace;
  }
  return *this;
}

KaDbTextString::Block KaDbTextString::block() const
{
  Block b;
  std::memcpy(&b, m_chars, sizeof b);
  return b;
}

// Does not free what was held: callers run freeBlock first, or the old block would leak.
void KaDbTextString::setBlock(Kind kind, void* p, std::size_t length)
{
  const Block b{p, static_cast<std::uint32_t>(length)};
  std::memcpy(m_chars, &b, sizeof b);
  m_length = 0;
  m_kind = kind;
}

void KaDbTextString::freeBlock()
{
  if (m_kind == kBytesInBlock)
    delete[] static_cast<char*>(block().p);
  else if (m_kind == kWideInBlock)
    delete[] static_cast<wchar_t*>(block().p);
  m_length = 0;
  m_kind = kBytesInPlace;
}

std::string_view KaDbTextString::bytes() const
{
  if (m_kind == kBytesInPlace)
    return std::string_view(m_chars, m_length);
  const Block b = block();
  return std::string_view(static_cast<const char*>(b.p), b.length);
}

std::wstring_view KaDbTextString::wide() const
{
  const Block b = block();
  return std::wstring_view(static_cast<const wchar_t*>(b.p), b.length);
}

void KaDbTextString::assign(std::wstring_view text)
{
  // One pass: the bytes are written as the characters are looked at; a character beyond a byte starts over
  // in 32-bit units.
  const std::size_t n = text.size();
  char inPlace[kInPlace];
  // Up to 22 characters fit the local buffer; 23 need a block, made at full size from the start.
  char* const to = n <= kInPlace ? inPlace : new char[n];
  for (std::size_t i = 0; i < n; ++i)
  {
    // Where wchar_t is signed, a negative unit would otherwise pass the test below as a byte.
    const auto c = static_cast<std::make_unsigned_t<wchar_t>>(text[i]);
    if (c >= 0x100)
    {
      // The bytes written so far are given up and the whole text is copied again: a single
      // character such as U+03A9 makes all of it wide.
      if (to != inPlace)
        delete[] to;
      auto* p = new wchar_t[n];
      std::copy(text.begin(), text.end(), p);
      freeBlock();
      setBlock(kWideInBlock, p, n);
      return;
    }
    to[i] = static_cast<char>(c);
  }
  // freeBlock also sets the kind to in place, which the short branch relies on.
  freeBlock();
  if (to == inPlace)
  {
    std::memcpy(m_chars, inPlace, n);
    m_length = static_cast<std::uint8_t>(n);
  }
  else
    setBlock(kBytesInBlock, to, n);
}

void KaDbTextString::assignAscii(std::string_view from)
{
  if (from.size() <= kInPlace)
  {
    freeBlock();
    std::memcpy(m_chars, from.data(), from.size());
    m_length = static_cast<std::uint8_t>(from.size());
    m_kind = kBytesInPlace;
    return;
  }
  char* p = new char[from.size()];
  std::memcpy(p, from.data(), from.size());
  freeBlock();
  setBlock(kBytesInBlock, p, from.size());
}

void KaDbTextString::copyTo(std::wstring& out) const
{
  if (m_kind == kWideInBlock)
  {
    out.assign(wide());
    return;
  }
  // Sized first and filled: assigning the bytes as a range makes a string of them on the way.
  const std::string_view b = bytes();
  const auto* p = reinterpret_cast<const unsigned char*>(b.data());
  out.resize(b.size());
  std::copy(p, p + b.size(), out.begin());
}

KaString KaDbTextString::toString() const
{
  std::wstring out;
  copyTo(out);
  return KaString(std::move(out));
}

// One string serves all objects on the thread: a second call, even on another text, overwrites the
// first result.
const KaString& KaDbTextString::inScratch() const
{
  static thread_local KaString scratch;
  copyTo(scratch.str());
  return scratch;
}

int KaDbTextString::getLength() const
{
  return static_cast<int>(m_kind == kBytesInPlace ? m_length : block().length);
}

bool operator==(const KaDbTextString& a, const KaDbTextString& b)
{
  if (a.getLength() != b.getLength())
    return false;
  if ((a.m_kind == KaDbTextString::kWideInBlock) != (b.m_kind == KaDbTextString::kWideInBlock))
    return false; // a text is wide only when some character is beyond a byte
  return a.m_kind == KaDbTextString::kWideInBlock ? a.wide() == b.wide() : a.bytes() == b.bytes();
}

bool operator==(const KaDbTextString& a, const KaString& b)
{
  const std::wstring& w = b.str();
  if (a.getLength() != static_cast<int>(w.size()))
    return false;
  if (a.m_kind == KaDbTextString::kWideInBlock)
    return a.wide() == std::wstring_view(w);
  const std::string_view bytes = a.bytes();
  // Both sides have the same length here, which std::equal needs as it gets no end for w. The
  // unsigned step makes byte 0xE9 compare as 233, not as a negative number.
  return std::equal(bytes.begin(), bytes.end(), w.begin(),
                    [](char c, wchar_t ch) { return static_cast<wchar_t>(static_cast<unsigned char>(c)) == ch; });
}
