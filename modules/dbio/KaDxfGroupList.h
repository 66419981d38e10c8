#ifndef KA_DXF_GROUP_LIST_H
#define KA_DXF_GROUP_LIST_H

#include "KaDxfGroupKind.h"
#include "KaRootExport.h"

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
    void clear() { m_data.clear(); m_count = 0; }
    bool empty() const { return m_count == 0; }
    std::size_t count() const { return m_count; }
    void addText(int code, std::string_view text);
    // A value under a code of another kind is stored in that kind (text, or the integer part).
    void addReal(int code, double value);
    void addInteger(int code, KaInt64 value);
    void addBytes(int code, std::string_view bytes) { addText(code, bytes); }
    // Any group by its kind.
    void add(const Group& g);
    KaDxfGroupList freeze() const;
    // The packed groups, for a holder that stores them itself.
    std::string_view bytes() const { return m_data; }

  private:
    void head(int code)
    {
      const auto c = static_cast<KaInt16>(code);
      raw(&c, 2);
      ++m_count;
    }
    void raw(const void* p, std::size_t n) { m_data.append(static_cast<const char*>(p), n); }
    std::string m_data;
    std::size_t m_count = 0;
  };

  // Walks the groups in order.
  class Cursor
  {
  public:
    explicit Cursor(const KaDxfGroupList& list) : m_p(list.m_pData), m_end(m_p + list.m_size) {}
    bool atEnd() const { return m_p >= m_end; }
    // The next group; false at the end.
    bool next(Group& g);
    // The code of the next group without taking it; INT_MIN at the end.
    int peekCode() const;
    const char* position() const { return m_p; }
    void setPosition(const char* p) { m_p = p; }

  private:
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
