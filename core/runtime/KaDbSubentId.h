#ifndef KA_DB_SUBENT_ID_H
#define KA_DB_SUBENT_ID_H

#include "KaRootExport.h"
#include "KaString.h"

// A part of an entity: its kind and its index (a graphics marker in visual selection). Only kind 5 carries
// a text; giving another kind drops it.
class KA_EXPORT KaDbSubentId
{
public:
  static constexpr KaInt32 kTextType = 5;

  KaDbSubentId() = default;
  KaDbSubentId(KaInt32 type, KaInt64 index) : m_type(type), m_index(index) {}

  KaInt32 type() const { return m_type; }
  void setType(KaInt32 type);
  KaInt64 index() const { return m_index; }
  void setIndex(KaInt64 index) { m_index = index; }
  const KaString& text() const { return m_text; }
  // Kept only while the kind is 5.
  void setText(const KaString& text);

  bool operator==(const KaDbSubentId& other) const;
  bool operator!=(const KaDbSubentId& other) const { return !(*this == other); }

private:
  KaInt32 m_type = 0;
  KaInt64 m_index = 0;
  KaString m_text;
};

#endif
