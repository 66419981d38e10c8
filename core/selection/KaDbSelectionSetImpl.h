/*
 * Declares the storage behind a selection set and the helpers that keep it consistent. Every id in
 * the multimap stands exactly once in the id list, which alone decides the order of iteration and
 * the number of entities. Changes to either must go through the append, remove and clear methods,
 * which update both.
 */
#ifndef KA_DB_SELECTION_SET_IMPL_H
#define KA_DB_SELECTION_SET_IMPL_H

#include "KaDbSelectionSet.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

// The set: entries by id (several per id when methods added paths), and the ids in order of first entry.
class KA_EXPORT KaDbSelectionSetImpl : public KaDbSelectionSet
{
public:
  // Gives the multiset an ordering, taken from the path class itself.
  struct PathLess
  {
    bool operator()(const KaDbFullSubentPath& a, const KaDbFullSubentPath& b) const
    {
      return KaDbFullSubentPath::less(a, b);
    }
  };
  // One entry: a method and the paths it brought, with an ordered index of them once there are any.
  struct Info
  {
    // May be null, as for objects that a filter alone brought in.
    KaDbSelectionMethodPtr method;
    // In order of arrival; getSubentity counts along this list.
    std::vector<KaDbFullSubentPath> paths;
    // Holds the same paths as the list, for lookup without a linear search. It is a multiset
    // because paths equivalent under less may still differ under ==.
    std::multiset<KaDbFullSubentPath, PathLess> index;

    bool containsFsp(const KaDbFullSubentPath& path) const;
    void appendFsp(const KaDbFullSubentPath& path);
    void removeFsp(const KaDbFullSubentPath& path);
  };

  explicit KaDbSelectionSetImpl(KaDbDatabase* pDb) : m_pDb(pDb) {}

  KaDbDatabase* database() const override { return m_pDb; }
  int numEntities() const override { return static_cast<int>(m_ids.size()); }
  KaDbObjectIdArray objectIdArray() const override;
  KaSmartPtr<KaDbSelectionSetIterator> newIterator() const override;
  void append(const KaDbObjectId& id, const KaDbSelectionMethod* pMethod) override;
  void append(const KaDbObjectIdArray& ids, const KaDbSelectionMethod* pMethod) override;
  void append(const KaDbFullSubentPath& path, const KaDbSelectionMethod* pMethod) override;
  void append(const KaSelectionSet* pOther) override;
  void remove(const KaDbObjectId& id) override;
  void remove(const KaDbObjectIdArray& ids) override;
  void remove(const KaDbFullSubentPath& path) override;
  void remove(const KaSelectionSet* pOther) override;
  bool isMember(const KaDbObjectId& id) const override { return m_entries.count(id) != 0; }
  bool isMember(const KaDbFullSubentPath& path) const override;
  KaDbSelectionMethodPtr method(const KaDbObjectId& id) const override;
  KaDbSelectionMethodPtr method(const KaDbFullSubentPath& path) const override;
  int subentCount(const KaDbObjectId& id) const override;
  bool getSubentity(const KaDbObjectId& id, int index, KaDbFullSubentPath& path) const override;
  void clear() override;

  // The iterator reads this by position, so it refers to the live list and not to a copy.
  const std::vector<KaDbObjectId>& ids() const { return m_ids; }

private:
  // Called once the last entry of the id is gone.
  void dropId(const KaDbObjectId& id);

  KaDbDatabase* m_pDb; // not counted
  std::multimap<KaDbObjectId, Info> m_entries;
  std::vector<KaDbObjectId> m_ids;
};

#endif
