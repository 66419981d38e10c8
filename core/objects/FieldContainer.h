#ifndef KA_FIELD_CONTAINER_H
#define KA_FIELD_CONTAINER_H

#include "KaDbField.h"
#include "KaRxObjectImpl.h"

// Holds one field of an object that is not yet in a database: the field's id when the field was
// database-resident when it was set, otherwise the field object itself.
class FieldContainer : public KaRxObject
{
public:
  static KaSmartPtr<FieldContainer> createObject(KaDbField* pField, KaUInt64 sequence);

  const KaDbObjectId& id() const { return m_id; }
  // The order in which fields were set, kept across replacements and removals.
  KaUInt64 sequence() const { return m_sequence; }
  // The held field, or the id opened in the mode (null when it cannot be opened).
  KaDbObjectPtr getField(KaDb::OpenMode mode) const;

protected:
  FieldContainer() = default;

private:
  KaDbObjectId m_id;
  KaSmartPtr<KaDbField> m_pField;
  KaUInt64 m_sequence = 0;
};

#endif
