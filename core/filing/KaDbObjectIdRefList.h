#ifndef KA_DB_OBJECT_ID_REF_LIST_H
#define KA_DB_OBJECT_ID_REF_LIST_H

#include "KaDb.h"
#include "KaDbObjectId.h"

#include <cstddef>
#include <vector>

// An id with the kind of reference through which it was reached: the items of the reference queue
// below and of the id list of a proxy's data.
struct KaDbTypedId
{
  KaDbObjectId id;
  KaDb::ReferenceType type = KaDb::kSoftPointerRef;
};

// First-in first-out queue of the references met while objects are read. One buffer that is reused:
// a load queues and takes references in the millions, so no item costs an allocation of its own.
class KaDbObjectIdRefList
{
public:
  void addReference(const KaDbObjectId& id, KaDb::ReferenceType type) { m_items.push_back({id, type}); }
  // The oldest pair, taken off the queue; a null id with type 0 when the queue is empty.
  KaDbTypedId getNextReference()
  {
    if (m_head == m_items.size())
      return KaDbTypedId();
    KaDbTypedId item = m_items[m_head++];
    if (m_head == m_items.size())
      clear();
    return item;
  }
  bool isEmpty() const { return m_head == m_items.size(); }
  std::size_t size() const { return m_items.size() - m_head; }
  void clear()
  {
    m_items.clear();
    m_head = 0;
  }

private:
  std::vector<KaDbTypedId> m_items;
  std::size_t m_head = 0;
};

#endif
