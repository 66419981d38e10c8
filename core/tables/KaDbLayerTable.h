#ifndef KA_DB_LAYER_TABLE_H
#define KA_DB_LAYER_TABLE_H

#include "KaArray.h"
#include "KaDbFixedClassMembers.h"
#include "KaDbSymbolTable.h"

class KaDbLayerTableImpl;

// The drawing's layers; layer "0" comes first.
class KA_EXPORT KaDbLayerTable : public KaDbSymbolTable
{
public:
  KA_DB_DECLARE_FIXED_MEMBERS(KaDbLayerTable);

  KaDbLayerTable();

  // Marks each layer after the first as in use or not (referenced by nothing).
  void generateUsageData();
  bool hasUnreconciledLayers() const;
  KaResult getUnreconciledLayers(KaArray<KaDbObjectId>& ids) const;

  KaResult subGetClassID(KaString* pClassId) const override;
};

using KaDbLayerTablePtr = KaSmartPtr<KaDbLayerTable>;

#endif
