#ifndef KA_DXF_DRAWING_DATA_H
#define KA_DXF_DRAWING_DATA_H

#include "KaDb.h"
#include "KaDxfGroupList.h"
#include "KaRxObject.h"

#include <cstdint>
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
  // Handle to place, one pair an object, held until the drawing is written. Handles come mostly rising
  // by one with places rising by one, so the pairs are kept as steps from the pair before, a byte for a
  // small step or one for a stretch of such steps (as 12-byte pairs, a drawing of 340,000 entities held 4 MB
  // until it was written). A pair not rising from the last begins a new run; the first lookup merges the
  // runs. The first place given a handle holds.
  class Ordinals
  {
  public:
    static constexpr KaUInt32 kNone = UINT32_MAX;

    void emplace(KaUInt64 handle, KaUInt32 ordinal)
    {
      // A step by one in both after the last pair written or counted is only counted: written with the
      // next pair that is not, or by the first lookup.
      const KaUInt64 next = m_stretch + 1;
      if (handle > m_lastHandle && handle - m_lastHandle == next && ordinal - m_lastOrdinal == static_cast<KaUInt32>(next) && m_any)
      {
        m_stretch = next;
        return;
      }
      append(handle, ordinal);
    }
    // The first place given the handle, or kNone.
    KaUInt32 find(KaUInt64 handle) const;
    // Pairs held (a handle given twice counts twice until the first lookup).
    std::size_t size() const { return m_count + m_stretch; }
    // Room for the pairs of a drawing whose size is known ahead.
    void reserve(std::size_t n);

    // Lookups in rising handle order (the writer's walk), each going on from where the last one ended; a
    // lookup below the last searches afresh. A pair given after the cursor was made leaves it stale.
    class Cursor
    {
    public:
      Cursor() = default;
      explicit Cursor(const Ordinals& ordinals);
      // The first place given the handle, or kNone.
      KaUInt32 seek(KaUInt64 handle)
      {
        if (m_repeat && handle == m_handle + 1)
        {
          --m_repeat;
          m_handle = m_asked = handle;
          return ++m_ordinal;
        }
        return seekOn(handle);
      }

    private:
      friend class Ordinals;
      KaUInt32 seekOn(KaUInt64 handle);
      bool startBlock(std::size_t block);
      bool step();
      const Ordinals* m_pOrdinals = nullptr;
      std::size_t m_block = 0;
      std::size_t m_blocksEnd = 0; // past the last block of the run walked
      std::size_t m_at = 0;        // the next byte of the block's steps
      std::size_t m_end = 0;       // past the block's steps
      KaUInt64 m_handle = 0;
      KaUInt64 m_asked = 0; // the last handle asked: none is held above it and below m_handle
      KaUInt32 m_ordinal = 0;
      KaUInt32 m_repeat = 0; // steps by one left of a stretch
      bool m_valid = false;     // at a pair
      bool m_exhausted = false; // stepped past the last pair, which it still holds
    };

  private:
    // A block's first pair in full and where its steps begin: a lookup starts at a block.
#pragma pack(push, 4)
    struct Block
    {
      KaUInt64 handle;
      std::size_t at;
      KaUInt32 ordinal;
    };
#pragma pack(pop)
    static constexpr std::size_t kBlockPairs = 128;
    static constexpr KaUInt8 kLongestStretch = 0x7F;
    static constexpr std::size_t kNoStretch = SIZE_MAX;
    void append(KaUInt64 handle, KaUInt32 ordinal);
    // Writes the steps counted and not yet written.
    void flush() const;
    // Writes steps by one in both after the last pair written.
    void extend(KaUInt64 steps) const;
    void settle() const;

    // Merged on the first lookup, by the one thread that reads or writes the drawing.
    mutable std::vector<Block> m_blocks;
    mutable std::vector<KaUInt8> m_bytes;
    mutable std::vector<std::size_t> m_runs; // the first block of each run after the first
    mutable std::size_t m_count = 0;
    mutable std::size_t m_inBlock = 0; // pairs of the last block
    mutable std::size_t m_stretchByte = kNoStretch; // the last block's last byte, when it is a stretch
    mutable KaUInt64 m_stretch = 0;                  // steps by one counted, not yet written
    mutable KaUInt64 m_lastHandle = 0;               // of the last pair written
    mutable KaUInt32 m_lastOrdinal = 0;
    mutable bool m_any = false;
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
      // Mostly the next place: added in line, without the call of a fill.
      if (ordinal == m_sections.size())
        m_sections.push_back(kNone);
      else if (ordinal > m_sections.size())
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
