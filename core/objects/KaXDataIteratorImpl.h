#ifndef KA_XDATA_ITERATOR_IMPL_H
#define KA_XDATA_ITERATOR_IMPL_H

#include "KaBinaryData.h"
#include "KaDbHandle.h"
#include "KaString.h"

#include <functional>
#include <string>
#include <string_view>

class KaXDataIterator;

// The layout-dependent half of an extended-data cursor: the pre-R21 item layout (narrow strings with a
// code-page byte). One code byte (code - 1000), then the value bytes; numbers little-endian, handles
// most significant byte first.
class KaXDataIteratorImpl
{
public:
  KaXDataIteratorImpl() = default;
  virtual ~KaXDataIteratorImpl() = default;
  KaXDataIteratorImpl(const KaXDataIteratorImpl&) = delete;
  KaXDataIteratorImpl& operator=(const KaXDataIteratorImpl&) = delete;

  static KaXDataIteratorImpl* getImpl(const KaXDataIterator* pIter);

  // The position given is also where start returns to.
  void init(KaBinaryData* pBuffer, KaUInt32 position, KaUInt32 end);
  void start();
  void next();
  // Value type of the current item's code (cached).
  int type();
  KaUInt8* data();
  void setTreatLayerNameAsHandle(bool on) { m_layerNamesAsHandles = on; }
  bool isTreatLayerNameAsHandle() const { return m_layerNamesAsHandles; }
  void clearCache() { m_dataSize = 0; m_type = -1; }
  // The layer reference the last DXF read or write could not resolve (the name read, or the handle
  // written), taken once; false when it resolved.
  bool takeUnresolvedLayer(KaString& what)
  {
    if (!m_layerUnresolved)
      return false;
    m_layerUnresolved = false;
    what = m_unresolvedLayer;
    return true;
  }
  void noteUnresolvedLayer(const KaString& what)
  {
    m_layerUnresolved = true;
    m_unresolvedLayer = what;
  }

  virtual KaUInt32 restypeSize() const { return 1; }
  // Size of the current value's bytes; 67 for a code without value type or bytes past the buffer.
  virtual KaUInt32 dataSize();
  virtual int curRestype() const;
  // 67 for a code the code byte cannot hold or that has no value type.
  virtual void setRestype(int code);
  // Makes room for a value of n bytes at the position (appending at the end).
  virtual void beforeWriteItem(KaUInt32 n);
  virtual KaString getString();
  virtual void setString(int code, const KaString& value);
  virtual KaDbHandle getHandle();
  virtual void setHandle(int code, const KaDbHandle& value);
  // Whether the current item is text held as a count, a code-page byte and narrow bytes.
  virtual bool holdsNarrowText();
  // The most bytes the count of a text item holds.
  virtual KaUInt32 maxTextBytes() const { return 0x7FFF; }
  // From the position to the end of the buffer, gives every narrow text the bytes recode makes of it and
  // the code-page byte; a text whose new bytes its count cannot hold keeps its old ones.
  void recodeText(const std::function<std::string(std::string_view)>& recode, int codePage);

  // Fails with 67 unless n bytes of the current value lie inside the buffer.
  void need(KaUInt32 n);
  // Fails with 67, changing nothing, for codes that cannot be stored.
  static void checkCode(int code);
  // Writes code and value bytes at the position; the position does not move.
  void writeRaw(int code, const void* pBytes, KaUInt32 n);
  KaUInt32 bufferSize() const;

  KaBinaryData* m_pBuffer = nullptr;
  KaUInt32 m_position = 0;
  KaUInt32 m_end = 0;
  KaUInt32 m_dataSize = 0;
  int m_type = -1; // -1: not yet known
  bool m_layerNamesAsHandles = false;
  bool m_layerUnresolved = false;
  KaString m_unresolvedLayer;
  KaUInt32 m_first = 0;
};

// Replaces the bytes [offset, offset + oldLength) by newLength bytes (new ones zero); keeps the rest.
void kaXDataSplice(KaBinaryData& bytes, KaUInt32 offset, KaUInt32 oldLength, KaUInt32 newLength);

// An application's block of extended data in the pre-R21 layout with its narrow text recoded as recodeText
// does; what follows damage in the block stays as it was.
std::string kaXDataRecodedBlock(std::string_view block, const std::function<std::string(std::string_view)>& recode,
                                int codePage);

#endif
