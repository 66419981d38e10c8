#ifndef KA_DB_INDEX_H
#define KA_DB_INDEX_H

#include "KaDbDate.h"
#include "KaDbObject.h"
#include "KaRxMembers.h"

class KaDbBlockChangeIterator;
class KaDbFilter;
class KaDbFilteredBlockIterator;
class KaDbIndexImpl;
class KaDbIndexUpdateData;

// An index over the entities of a block, kept in "ACAD_INDEX" of the block record's extension
// dictionary, stamped with the time of its last rebuild.
class KA_EXPORT KaDbIndex : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbIndex);

  KaDbIndex();

  // The base answers no filter: KaError 4.
  virtual KaSmartPtr<KaDbFilteredBlockIterator> newIterator(const KaDbFilter* pFilter) const;
  virtual void rebuildFull(KaDbIndexUpdateData* pData);
  virtual void rebuildModified(KaDbBlockChangeIterator* pChanges);

  // Local time.
  void setLastUpdatedAt(const KaDbDate& time);
  KaDbDate lastUpdatedAt() const;
  // Universal time.
  void setLastUpdatedAtU(const KaDbDate& time);
  KaDbDate lastUpdatedAtU() const;
  // Stamped no earlier than the drawing's TDUPDATE; false outside a database.
  bool isUptoDate() const;

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;

protected:
  explicit KaDbIndex(KaDbIndexImpl* pImpl);
};

using KaDbIndexPtr = KaSmartPtr<KaDbIndex>;

#endif
