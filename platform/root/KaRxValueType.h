#ifndef KA_RX_VALUE_TYPE_H
#define KA_RX_VALUE_TYPE_H

#include "KaRxObject.h"
#include "KaString.h"

// A type of value the property system carries: its name (its entry in the class dictionary), whether
// values copy as plain bytes, and how two values compare and one prints. A value type lives for the
// process once made; Desc<T> of a type gives its one value type (value) and takes it away again (del).
class KA_EXPORT KaRxValueType : public KaRxObject
{
public:
  KaRxValueType(const KaString& name, bool blittable) : m_name(name), m_blittable(blittable) {}

  const KaString& name() const { return m_name; }
  // False: values are copied, assigned and destroyed by their own operations, never as bytes.
  bool isBlittable() const { return m_blittable; }
  // Equality of two values of this type.
  virtual bool subEqualTo(const void* a, const void* b) const = 0;
  // The value's text; null: KaError with "Value instance is null".
  KaString toString(const void* pValue) const;

  void addRef() override {}
  void release() override {}

  template <class T>
  struct Desc;

protected:
  virtual KaString subToString(const void* pValue) const = 0;

private:
  KaString m_name;
  bool m_blittable;
};

#endif
