#ifndef KA_DB_XRECORD_ITERATOR_IMPL_H
#define KA_DB_XRECORD_ITERATOR_IMPL_H

#include "KaResBuf.h"
#include "KaXDataIteratorImpl.h"

// Cursor over an xrecord's byte block in the old layout: a 16-bit little-endian group code per item,
// strings as byte count, code page and narrow bytes, handles as 8 little-endian bytes.
class KaDbXrecordIteratorImpl : public KaXDataIteratorImpl
{
public:
  KaUInt32 restypeSize() const override { return 2; }
  KaUInt32 dataSize() override;
  int curRestype() const override;
  void setRestype(int code) override;
  KaString getString() override;
  void setString(int code, const KaString& value) override;
  KaDbHandle getHandle() override;
  void setHandle(int code, const KaDbHandle& value) override;
  bool holdsNarrowText() override;
  KaUInt32 maxTextBytes() const override;

  // The value type an item of the code has in a block; ids only up to 4999, none for other codes.
  static int itemType(int code);
  // Bytes the value of the buffer takes in this layout; refuses values the length fields cannot hold.
  virtual KaUInt32 valueSize(const KaResBuf* pRb) const;

  bool done() const { return m_pBuffer == nullptr || m_position >= bufferSize(); }
  // The current item as a new buffer; null for a code without value type.
  KaResBufPtr getCurResbuf();
  // Writes the buffer as an item at the position and moves past it; a code without value type is refused.
  void writeResbuf(const KaResBuf* pRb);

protected:
  // Code and value bytes at the position, replacing the item there; the position does not move.
  void put(int code, const void* pBytes, KaUInt32 n);
  // Bytes from the value's start to the end of the block.
  KaUInt32 remaining() const;
};

#endif
