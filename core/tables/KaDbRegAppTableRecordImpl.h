#ifndef KA_DB_REG_APP_TABLE_RECORD_IMPL_H
#define KA_DB_REG_APP_TABLE_RECORD_IMPL_H

#include "KaDbSymbolTableRecordImpl.h"

class KaDbRegAppTableRecord;

// One byte beyond the record base: carried by DWG, set by DXF group 71, never written to DXF.
class KA_EXPORT KaDbRegAppTableRecordImpl : public KaDbSymbolTableRecordImpl
{
public:
  static KaDbRegAppTableRecordImpl* getImpl(const KaDbRegAppTableRecord* pRecord);

  // An application keeps its name and never depends on an external reference.
  void setXrefBlockId(const KaDbObjectId&, KaDbSymbolTableRecord*) override {}
  bool mangleName(KaDb::DeepCloneType, KaDb::DuplicateRecordCloning, const KaString&, int, const KaString&) override
  {
    return false;
  }
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;

  KaUInt8 m_extra = 0;
  // What a DXF read met after the class's marker.
  bool m_dxfSawMarker = false;
  bool m_dxfSawName = false;
  bool m_dxfSawFlags = false;
};

#endif
