#ifndef KA_GI_LINETYPE_H
#define KA_GI_LINETYPE_H

#include "KaArray.h"
#include "KaGiLinetypeDash.h"

// A line pattern as drawing code takes it: the dashes and the total length of one repeat. The length is
// kept while it is known; a zero length, or a change of the dashes through this value, makes the next
// read sum the dashes again.
class KA_EXPORT KaGiLinetype
{
public:
  enum Flags : KaUInt32
  {
    kByBlock = 0x1,
    kByLayer = 0x2,
    kLengthValid = 0x4
  };

  KaGiLinetype() = default;

  KaUInt32 flags() const { return m_flags; }
  bool isByBlock() const { return (m_flags & kByBlock) != 0; }
  bool isByLayer() const { return (m_flags & kByLayer) != 0; }
  void setByBlock(bool on) { setFlag(kByBlock, on); }
  void setByLayer(bool on) { setFlag(kByLayer, on); }

  // The stored length while it is valid, else the sum of the dashes' absolute lengths (then kept).
  double patternLength() const;
  double storedPatternLength() const { return m_patternLength; }
  void setPatternLength(double length);

  int numDashes() const { return static_cast<int>(m_dashes.length()); }
  // Resizes the list (new dashes empty) and forgets the stored length.
  void setNumDashes(int count);
  // Dash `index` becomes an empty dash of that length; the stored length is forgotten.
  void setDashAt(int index, double length);

  const KaArray<KaGiLinetypeDash>& dashes() const { return m_dashes; }
  // The list itself: changes through it leave the stored length alone.
  KaArray<KaGiLinetypeDash>& dashes() { return m_dashes; }
  void setDashes(const KaArray<KaGiLinetypeDash>& dashes) { m_dashes = dashes; }

  bool operator==(const KaGiLinetype& other) const;

private:
  void setFlag(KaUInt32 flag, bool on) { m_flags = on ? m_flags | flag : m_flags & ~flag; }

  mutable KaUInt32 m_flags = kLengthValid;
  mutable double m_patternLength = 0.0;
  KaArray<KaGiLinetypeDash> m_dashes;
};

#endif
