#ifndef KA_DB_RECOMPOSE_SET_H
#define KA_DB_RECOMPOSE_SET_H

#include "KaDbObjectId.h"

#include <set>

class KaDbDatabase;

// Name of the named-objects dictionary entry that carries the set inside a drawing.
extern KA_EXPORT const wchar_t ACDB_RECOMPOSE_DATA[];

// The objects that were decomposed to be saved in an older format and are composed again at the next
// load; ordered by id, without duplicates. Travels in the drawing as an xrecord of the named-objects
// dictionary: group 90 with 1, then group 330 per id.
class KA_EXPORT KaDbRecomposeSet
{
public:
  void add(const KaDbObjectId& id)
  {
    if (!id.isNull())
      m_ids.insert(id);
  }
  void remove(const KaDbObjectId& id) { m_ids.erase(id); }
  bool has(const KaDbObjectId& id) const { return m_ids.count(id) != 0; }
  const std::set<KaDbObjectId>& ids() const { return m_ids; }
  void clear() { m_ids.clear(); }
  bool isEmpty() const { return m_ids.empty(); }
  std::size_t size() const { return m_ids.size(); }

  // Writes the set into the drawing; an empty set removes the entry (and erases its xrecord).
  void save(KaDbDatabase* pDb) const;
  // Adds the objects the drawing's entry names, then removes the entry and erases its xrecord.
  void load(KaDbDatabase* pDb);

private:
  std::set<KaDbObjectId> m_ids;
};

#endif
