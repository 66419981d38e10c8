#ifndef KA_DB_LAYER_STATE_H
#define KA_DB_LAYER_STATE_H

#include "KaArray.h"
#include "KaDbObjectId.h"
#include "KaResult.h"
#include "KaSmartPtr.h"
#include "KaRootExport.h"
#include "KaString.h"

class KaDbDatabase;
class KaDbXrecord;
class KaStreamBuf;
class LayerStateData;


// The layer states of a drawing as stored: the dictionary "ACAD_LAYERSTATES" of the layer table's
// extension dictionary and one xrecord per state. Failures are thrown.
class KA_EXPORT KaDbLayerState
{
public:
  static KaDbObjectId dictionaryId(KaDbDatabase* pDb, bool createIfNotPresent = false);
  static bool has(KaDbDatabase* pDb, const KaString& name);
  // Open for write; null when missing and not created.
  static KaSmartPtr<KaDbXrecord> record(KaDbDatabase* pDb, const KaString& name, bool create);
  static void read(const KaDbXrecord* pRecord, KaDbDatabase* pDb, LayerStateData& data);
  // Replaces the record's items.
  static void write(KaDbXrecord* pRecord, KaDbDatabase* pDb, const LayerStateData& data);

  static void save(KaDbDatabase* pDb, const KaString& name, KaUInt32 mask, const KaDbObjectId& viewportId);
  static void restore(KaDbDatabase* pDb, const KaString& name, int restoreFlags, KaUInt32 mask,
                      const KaDbObjectId& viewportId);
  static void remove(KaDbDatabase* pDb, const KaString& name);
  static void rename(KaDbDatabase* pDb, const KaString& oldName, const KaString& newName);
  // 38 thrown for a missing state; 68 when the record lacks the item.
  static void setMask(KaDbDatabase* pDb, const KaString& name, KaUInt32 mask);
  static KaUInt32 mask(KaDbDatabase* pDb, const KaString& name);
  static void setDescription(KaDbDatabase* pDb, const KaString& name, const KaString& description);
  static KaString description(KaDbDatabase* pDb, const KaString& name);
  static bool hasViewportData(KaDbDatabase* pDb, const KaString& name);
  static KaResult saveGroup(KaDbDatabase* pDb, const KaString& name, const KaArray<KaDbObjectId>& layerIds,
                            KaUInt32 mask, KaUInt32 inFlags, KaUInt32 outFlags);
  static KaResult addLayerStateLayers(const KaString& name, KaArray<KaDbObjectId> layerIds);
  static KaResult removeLayerStateLayers(KaDbDatabase* pDb, KaString name, const KaArray<KaString>& layerNames);

  // One state as a DXF-coded stream, with names instead of ids. 38 for a missing state.
  static void exportData(KaDbDatabase* pDb, const KaString& name, KaStreamBuf* pStream);
  // True when a state of the name read exists already (nothing imported). A stream that is no
  // layer-state file throws 67 saying where; the drawing is changed only once the whole state is read.
  static bool importData(KaDbDatabase* pDb, KaStreamBuf* pStream, KaString* pName);
};

#endif
