#ifndef KA_DB_ENTITY_PAPER_SPACE_SCOPE_H
#define KA_DB_ENTITY_PAPER_SPACE_SCOPE_H

#include "KaDbObjectId.h"
#include "KaRootExport.h"

class KaDbDatabase;

// While it lives, the entities of the drawing written on this thread take its paper-space (and
// model-space) block from here: a writer asks for them once instead of once per entity. Nested scopes
// restore the outer one.
class KA_EXPORT KaDbEntityPaperSpaceScope
{
public:
  KaDbEntityPaperSpaceScope(const KaDbDatabase* pDb, const KaDbObjectId& paperSpaceId,
                            const KaDbObjectId& modelSpaceId);
  ~KaDbEntityPaperSpaceScope();
  KaDbEntityPaperSpaceScope(const KaDbEntityPaperSpaceScope&) = delete;
  KaDbEntityPaperSpaceScope& operator=(const KaDbEntityPaperSpaceScope&) = delete;

  // True with the blocks of the scope when one is open for the drawing.
  static bool spacesOf(const KaDbDatabase* pDb, KaDbObjectId& paperSpaceId, KaDbObjectId& modelSpaceId);

  // The linetype an entity of the drawing found to be ByLayer, kept for the next ones (the tables do not
  // change while the drawing is written): whether the id is the one kept, and keeping one.
  static bool isKnownByLayerLinetype(const KaDbDatabase* pDb, const KaDbObjectId& linetypeId);
  static void keepByLayerLinetype(const KaDbDatabase* pDb, const KaDbObjectId& linetypeId);

private:
  const KaDbDatabase* m_pDb;
  KaDbObjectId m_paperSpaceId;
  KaDbObjectId m_modelSpaceId;
  KaDbObjectId m_byLayerLinetypeId;
  KaDbEntityPaperSpaceScope* m_pOuter;
};

#endif
