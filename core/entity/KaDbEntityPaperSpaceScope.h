#ifndef KA_DB_ENTITY_PAPER_SPACE_SCOPE_H
#define KA_DB_ENTITY_PAPER_SPACE_SCOPE_H

#include "KaDbObjectId.h"
#include "KaRootExport.h"

class KaDbDatabase;

// While it lives, the entities of the drawing written on this thread take its paper-space block
// from here: a writer asks for it once instead of once per entity. Nested scopes restore the outer one.
class KA_EXPORT KaDbEntityPaperSpaceScope
{
public:
  KaDbEntityPaperSpaceScope(const KaDbDatabase* pDb, const KaDbObjectId& paperSpaceId);
  ~KaDbEntityPaperSpaceScope();
  KaDbEntityPaperSpaceScope(const KaDbEntityPaperSpaceScope&) = delete;
  KaDbEntityPaperSpaceScope& operator=(const KaDbEntityPaperSpaceScope&) = delete;

  // True with the block of the scope when one is open for the drawing.
  static bool paperSpaceOf(const KaDbDatabase* pDb, KaDbObjectId& paperSpaceId);

private:
  const KaDbDatabase* m_pDb;
  KaDbObjectId m_paperSpaceId;
  const KaDbEntityPaperSpaceScope* m_pOuter;
};

#endif
