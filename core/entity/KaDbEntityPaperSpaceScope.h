#ifndef KA_DB_ENTITY_PAPER_SPACE_SCOPE_H
#define KA_DB_ENTITY_PAPER_SPACE_SCOPE_H

#include "KaDbObjectId.h"
#include "KaRootExport.h"
#include "KaString.h"

#include <vector>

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

  // The scope open for the drawing on this thread, or null: an entity asks once for all it needs.
  static KaDbEntityPaperSpaceScope* of(const KaDbDatabase* pDb);
  const KaDbObjectId& paperSpaceId() const { return m_paperSpaceId; }
  const KaDbObjectId& modelSpaceId() const { return m_modelSpaceId; }
  // Whether the two blocks are one by their ids' comparison, asked once for the scope.
  bool spacesAreOne() const { return m_spacesAreOne; }
  bool isKnownByLayerLinetype(const KaDbObjectId& linetypeId) const;
  void keepByLayerLinetype(const KaDbObjectId& linetypeId) { m_byLayerLinetypeId = linetypeId; }

  // The name of a symbol record (layer, text style, block) entities wrote lately, as the record holds it
  // (the same stub: the same name, the record is not changed or erased while the drawing is written);
  // null for another record.
  const KaString* knownRecordName(const KaDbObjectId& recordId) const;
  void keepRecordName(const KaDbObjectId& recordId, const KaString* pName);
  // A record's name read in place (KaDbSymUtil::residentSymbolName), through the names the scope keeps
  // (pScope may be null): null where the record is null or erased, or is to be opened to be read.
  static const KaString* residentRecordName(KaDbEntityPaperSpaceScope* pScope, const KaDbObjectId& recordId);

  // A loss the version cannot hold is named once a file: true the first time the kind is asked of the
  // drawing's write (and always without a scope, where each entity is written on its own).
  static bool firstOfKind(const KaDbDatabase* pDb, const KaString& kind);

private:
  std::vector<KaString> m_kindsNamed;
  const KaDbDatabase* m_pDb;
  KaDbObjectId m_paperSpaceId;
  KaDbObjectId m_modelSpaceId;
  KaDbObjectId m_byLayerLinetypeId;
  bool m_spacesAreOne;
  struct RecordName
  {
    const void* pStub = nullptr;
    const KaString* pName = nullptr;
  };
  // Sets of four by the stub's address, the last kept first: a record whose address met another's in a
  // single slot was looked up again for every entity.
  static constexpr unsigned kRecordSets = 16;
  static constexpr unsigned kRecordWays = 4;
  static unsigned setOf(const void* pStub);
  RecordName m_recordNames[kRecordSets][kRecordWays];
  KaDbEntityPaperSpaceScope* m_pOuter;
};

#endif
