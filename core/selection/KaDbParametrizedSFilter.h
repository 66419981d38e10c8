#ifndef KA_DB_PARAMETRIZED_SFILTER_H
#define KA_DB_PARAMETRIZED_SFILTER_H

#include "KaDbSelectionFilter.h"
#include "KaResBuf.h"

#include <vector>

class KaDbDatabase;
class KaDbEntity;

// A selection filter written as result buffers in the group-code language of drawing files: groups
// that must match (text by wildcard, numbers by the relational operator of a preceding -4), -4 groups
// that open and close <AND, <OR, <XOR and <NOT groups, and -3 with 1001 for extended data. A malformed
// specification (an unknown -4 text, a group closed without its opener or with a wrong one, XOR without
// two operands, NOT without one, nesting beyond kMaxDepth, a test of -1, 5, 330 or 1000-2000) fails with
// KaError 68 when an entity is evaluated.
class KA_EXPORT KaDbParametrizedSFilter : public KaDbSelectionFilter
{
public:
  KA_DECLARE_MEMBERS(KaDbParametrizedSFilter);
  static constexpr std::size_t kMaxDepth = 1000;

  static KaSmartPtr<KaDbParametrizedSFilter> createObject(const KaResBuf* pChain, KaDbDatabase* pDb);
  // The filter of a selection: a result-buffer chain made a filter, a selection filter itself, or null;
  // pSpace gets the spaces a chain names. KaError 63 for an object of another kind.
  static KaDbSelectionFilterPtr selectionFilter(KaDbDatabase* pDb, const KaRxObject* pObject, int* pSpace);

  // Replaces the specification; codes are not checked here.
  void setSpecification(const KaResBuf* pChain, KaDbDatabase* pDb);
  // A copy; null for an empty one.
  KaResBufPtr specification() const;
  KaDbDatabase* database() const { return m_pDb; }
  // 0 when the specification has no group 67, 1 model space, 2 paper space, 3 both.
  int spaceToSearch() const { return m_flags & 3; }
  // Every group is one of 0, 6, 8, 60, 62, 67: tested on the entity's properties alone.
  bool isSimple() const { return (m_flags & 4) != 0; }

  // KaError 63 for an object that is no entity; the open error when it does not open.
  bool accept(const KaDbObjectId& id) const override;

private:
  bool acceptedBySimple(const KaDbEntity* pEntity) const;
  bool acceptedByComplex(const KaDbEntity* pEntity) const;

  std::vector<KaResBufPtr> m_spec;
  KaDbDatabase* m_pDb = nullptr; // not counted
  unsigned m_flags = 4;
};

using KaDbParametrizedSFilterPtr = KaSmartPtr<KaDbParametrizedSFilter>;

#endif
