#ifndef KA_DB_BTR_OPT_LAYERS_CHECK_H
#define KA_DB_BTR_OPT_LAYERS_CHECK_H

#include "KaDbObjectId.h"

#include <map>

class KaDbEntity;
class KaDbObject;

// Which entities count towards a block's extents: with kSkipFrozen or kSkipOff those on frozen or
// switched-off layers do not. One per extents computation; each layer is looked at once.
class KA_EXPORT KaDbBTROptLayersCheck
{
public:
  enum Options : unsigned
  {
    kSkipFrozen = 0x1,
    kSkipOff = 0x2,
  };

  explicit KaDbBTROptLayersCheck(unsigned options) : m_options(options) {}

  bool needCheck() const { return m_options != 0; }
  bool check(const KaDbEntity* pEntity);
  // Any object: every one counts when nothing is tested, else only entities that pass.
  bool check(const KaDbObject* pObject);

private:
  unsigned m_options;
  std::map<KaDbObjectId, unsigned> m_results;
  KaDbObjectId m_lastLayer;
  unsigned m_lastResult = 0;
  bool m_hasLast = false;
};

#endif
