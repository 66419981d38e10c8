#ifndef KA_DB_LAYER_TABLE_RECORD_IMPL_TRANSPARENCY_CONTAINER_H
#define KA_DB_LAYER_TABLE_RECORD_IMPL_TRANSPARENCY_CONTAINER_H

#include "KaCmTransparency.h"
#include "KaRxObject.h"

// A layer's transparency as last read from or written to its extended data.
class KaDbLayerTableRecordImplTransparencyContainer : public KaRxObject
{
public:
  const KaCmTransparency& transparency() const { return m_transparency; }
  void setTransparency(const KaCmTransparency& transparency) { m_transparency = transparency; }

private:
  KaCmTransparency m_transparency;
};

#endif
