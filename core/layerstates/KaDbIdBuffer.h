#ifndef KA_DB_ID_BUFFER_H
#define KA_DB_ID_BUFFER_H

#include "KaArray.h"
#include "KaDbObject.h"
#include "KaRxMembers.h"

class KaDbIdBufferIterator;

// A filed list of object ids in insertion order, duplicates allowed: a layer index keeps one per layer.
class KA_EXPORT KaDbIdBuffer : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbIdBuffer);

  KaDbIdBuffer();

  int numIds() const;
  void addId(const KaDbObjectId& id);
  void addIds(const KaArray<KaDbObjectId>& ids);
  void removeAll();
  // Started.
  KaSmartPtr<KaDbIdBufferIterator> newIterator();

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbIdBufferPtr = KaSmartPtr<KaDbIdBuffer>;

#endif
