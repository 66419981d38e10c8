#ifndef KA_DXF_DRAWING_DATA_H
#define KA_DXF_DRAWING_DATA_H

#include "KaDb.h"
#include "KaDxfGroupList.h"
#include "KaRxObject.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class KaDbDatabase;

// What a DXF file held besides its objects and the values the database keeps: the header items in
// file order (a variable the database holds is written from the database, the rest as read), the
// sections this system does not interpret, and the place of each interpreted object among the
// file's objects. Held by the database for the file module; nothing else reads it.
class KaDxfDrawingData : public KaRxObject
{
public:
  struct HeaderItem
  {
    std::string name; // without the '$'
    KaDxfGroupList groups;
  };
  struct Section
  {
    std::string name;
    KaDxfGroupList groups; // between the name and ENDSEC
  };
  // Handle to place, one pair an object: handles come mostly in rising order, so they are appended
  // and sorted only when a lookup finds them out of order (a hash node an object cost more than the
  // object's stub). The first place given a handle holds.
  class Ordinals
  {
  public:
    // 12 bytes, not the 16 of a std::pair: one for each object of a drawing, held until it is written.
#pragma pack(push, 4)
    struct Pair
    {
      KaUInt64 first;
      KaUInt32 second;
    };
#pragma pack(pop)
    static_assert(sizeof(Pair) == 12);
    using const_iterator = std::vector<Pair>::const_iterator;

    void emplace(KaUInt64 handle, KaUInt32 ordinal)
    {
      m_sorted = m_sorted && (m_pairs.empty() || m_pairs.back().first < handle);
      m_pairs.emplace_back(handle, ordinal);
    }
    KaUInt32& operator[](KaUInt64 handle)
    {
      sort();
      auto at = lower(handle);
      if (at == m_pairs.end() || at->first != handle)
        at = m_pairs.insert(at, {handle, 0});
      return at->second;
    }
    // Lookups come mostly in rising handle order: each starts where the last one ended.
    const_iterator find(KaUInt64 handle) const { return find(handle, m_hint); }
    // As find, for lookups that come mostly in rising handle order: a few steps on from the place the last
    // one ended (kept in hint, 0 at first), else the binary search.
    const_iterator find(KaUInt64 handle, std::size_t& hint) const
    {
      sort();
      std::size_t at = hint;
      for (int step = 0; at < m_pairs.size() && step < 4 && m_pairs[at].first < handle; ++step)
        ++at;
      if (at >= m_pairs.size() || m_pairs[at].first < handle || (at > 0 && m_pairs[at - 1].first >= handle))
        at = static_cast<std::size_t>(lower(handle) - m_pairs.begin());
      hint = at;
      return at < m_pairs.size() && m_pairs[at].first == handle ? m_pairs.cbegin() + static_cast<std::ptrdiff_t>(at)
                                                                 : end();
    }
    const_iterator end() const { return m_pairs.end(); }
    std::size_t size() const { return m_pairs.size(); }
    // Room for the pairs of a drawing whose size is known ahead: grown step by step, each step's
    // array would be left behind in the heap.
    void reserve(std::size_t n) { m_pairs.reserve(n); }

  private:
    std::vector<Pair>::iterator lower(KaUInt64 handle) const
    {
      return std::lower_bound(m_pairs.begin(), m_pairs.end(), handle,
                              [](const Pair& p, KaUInt64 h) { return p.first < h; });
    }
    void sort() const
    {
      if (m_sorted)
        return;
      // The pairs come as a few rising runs (tables, entities, objects): merged run after run, each merge
      // keeping the pairs of the earlier run first as a stable sort does; many runs are sorted.
      const auto less = [](const Pair& a, const Pair& b) { return a.first < b.first; };
      constexpr std::size_t kMostRuns = 16;
      std::size_t ends[kMostRuns + 1];
      std::size_t runs = 0;
      for (std::size_t i = 1; i < m_pairs.size() && runs <= kMostRuns; ++i)
        if (m_pairs[i].first < m_pairs[i - 1].first)
          ends[runs++] = i;
      if (runs <= kMostRuns)
      {
        ends[runs] = m_pairs.size();
        for (std::size_t r = 0; r < runs; ++r)
          std::inplace_merge(m_pairs.begin(), m_pairs.begin() + static_cast<std::ptrdiff_t>(ends[r]),
                             m_pairs.begin() + static_cast<std::ptrdiff_t>(ends[r + 1]), less);
      }
      else
        std::stable_sort(m_pairs.begin(), m_pairs.end(), less);
      m_pairs.erase(std::unique(m_pairs.begin(), m_pairs.end(),
                                [](const Pair& a, const Pair& b) { return a.first == b.first; }),
                    m_pairs.end());
      m_sorted = true;
    }
    // Sorted on the first lookup, by the one thread that reads or writes the drawing.
    mutable std::vector<Pair> m_pairs;
    mutable bool m_sorted = true;
    mutable std::size_t m_hint = 0; // where the last find ended
  };
  // The section of each entity by its place: places are counted from 0, one byte each.
  class EntitySections
  {
  public:
    static constexpr KaUInt8 kNone = 0xFF;
    void emplace(KaUInt32 ordinal, KaUInt8 section)
    {
      KaUInt8& at = (*this)[ordinal];
      if (at == kNone)
        at = section;
    }
    KaUInt8& operator[](KaUInt32 ordinal)
    {
      if (ordinal >= m_sections.size())
        m_sections.resize(std::size_t(ordinal) + 1, kNone);
      return m_sections[ordinal];
    }
    // The section of the entity at the place, or -1.
    int of(KaUInt32 ordinal) const
    {
      return ordinal < m_sections.size() && m_sections[ordinal] != kNone ? m_sections[ordinal] : -1;
    }

  private:
    std::vector<KaUInt8> m_sections;
  };

  void addRef() override { ++m_refs; }
  void release() override
  {
    if (--m_refs == 0)
      delete this;
  }
  long numRefs() const override { return m_refs; }

  // The data a database holds, or null.
  static KaDxfDrawingData* of(const KaDbDatabase* pDb);
  // Gives the database new data, replacing what it held.
  static KaDxfDrawingData* attachNew(KaDbDatabase* pDb);

  KaDb::DwgVersion fileVersion = KaDb::kDHL_Unknown;
  std::vector<HeaderItem> header;
  std::vector<Section> sections; // THUMBNAILIMAGE, ACDSDATA and sections not known here
  // Why a DWG file's data store (kept as read among the sections) has no ACDSDATA form; empty when it has.
  std::string dataStoreNote;
  // Place in the OBJECTS section of objects read through their own class, by handle.
  Ordinals ordinals;
  // The section (BLOCKS, ENTITIES) of entities read through their own class, by ordinal.
  EntitySections entitySections;
  // Sections of a paged DWG file kept as read (application information, file dependencies, history).
  struct DwgSection
  {
    std::string name;
    std::vector<KaUInt8> data;
  };
  std::vector<DwgSection> dwgSections;
  KaDb::DwgVersion dwgSectionsVersion = KaDb::kDHL_Unknown;

private:
  long m_refs = 1;
};

#endif
