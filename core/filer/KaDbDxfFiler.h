#ifndef KA_DB_DXF_FILER_H
#define KA_DB_DXF_FILER_H

#include "KaBinaryData.h"
#include "KaDbFiler.h"
#include "KaDbHandle.h"
#include "KaDbObjectId.h"
#include "KaGePoint2d.h"
#include "KaGePoint3d.h"
#include "KaGeScale3d.h"
#include "KaGeVector2d.h"
#include "KaGeVector3d.h"
#include "KaRootExport.h"

#include <cstdint>
#include <cstring>
#include <string_view>

class KaResBuf;

// The text filer: groups of a code and a value. Readers give the value of the group that nextItem
// made current; writers write one group each. Callers without a precision of their own pass -1.
// The virtual operations keep this order: derived filers and outside modules rely on it.
// A filer that overrides the virtual rdString or wrBinaryChunk brings the base forms back into scope
// with a using-declaration.
class KaDbDxfFiler : public KaDbFiler
{
public:
  KA_DECLARE_MEMBERS(KaDbDxfFiler);

  // Everything below that is not pure fails with 4 unless a concrete filer supplies it, except
  // writeXDataStart (does nothing), includesDefaultValues (false) and the result-buffer operations.
  virtual void seek(KaInt64 offset, KaDb::FilerSeekType seekType);
  virtual KaUInt64 tell() const;
  virtual int precision() const;
  virtual void setPrecision(int decimalPlaces);
  // Called just before an object's extended-data groups.
  virtual void writeXDataStart();
  // Whether optional groups are written even when they hold their default.
  virtual bool includesDefaultValues() const;
  // True for an object this write leaves out: references to it (dictionary entries, reactors) go with it.
  virtual bool leavesOut(const KaDbObjectId& id) const;
  virtual bool atEOF();
  virtual bool atEndOfObject();
  virtual bool atExtendedData();
  // True when the next group is the subclass marker with that name, which it then consumes.
  virtual bool atSubclassData(const KaString& className);
  virtual bool atEmbeddedObjectStart();
  // The code of the next group, which becomes the current group.
  virtual int nextItem();
  // The next group as a new result buffer holding its code and value.
  virtual KaSmartPtr<KaResBuf> nextRb();
  // One result buffer written as a group.
  virtual void writeRb(const KaResBuf* pRb);
  // The next nextItem delivers the current group again.
  virtual void pushBackItem();

  virtual void rdString(KaString& value) = 0;
  virtual bool rdBool() = 0;
  virtual KaInt8 rdInt8() = 0;
  virtual KaInt16 rdInt16() = 0;
  virtual KaInt32 rdInt32() = 0;
  virtual KaInt64 rdInt64() = 0;
  virtual KaUInt8 rdUInt8() = 0;
  virtual KaUInt16 rdUInt16() = 0;
  virtual KaUInt32 rdUInt32() = 0;
  virtual KaUInt64 rdUInt64() = 0;
  virtual KaDbHandle rdHandle() = 0;
  virtual KaDbObjectId rdObjectId() = 0;
  virtual double rdAngle() = 0;
  virtual double rdDouble() = 0;
  virtual void rdPoint2d(KaGePoint2d& value) = 0;
  virtual void rdPoint3d(KaGePoint3d& value) = 0;
  virtual void rdVector2d(KaGeVector2d& value) = 0;
  virtual void rdVector3d(KaGeVector3d& value) = 0;
  virtual void rdScale3d(KaGeScale3d& value) = 0;
  virtual void rdBinaryChunk(KaBinaryData& value) = 0;

  // Moves the source's next group to this filer under the same code.
  virtual void copyItem(KaDbDxfFiler* pSource);

  virtual void wrName(int code, const KaString& value) = 0;
  virtual void wrString(int code, const KaString& value) = 0;
  virtual void wrBool(int code, bool value) = 0;
  virtual void wrInt8(int code, KaInt8 value) = 0;
  virtual void wrUInt8(int code, KaUInt8 value) = 0;
  virtual void wrInt16(int code, KaInt16 value) = 0;
  virtual void wrUInt16(int code, KaUInt16 value) = 0;
  virtual void wrInt32(int code, KaInt32 value) = 0;
  virtual void wrUInt32(int code, KaUInt32 value) = 0;
  virtual void wrInt64(int code, KaInt64 value) = 0;
  virtual void wrUInt64(int code, KaUInt64 value) = 0;
  virtual void wrHandle(int code, const KaDbHandle& value) = 0;
  virtual void wrObjectId(int code, const KaDbObjectId& value) = 0;
  virtual void wrAngle(int code, double value, int precision = -1) = 0;
  virtual void wrDouble(int code, double value, int precision = -1) = 0;
  virtual void wrPoint2d(int code, const KaGePoint2d& value, int precision = -1) = 0;
  virtual void wrPoint3d(int code, const KaGePoint3d& value, int precision = -1) = 0;
  virtual void wrVector2d(int code, const KaGeVector2d& value, int precision = -1) = 0;
  virtual void wrVector3d(int code, const KaGeVector3d& value, int precision = -1) = 0;
  virtual void wrScale3d(int code, const KaGeScale3d& value, int precision = -1) = 0;
  virtual void wrBinaryChunk(int code, const KaUInt8* pBuffer, KaUInt32 nBytes) = 0;
  // The current group's text as the UTF-8 bytes the filer holds, for comparing without making a string;
  // false (the default) for a filer that holds no such bytes.
  virtual bool currentText(std::string_view& utf8) const;

  KaString rdString();
  // A subclass marker (group 100): the one a reader above has read and handed down (pData), else the
  // group's text read here into the scratch string. Handing it down spares reading it again.
  const KaString& rdMarker(const void* pData, KaString& scratch)
  {
    if (pData)
      return *static_cast<const KaString*>(pData);
    rdString(scratch);
    return scratch;
  }
  // A subclass marker (group 100) compared with the class names of the readers it passes: read once, as
  // the filer's bytes where they are ASCII without a zero (no string made), else as the text handed down
  // (pData, as rdMarker takes it) or read here.
  class Marker
  {
  public:
    // Inline: made for each marker of every object. The bytes are judged only when a comparison needs it.
    Marker(KaDbDxfFiler* pFiler, const void* pData) : m_pFiler(pFiler)
    {
      if (pData)
        m_pText = static_cast<const KaString*>(pData);
      else if (!pFiler->currentText(m_bytes))
        readText();
    }
    ~Marker()
    {
      if (m_pText == &m_read)
        m_read.~KaString();
    }
    Marker(const Marker&) = delete;
    Marker& operator=(const Marker&) = delete;
    bool is(const wchar_t* name) const;
    // The same for a name of known length (L"..."sv): most names differ in length.
    bool is(std::wstring_view name) const;
    // The same for a name of ASCII characters without a zero ("..."sv): bytes equal to it are such
    // characters; bytes that differ differ as text too unless they are no plain ASCII (then the text decides).
    bool is(std::string_view asciiName) const
    {
      if (!m_pText)
      {
        if (m_bytes == asciiName)
          return true;
        settle();
        if (!m_pText)
          return false;
      }
      return isText(asciiName);
    }
    // For the reader below (pData): the text when one was made, else null (it looks at the bytes itself).
    void* handedDown() const
    {
      settle();
      return const_cast<KaString*>(m_pText);
    }

  private:
    // The bytes, where they are not ASCII without a zero, read as text.
    void settle() const
    {
      if (!m_settled && !m_pText)
        settleBytes();
    }
    void settleBytes() const;
    void readText() const;
    bool isText(std::string_view asciiName) const;

    KaDbDxfFiler* m_pFiler;
    mutable const KaString* m_pText = nullptr;
    std::string_view m_bytes;
    mutable bool m_settled = false;
    // Made only when the marker is read as text here (most are compared as the filer's bytes).
    union
    {
      mutable KaString m_read;
    };
  };
  void wrBinaryChunk(int code, const KaBinaryData& value);

  // Written when the value differs from the default, or when defaults are included. Doubles and
  // angles compare exactly (not-a-number always differs); points and vectors with the global tolerance.
  void wrBoolOpt(int code, bool value, bool defaultValue);
  void wrInt8Opt(int code, KaInt8 value, KaInt8 defaultValue);
  void wrUInt8Opt(int code, KaUInt8 value, KaUInt8 defaultValue);
  void wrInt16Opt(int code, KaInt16 value, KaInt16 defaultValue);
  void wrUInt16Opt(int code, KaUInt16 value, KaUInt16 defaultValue);
  void wrInt32Opt(int code, KaInt32 value, KaInt32 defaultValue);
  void wrUInt32Opt(int code, KaUInt32 value, KaUInt32 defaultValue);
  void wrInt64Opt(int code, KaInt64 value, KaInt64 defaultValue);
  void wrUInt64Opt(int code, KaUInt64 value, KaUInt64 defaultValue);
  void wrAngleOpt(int code, double value, double defaultValue, int precision = -1);
  void wrDoubleOpt(int code, double value, double defaultValue, int precision = -1);
  void wrPoint2dOpt(int code, const KaGePoint2d& value, const KaGePoint2d& defaultValue, int precision = -1);
  void wrPoint3dOpt(int code, const KaGePoint3d& value, const KaGePoint3d& defaultValue, int precision = -1);
  void wrVector2dOpt(int code, const KaGeVector2d& value, const KaGeVector2d& defaultValue, int precision = -1);
  void wrVector3dOpt(int code, const KaGeVector3d& value, const KaGeVector3d& defaultValue, int precision = -1);
  // Written when not empty, or when defaults are included.
  void wrStringOpt(int code, const KaString& value);
  // Written when not null, or when defaults are included.
  void wrObjectIdOpt(int code, const KaDbObjectId& value);

  // Group 100 with the class name: the start of a class's data.
  void wrSubclassMarker(const KaString& className);
  // Group 101 "Embedded Object".
  void wrEmbeddedObjectStart();
};

// Whether a text's bytes are ASCII without a zero: such bytes read as the same characters, one each. Inline: asked
// of nearly every marker and text a read takes. Every byte from 1 to 127: eight bytes a step, the last eight
// overlapping those looked at; a shorter text in two overlapping halves, or its first, middle and last bytes, the
// rest of the word ones.
inline bool kadbIsPlainAscii(std::string_view bytes)
{
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  const auto load = [](const char* p, std::size_t size) {
    std::uint64_t w = 0;
    std::memcpy(&w, p, size);
    return w;
  };
  const auto plain = [](std::uint64_t w) { return ((w | ((w - kOnes) & ~w)) & kHigh) == 0; };
  const char* p = bytes.data();
  const std::size_t n = bytes.size();
  if (n >= 8)
  {
    for (std::size_t i = 0; i + 8 < n; i += 8)
      if (!plain(load(p + i, 8)))
        return false;
    return plain(load(p + n - 8, 8));
  }
  if (n >= 4)
    return plain(load(p, 4) | load(p + n - 4, 4) << 32);
  if (n == 0)
    return true;
  return plain((kOnes & ~std::uint64_t(0xFFFFFF)) | load(p, 1) | load(p + n / 2, 1) << 8 | load(p + n - 1, 1) << 16);
}

#endif
