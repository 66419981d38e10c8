/*
 * Wraps a field and fixes at creation how it is reached: one without an id stays held by pointer
 * from then on, and getField ignores the mode for it.
 */
#include "FieldContainer.h"

KaSmartPtr<FieldContainer> FieldContainer::createObject(KaDbField* pField, KaUInt64 sequence)
{
  KaSmartPtr<FieldContainer> p = KaRxObjectImpl<FieldContainer>::createObject();
  const KaDbObjectId id(KaDbObjectImpl::getImpl(pField)->m_id);
  if (id.isNull())
    p->m_pField = pField;
  else
    p->m_id = id;
  p->m_sequence = sequence;
  return p;
}

KaDbObjectPtr FieldContainer::getField(KaDb::OpenMode mode) const
{
  if (m_id.isNull())
    return KaDbObjectPtr(m_pField.get());
  return m_id.openObject(mode, false);
}
