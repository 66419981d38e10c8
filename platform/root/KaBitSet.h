#ifndef KA_BIT_SET_H
#define KA_BIT_SET_H

#include "KaRefCounter.h"
#include "KaRootExport.h"

// A 32-bit word of flags. The Sync forms may run on several threads at once on the same word: each
// changes only the bits of its mask and never loses a bit another thread set meanwhile.
class KaBitSet
{
public:
  constexpr KaBitSet() = default;
  constexpr explicit KaBitSet(KaUInt32 value) : m_value(value) {}

  KaUInt32 flags(KaUInt32 mask = 0xFFFFFFFFu) const { return m_value & mask; }
  bool isSet(KaUInt32 mask) const { return (m_value & mask) != 0; }
  // The bits of the mask become those of the value.
  void setFlags(KaUInt32 value, KaUInt32 mask) { m_value = (m_value & ~mask) | (value & mask); }

  KaUInt32 flagsSync(KaUInt32 mask = 0xFFFFFFFFu) const { return __atomic_load_n(&m_value, __ATOMIC_SEQ_CST) & mask; }
  // Gives the word before the change.
  KaUInt32 setFlagsSync(KaUInt32 value, KaUInt32 mask) { return KaInterlockedSetField(&m_value, mask, value); }

private:
  volatile KaUInt32 m_value = 0;
};

#endif
