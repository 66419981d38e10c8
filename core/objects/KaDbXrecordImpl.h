#ifndef KA_DB_XRECORD_IMPL_H
#define KA_DB_XRECORD_IMPL_H

#include "KaBinaryData.h"
#include "KaDbObjectImpl.h"
#include "KaResBuf.h"

#include <memory>

class KaDbXrecord;
class KaDbXrecordIteratorImpl;

// An xrecord's state: its chain encoded as one byte block, the merge style and the translate switch.
class KA_EXPORT KaDbXrecordImpl : public KaDbObjectImpl
{
public:
  static KaDbXrecordImpl* getImpl(const KaDbXrecord* pXrec);

  // A cursor of the block's layout at the first item (or at the end).
  std::unique_ptr<KaDbXrecordIteratorImpl> newCursor(bool atEnd = false) const;
  static std::unique_ptr<KaDbXrecordIteratorImpl> newCursor(KaBinaryData* pBlock, bool oldLayout, bool atEnd);

  // Every item as a new chain; a failure goes to the result when given (with the chain so far), else is thrown.
  KaResBufPtr decode(KaResult* pResult) const;
  // Appends the chain's items; 67 for items with codes outside 1..4999 or without value type. Values
  // the length fields cannot hold are refused before anything changes.
  KaResult append(const KaResBuf* pChain);
  // The block rewritten in the other layout, up to the first item that cannot be decoded.
  KaBinaryData transcoded(bool toOldLayout) const;

  int mergeStyle() const { return m_mergeStyle; }
  void setMergeStyle(int style) { m_mergeStyle = static_cast<KaUInt8>(style & 0x0F); }

  // The record's own groups start at its subclass marker; they may hold any code, so the common
  // reading must stop there.
  int dxfReadData(void* pFiler, int groupCode, void* pData) override
  {
    return groupCode == 100 ? kDxfStopReading : 0;
  }

  // DXF of versions that cannot hold every group code turns the record into a proxy (or drops it
  // without round-trip saving); the common conversion does not run for xrecords.
  bool decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  // True when every item's group code can be written to a DXF file of the version.
  bool codesFitDxfVersion(KaDb::DwgVersion version) const;
  // A saved layer state: a record of the layer table's "ACAD_LAYERSTATES" dictionary. Written to a 2000 DXF,
  // it leaves out its layers' transparency (440), which that version cannot hold, and stays a layer state.
  bool isLayerState() const;
  static bool leftOutOfDxf2000LayerState(int code) { return code >= 420 && code <= 998; }

  // Only its low four bits: setMergeStyle keeps no more.
  KaUInt8 m_mergeStyle = 1;
  bool m_xlateReferences = true;
  bool m_oldLayout = false;
  KaBinaryData m_data;
};

#endif
