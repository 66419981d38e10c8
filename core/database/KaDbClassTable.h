#ifndef KA_DB_CLASS_TABLE_H
#define KA_DB_CLASS_TABLE_H

#include <cstddef>
#include <cstdint>
#include <vector>

class KaRxClass;

// Entries found by their class in one probe, for the tests asked of each object a walk meets (is its
// class marked, and how): open addressing by the class's address, at most half full, made larger (up to
// kMostSlots) until each class sits in its own slot; made again whenever a mark changes. An entry is a class
// or holds one as pClass; a value-initialised entry is an empty slot.
template <class Entry>
class KaDbClassTable
{
public:
  static constexpr std::size_t kMostSlots = 1024;

  // Made from the count entries forEach hands to its adder.
  template <class ForEach>
  void rebuild(std::size_t count, const ForEach& forEach)
  {
    std::size_t size = 16;
    while (size < 2 * count)
      size *= 2;
    for (;; size *= 2)
    {
      std::vector<Entry> table(size, Entry{});
      bool moved = false;
      forEach([&table, &moved, size](const Entry& entry) {
        std::size_t at = slotOf(classOf(entry), size - 1);
        for (; classOf(table[at]) && classOf(table[at]) != classOf(entry); at = (at + 1) & (size - 1))
          moved = true;
        table[at] = entry;
      });
      if (!moved || size >= kMostSlots)
      {
        m_slots.swap(table);
        m_pFirst = m_slots.data();
        m_mask = size - 1;
        return;
      }
    }
  }

  // The class's entry, or null.
  [[gnu::always_inline]] const Entry* find(const KaRxClass* pClass) const
  {
    const Entry* pFirst = m_pFirst;
    const std::size_t mask = m_mask;
    for (std::size_t at = slotOf(pClass, mask);; at = (at + 1) & mask)
      if (const Entry& entry = pFirst[at]; !classOf(entry) || classOf(entry) == pClass)
        return classOf(entry) ? &entry : nullptr;
  }

private:
  static std::size_t slotOf(const KaRxClass* pClass, std::size_t mask)
  {
    const auto bits = reinterpret_cast<std::uintptr_t>(pClass);
    return ((bits >> 4) ^ (bits >> 11)) & mask;
  }
  static const KaRxClass* classOf(const KaRxClass* pClass) { return pClass; }
  template <class Marked>
  static const KaRxClass* classOf(const Marked& entry)
  {
    return entry.pClass;
  }

  static constexpr Entry kNoEntry{};
  std::vector<Entry> m_slots;
  const Entry* m_pFirst = &kNoEntry; // one empty slot before the first rebuild
  std::size_t m_mask = 0;
};

#endif
