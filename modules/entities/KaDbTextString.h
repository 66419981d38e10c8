#ifndef KA_DB_TEXT_STRING_H
#define KA_DB_TEXT_STRING_H

#include "KaString.h"

#include <cstdint>
#include <string_view>

// The characters of a text, held compactly: one byte each when every character is below 256 (up to
// kInPlace of them in the object itself, more in one block of their own), else 32-bit units in a block.
// A drawing holds many short texts: a wide string put a block of four bytes a character behind each.
class KaDbTextString
{
public:
  static constexpr std::size_t kInPlace = 22;

  KaDbTextString() = default;
  KaDbTextString(const KaString& text) { assign(text.str()); }
  KaDbTextString(const KaDbTextString& other);
  KaDbTextString(KaDbTextString&& other) noexcept;
  KaDbTextString& operator=(const KaDbTextString& other);
  KaDbTextString& operator=(KaDbTextString&& other) noexcept;
  KaDbTextString& operator=(const KaString& text)
  {
    assign(text.str());
    return *this;
  }
  ~KaDbTextString() { freeBlock(); }

  void assign(std::wstring_view text);
  // ASCII bytes, each its own character.
  void assignAscii(std::string_view bytes);

  KaString toString() const;
  // The text in a string of this thread, valid until the next call here: a text handed to a filer
  // makes no block each time.
  const KaString& inScratch() const;
  int getLength() const;
  bool isEmpty() const { return getLength() == 0; }

  friend bool operator==(const KaDbTextString& a, const KaDbTextString& b);
  friend bool operator==(const KaDbTextString& a, const KaString& b);

private:
  enum Kind : std::uint8_t
  {
    kBytesInPlace,
    kBytesInBlock,
    kWideInBlock,
  };
  struct Block
  {
    void* p;
    std::uint32_t length;
  };
  Block block() const;
  void setBlock(Kind kind, void* p, std::size_t length);
  void freeBlock();
  // The bytes of the two byte forms.
  std::string_view bytes() const;
  std::wstring_view wide() const;
  void copyTo(std::wstring& out) const;

  // In place: the characters; in a block: a Block at the front.
  alignas(void*) char m_chars[kInPlace] = {};
  std::uint8_t m_length = 0; // in place only
  Kind m_kind = kBytesInPlace;
};

static_assert(sizeof(KaDbTextString) == 24);

#endif
