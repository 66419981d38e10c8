#ifndef KA_DB_ID_BUFFER_ITERATOR_H
#define KA_DB_ID_BUFFER_ITERATOR_H

#include "KaDbIdBuffer.h"
#include "KaDbIdBufferImpl.h"

// A walk over an id buffer; keeps the buffer alive. Reference counted (made by createObject).
class KA_EXPORT KaDbIdBufferIterator : public KaRxObject
{
public:
  explicit KaDbIdBufferIterator(KaDbIdBuffer* pBuffer);

  void start();
  bool done() const;
  void next();
  KaDbObjectId id() const;
  // On the first occurrence; past the end and false when absent.
  bool seek(const KaDbObjectId& id);
  // Needs the buffer open for write; then stands on the id that followed.
  void removeCurrentId();

  static KaSmartPtr<KaDbIdBufferIterator> createObject(KaDbIdBuffer* pBuffer);

private:
  KaDbIdBufferPtr m_pBuffer;
  KaDbIdBufferImpl::Position m_at;
};

using KaDbIdBufferIteratorPtr = KaSmartPtr<KaDbIdBufferIterator>;

#endif
