#ifndef KA_XDATA_ITERATOR_H
#define KA_XDATA_ITERATOR_H

#include "KaBinaryData.h"
#include "KaDbHandle.h"
#include "KaGePoint3d.h"
#include "KaResBuf.h"
#include "KaString.h"

class KaDbDxfFiler;
class KaXDataIteratorImpl;

// Typed cursor over packed extended-data items in a byte buffer it does not own. Every setter writes one
// item at the position without moving it: at the end it appends, elsewhere it replaces the item there.
class KaXDataIterator
{
public:
  // Owns a new pre-R21 implementation.
  KaXDataIterator();
  // Owns the given implementation.
  explicit KaXDataIterator(KaXDataIteratorImpl* pImpl);
  virtual ~KaXDataIterator();
  KaXDataIterator(const KaXDataIterator&) = delete;
  KaXDataIterator& operator=(const KaXDataIterator&) = delete;

  int curRestype() const;
  void start();
  void next();
  bool done() const;
  bool atEndOfApp() const;
  KaUInt32 position() const;
  void setPosition(KaUInt32 position);
  bool seek(int code, bool fromStart = false);
  bool seek(int code, const KaString& name, bool fromStart = false);
  void cut(KaUInt32 from, KaUInt32 to);

  KaString getString();
  KaDbHandle getHandle();
  bool getBool();
  KaInt8 getInt8();
  KaInt16 getInt16();
  KaInt32 getInt32();
  KaInt64 getInt64();
  // Zero, subnormal, infinite and not-a-number bytes read as 0.0.
  double getDouble();
  double getAngle();
  KaGePoint3d getPoint3d();
  KaBinaryData getBinaryChunk();

  void setString(int code, const KaString& value);
  void setHandle(int code, const KaDbHandle& value);
  void setBool(int code, bool value);
  void setInt8(int code, KaInt8 value);
  void setInt16(int code, KaInt16 value);
  void setInt32(int code, KaInt32 value);
  void setInt64(int code, KaInt64 value);
  void setDouble(int code, double value);
  void setAngle(int code, double value);
  void setPoint3d(int code, const KaGePoint3d& value);
  // More than 255 bytes do not fit the length byte: 5, nothing written.
  void setBinaryChunk(int code, const KaBinaryData& value);

  // The current item as a result buffer, then next; a code without value type ends the walk.
  virtual KaResBufPtr readItem(KaDbDatabase* pDb);
  // The buffer as an item, then next; a code without value type writes nothing.
  virtual void writeItem(const KaResBuf* pRb, KaDbDatabase* pDb);
  // One filer group as an item; false when the group cannot be an item (consumed all the same).
  bool dxfInItem(KaDbDxfFiler* pFiler);
  // The current item as one filer group; false, without moving, when it has no group form.
  bool dxfOutItem(KaDbDxfFiler* pFiler);

private:
  friend class KaXDataIteratorImpl;
  KaXDataIteratorImpl* m_pImpl;
};

#endif
