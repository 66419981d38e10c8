#ifndef KA_DWG_OBJECT_MAP_H
#define KA_DWG_OBJECT_MAP_H

#include "KaRootExport.h"
#include "KaString.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The object map of a DWG file before 2004: handle and file offset of every object, in rising
// handle order, as pairs of deltas (modular chars: handle, then signed offset) in parts of about
// 2032 bytes (written: at most 2032). Each part opens with its size (big-endian, counting those two bytes), starts its
// deltas from zero again and closes with its check sum (big-endian, over the size and the pairs);
// a part of size 2 ends the map.
class KaDwgObjectMap
{
public:
  struct Entry
  {
    KaUInt64 handle = 0;
    KaInt64 offset = 0;
  };
  static constexpr std::size_t kMaxPart = 2032;

  // Steps through the map's entries part by part, holding none of them: a large drawing's entries took more
  // memory than the map's bytes eightfold. Damage is told as read tells it; quiet: not told again, nor failed
  // on (a second walk of bytes walked once already).
  class Cursor
  {
  public:
    Cursor(const KaUInt8* p, std::size_t n, bool recover, std::vector<KaString>* pWarnings, bool quiet = false);
    // The next entry; false past the last one.
    bool next(Entry& entry)
    {
      // The common pair: a handle step of one byte and an offset step of one or two (an object of up to 8 KB).
      const KaUInt8* q = m_q;
      if (m_pEnd - q >= 3 && q[0] < 0x80)
      {
        KaUInt64 step = q[1];
        KaUInt8 last = q[1];
        std::size_t length = 2;
        if (last & 0x80)
        {
          last = q[2];
          step = (step & 0x7F) | (KaUInt64(last & 0x3F) << 7);
          length = 3;
        }
        else
          step &= 0x3F;
        if (!(last & 0x80))
        {
          m_handle += q[0];
          m_offset += (last & 0x40) ? -static_cast<KaInt64>(step) : static_cast<KaInt64>(step);
          m_q = q + length;
          entry.handle = m_handle;
          entry.offset = m_offset;
          return true;
        }
      }
      return nextSlow(entry);
    }

    // Bytes of the map read so far: an entry once given lies below.
    std::size_t at() const { return m_q ? static_cast<std::size_t>(m_q - m_p) : 0; }

  private:
    bool nextSlow(Entry& entry);
    bool openPart();
    const KaUInt8* m_p;
    std::size_t m_n;
    bool m_recover;
    bool m_quiet;
    std::vector<KaString>* m_pWarnings;
    std::size_t m_at = 0; // the part after the one being read
    int m_part = 0;
    const KaUInt8* m_q = nullptr;
    const KaUInt8* m_pEnd = nullptr;
    KaUInt64 m_handle = 0;
    KaInt64 m_offset = 0;
    bool m_done = false;
  };

  // Entries must rise by handle.
  static std::string write(const std::vector<Entry>& entries);
  // The same of the entries next gives one by one (false past the last), held nowhere.
  static std::string write(const std::function<bool(Entry&)>& next);
  // Reads the map from its bytes. A damaged part fails naming the object map, unless recover is on:
  // then its entries are still taken where they decode, it is named in pWarnings, and reading goes on.
  static std::vector<Entry> read(const KaUInt8* p, std::size_t n, bool recover, std::vector<KaString>* pWarnings);
};

#endif
