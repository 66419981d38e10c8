#ifndef KA_DXF_GROUP_LIST_H
#define KA_DXF_GROUP_LIST_H

#include "KaDxfGroupKind.h"
#include "KaRootExport.h"

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

// The groups of one object (or section part) as a file gave them, packed into one block: a 16-bit
// code, then the value in the width its kind needs (text and bytes with a length). Text is UTF-8.
// Built by appending to a reusable scratch string and frozen into an exactly sized block, so a
// carried object costs one allocation however many groups it has.
class KaDxfGroupList
{
  template <class T>
  static T load(const char* p)
  {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }

public:
  struct Group
  {
    int code = 0;
    KaDxfGroupKind::Kind kind = KaDxfGroupKind::kString;
    std::string_view text; // text and bytes
    double real = 0.0;
    KaInt64 integer = 0;
  };

  // Appends to a scratch block that freeze() turns into a list.
  class Builder
  {
  public:
    void clear() { m_size = 0; m_count = 0; }
    bool empty() const { return m_count == 0; }
    std::size_t count() const { return m_count; }
    // Text (and bytes) under its own kind's code and reals under a real's code take the inline way: every
    // group a file holds passes here.
    void addText(int code, std::string_view text)
    {
      const KaDxfGroupKind::Kind kind = KaDxfGroupKind::of(code);
      if (kind != KaDxfGroupKind::kString && kind != KaDxfGroupKind::kBinary)
        return addOtherText(code, text);
      addTextOfItsKind(code, text);
    }
    // The same for a code known to be of a text's kind (a reader told), and a real's.
    void addTextOfItsKind(int code, std::string_view text)
    {
      if (text.size() >= 0xFFFF)
        return addOtherText(code, text);
      // Short texts take a two-byte length; longer ones a marker and four bytes.
      char* p = room(4 + text.size());
      const auto c = static_cast<KaInt16>(code);
      const auto n = static_cast<KaUInt16>(text.size());
      std::memcpy(p, &c, 2);
      std::memcpy(p + 2, &n, 2);
      copyText(p + 4, text);
      ++m_count;
    }
    // A value under a code of another kind is stored in that kind (text, or the integer part).
    void addReal(int code, double value)
    {
      if (KaDxfGroupKind::of(code) != KaDxfGroupKind::kReal)
        return addOtherReal(code, value);
      addRealOfItsKind(code, value);
    }
    void addRealOfItsKind(int code, double value)
    {
      char* p = room(10);
      const auto c = static_cast<KaInt16>(code);
      std::memcpy(p, &c, 2);
      std::memcpy(p + 2, &value, 8);
      ++m_count;
    }
    void addInteger(int code, KaInt64 value);
    void addBytes(int code, std::string_view bytes) { addText(code, bytes); }
    // Any group by its kind.
    void add(const Group& g);
    KaDxfGroupList freeze() const;
    // The packed groups, for a holder that stores them itself.
    std::string_view bytes() const { return std::string_view(m_data.data(), m_size); }

    // For a reader's loop that packs groups itself in the form above: where the next group goes and where the
    // room ends, kept in its own registers and handed back with the count of groups packed.
    struct Room
    {
      char* at;
      char* end;
    };
    Room openRoom() { return {m_data.data() + m_size, m_data.data() + m_data.size()}; }
    void closeRoom(const char* at, std::size_t groups)
    {
      m_size = static_cast<std::size_t>(at - m_data.data());
      m_count += groups;
    }
    // At least n bytes of room after at.
    [[gnu::noinline]] Room widenRoom(const char* at, std::size_t n)
    {
      m_size = static_cast<std::size_t>(at - m_data.data());
      grow(n);
      return openRoom();
    }

  private:
    void addOtherText(int code, std::string_view text);
    void addOtherReal(int code, double value);
    // Room for n more bytes at the end, the block's size counting them.
    char* room(std::size_t n)
    {
      if (m_data.size() - m_size < n)
        grow(n);
      char* p = m_data.data() + m_size;
      m_size += n;
      return p;
    }
    void grow(std::size_t n);
    // Most texts are a few bytes: copied as two pieces that may overlap, without the call.
    static void copyText(char* to, std::string_view text)
    {
      const char* from = text.data();
      const std::size_t n = text.size();
      if (n >= 8 && n <= 16)
      {
        char a[8], b[8];
        std::memcpy(a, from, 8);
        std::memcpy(b, from + n - 8, 8);
        std::memcpy(to, a, 8);
        std::memcpy(to + n - 8, b, 8);
      }
      else if (n >= 4 && n < 8)
      {
        char a[4], b[4];
        std::memcpy(a, from, 4);
        std::memcpy(b, from + n - 4, 4);
        std::memcpy(to, a, 4);
        std::memcpy(to + n - 4, b, 4);
      }
      else if (n > 0 && n < 4)
      {
        const char first = from[0], middle = from[n / 2], last = from[n - 1];
        to[0] = first;
        to[n / 2] = middle;
        to[n - 1] = last;
      }
      else if (n > 16)
        std::memcpy(to, from, n);
    }
    void head(int code)
    {
      const auto c = static_cast<KaInt16>(code);
      raw(&c, 2);
      ++m_count;
    }
    void raw(const void* p, std::size_t n) { std::memcpy(room(n), p, n); }
    std::string m_data; // its size is the room; the block is the first m_size bytes
    std::size_t m_size = 0;
    std::size_t m_count = 0;
  };

  // Walks the groups in order.
  class Cursor
  {
  public:
    explicit Cursor(const KaDxfGroupList& list) : m_p(list.m_pData), m_end(m_p + list.m_size) {}
    bool atEnd() const { return m_p >= m_end; }
    // The next group; false at the end. Inline: each object's groups are walked a few times.
    bool next(Group& g)
    {
      if (m_p >= m_end)
        return false;
      g.code = load<KaInt16>(m_p);
      m_p += 2;
      const KaDxfGroupKind::Kind kind = KaDxfGroupKind::of(g.code);
      g.kind = kind;
      // Reals and text, most groups, before the jump over the kinds.
      if (kind == KaDxfGroupKind::kReal)
      {
        g.real = load<double>(m_p);
        m_p += 8;
        g.text = {};
        return true;
      }
      if (kind == KaDxfGroupKind::kString || kind == KaDxfGroupKind::kBinary)
      {
        const std::size_t n = takeTextLength();
        g.text = std::string_view(m_p, n);
        m_p += n;
        return true;
      }
      switch (kind)
      {
      case KaDxfGroupKind::kString:
      case KaDxfGroupKind::kBinary:
      case KaDxfGroupKind::kReal:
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
      g.text = {};
      return true;
    }
    // The code of the next group without taking it; INT_MIN at the end.
    int peekCode() const { return m_p < m_end ? load<KaInt16>(m_p) : INT_MIN; }
    // Passes over the next group (there is one) without decoding it: for scans that look at a few codes.
    void skip()
    {
      const KaDxfGroupKind::Kind kind = KaDxfGroupKind::of(load<KaInt16>(m_p));
      m_p += 2;
      if (kind == KaDxfGroupKind::kString || kind == KaDxfGroupKind::kBinary)
      {
        m_p += takeTextLength();
        return;
      }
      static constexpr unsigned char kWidths[] = {0, 8, 2, 4, 8, 1, 0}; // by kind
      m_p += kWidths[kind];
    }
    // The next group's value when its code is the one given, a code of a real's kind, the group taken;
    // false (nothing taken) for another code or at the end.
    bool takeReal(int code, double& value)
    {
      if (m_p >= m_end || load<KaInt16>(m_p) != code)
        return false;
      value = load<double>(m_p + 2);
      m_p += 10;
      return true;
    }
    const char* position() const { return m_p; }
    void setPosition(const char* p) { m_p = p; }

  private:
    // A text's length, taken: two bytes, or 0xFFFF and four more for a long one.
    std::size_t takeTextLength()
    {
      std::size_t n = load<KaUInt16>(m_p);
      m_p += 2;
      if (n == 0xFFFF)
      {
        n = load<KaUInt32>(m_p);
        m_p += 4;
      }
      return n;
    }

    const char* m_p;
    const char* m_end;
  };

  KaDxfGroupList() = default;
  KaDxfGroupList(KaDxfGroupList&&) noexcept = default;
  KaDxfGroupList& operator=(KaDxfGroupList&&) noexcept = default;
  // A list over packed groups that someone else keeps.
  static KaDxfGroupList view(const char* pData, std::size_t size, std::size_t count)
  {
    KaDxfGroupList list;
    list.m_pData = pData;
    list.m_size = size;
    list.m_count = count;
    return list;
  }

  bool empty() const { return m_size == 0; }
  std::size_t byteSize() const { return m_size; }
  std::size_t count() const { return m_count; }
  // The text of the first group with the code, or empty.
  std::string_view firstText(int code) const;

private:
  std::unique_ptr<char[]> m_pOwned;
  const char* m_pData = nullptr;
  std::size_t m_size = 0;
  std::size_t m_count = 0;
};

#endif
