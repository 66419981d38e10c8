#ifndef KA_DB_UNDO_XLATE_FILER_H
#define KA_DB_UNDO_XLATE_FILER_H

#include "KaCopyFilerBase2.h"
#include "KaDbDwgCopyFiler.h"
#include "KaDbDwgFiler.h"
#include "KaStreamBuf.h"

#include <map>

class KaDbObject;

// Replays an id translation recorded for undo: the object is written into memory and read back, each
// id read passing through the map of the record (an id the map lacks stays). Extended data is not
// written by a filer of this kind, so its handles stay as they are.
class KA_EXPORT KaDbUndoXlateFiler : public KaDbDwgCopyFiler<KaCopyFilerBase2<KaDbDwgFiler, KaStreamBuf>>
{
public:
  explicit KaDbUndoXlateFiler(KaDbDatabase* pDb);
  ~KaDbUndoXlateFiler() override;

  KaDb::FilerType filerType() const override { return KaDb::kIdXlateFiler; }

  std::map<KaDbObjectId, KaDbObjectId>& idMap() { return m_map; }
  // The object must be open for write.
  void translateObjectIds(KaDbObject* pObject);

  KaDbObjectId rdSoftOwnershipId() override;
  KaDbObjectId rdHardOwnershipId() override;
  KaDbObjectId rdHardPointerId() override;
  KaDbObjectId rdSoftPointerId() override;

private:
  KaDbObjectId mapped(const KaDbObjectId& id) const;

  std::map<KaDbObjectId, KaDbObjectId> m_map;
};

#endif
