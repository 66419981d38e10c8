#ifndef KA_DB_XREF_OBJECT_ID_H
#define KA_DB_XREF_OBJECT_ID_H

#include "KaDbHandle.h"
#include "KaDbObjectId.h"
#include "KaResBuf.h"

// An object that may live inside an external reference: the local id (the xref block for an object inside
// one) and the object's handle in the referenced drawing (null when the object is the host's own).
class KA_EXPORT KaDbXrefObjectId
{
public:
  KaDbXrefObjectId() = default;
  KaDbXrefObjectId(const KaDbObjectId& localId, const KaDbHandle& xrefHandle = KaDbHandle())
      : m_localId(localId), m_handle(xrefHandle)
  {
  }

  bool isXref() const { return !m_handle.isNull(); }
  bool isNull() const { return m_localId.isNull(); }
  const KaDbObjectId& localId() const { return m_localId; }
  const KaDbHandle& xrefHandle() const { return m_handle; }
  bool operator==(const KaDbXrefObjectId& other) const
  {
    return m_localId == other.m_localId && m_handle == other.m_handle;
  }

  // {102 "{AcDbXrefObjectId", 330 local id, 90 and 91 the halves of the byte-swapped handle, 102 "}"}.
  void serializeToResbuf(KaResBufPtr& pFirst, KaResBufPtr& pLast) const;
  // From the chain's start; pNext is left after "}" (null when the chain ends first, the id unchanged).
  // 68 for any other group or brace.
  void serializeFromResbuf(const KaResBuf* pChain, KaResBufPtr& pNext, KaDbDatabase* pDb);
  // pStart moves to the opening brace (null when none); pEnd to the closing one after it (null when none).
  static void seekToResbuf(KaResBufPtr& pStart, KaResBufPtr& pEnd);
  // The local id, or the object's id in the loaded referenced drawing (loading a block never tried);
  // null when the block is unloaded, cannot be loaded or has no such object.
  KaDbObjectId resolveObjectId() const;

private:
  KaDbObjectId m_localId;
  KaDbHandle m_handle;
};

#endif
