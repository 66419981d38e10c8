/*
 * Packs a font's style into one 32-bit word and reads it back. The setters for a single part clear
 * their own bits and leave the rest, so they can be called in any order. The typeface and file
 * name are stored beside the word and do not affect it.
 */
#ifndef KA_TTF_DESCRIPTOR_H
#define KA_TTF_DESCRIPTOR_H

#include "KaRootExport.h"
#include "KaString.h"

// A TrueType face as a text style names it: the typeface, the font file and one flags word
// (bits 0-7 pitch and family, 8-15 character set, 24 italic, 25 bold; other bits kept as given).
class KA_EXPORT KaTtfDescriptor
{
public:
  enum : KaUInt32
  {
    kItalic = 1u << 24,
    kBold = 1u << 25,
  };

  KaTtfDescriptor() = default;
  KaTtfDescriptor(const KaString& typeface, bool bold, bool italic, int charset, int pitchAndFamily)
      : m_typeface(typeface)
  {
    setFlags(bold, italic, charset, pitchAndFamily);
  }

  const KaString& typeface() const { return m_typeface; }
  void setTypeface(const KaString& typeface) { m_typeface = typeface; }
  const KaString& fileName() const { return m_fileName; }
  void setFileName(const KaString& fileName) { m_fileName = fileName; }

  KaUInt32 flags() const { return m_flags; }
  void setFlags(KaUInt32 flags) { m_flags = flags; }
  // Starts from zero, so bits 26 to 31 of an earlier word are lost, unlike with the single
  // setters. Bold with character set 238 and pitch 34 gives 0x0200EE22.
  void setFlags(bool bold, bool italic, int charset, int pitchAndFamily)
  {
    m_flags = 0;
    setBold(bold);
    setItalic(italic);
    setCharSet(charset);
    setPitchAndFamily(pitchAndFamily);
  }

  bool isBold() const { return (m_flags & kBold) != 0; }
  bool isItalic() const { return (m_flags & kItalic) != 0; }
  int charSet() const { return static_cast<int>((m_flags >> 8) & 0xFFu); }
  int pitchAndFamily() const { return static_cast<int>(m_flags & 0xFFu); }
  void setBold(bool on) { m_flags = on ? (m_flags | kBold) : (m_flags & ~KaUInt32(kBold)); }
  void setItalic(bool on) { m_flags = on ? (m_flags | kItalic) : (m_flags & ~KaUInt32(kItalic)); }
  // Masking before the shift keeps an oversized value out of the style bits: 0x1EE is stored as
  // 0xEE.
  void setCharSet(int charset) { m_flags = (m_flags & ~0xFF00u) | ((static_cast<KaUInt32>(charset) & 0xFFu) << 8); }
  void setPitchAndFamily(int value) { m_flags = (m_flags & ~0xFFu) | (static_cast<KaUInt32>(value) & 0xFFu); }

  // A file name alone still counts as empty.
  bool isEmpty() const { return m_typeface.isEmpty() && m_flags == 0; }

private:
  KaString m_typeface;
  KaString m_fileName;
  KaUInt32 m_flags = 0;
};

#endif
