#ifndef LAYER_STATE_DATA_H
#define LAYER_STATE_DATA_H

#include "KaArray.h"
#include "KaCmColor.h"
#include "KaCmTransparency.h"
#include "KaDbObjectId.h"
#include "KaRootExport.h"
#include "KaString.h"

class KaDbDatabase;
class KaDbDxfFiler;
class KaDbLayerTableRecord;
class KaDbViewport;

// A named layer state in memory: per layer its states and properties, the mask of what a restore
// applies, and the layer that was current. Filed with ids (330, 331) through in-memory filers such as
// the xrecord's, and with names (8, 6, 2) through file filers, so exchange files fit any drawing.
class KA_EXPORT LayerStateData
{
public:
  enum EntryFlags : KaUInt32
  {
    kEntryOff = 0x1,
    kEntryFrozen = 0x2,
    kEntryLocked = 0x4,
    kEntryPlottable = 0x8,
    kEntryNewVpFrozen = 0x10,
    kEntryVpFrozen = 0x20
  };
  enum RestoreFlags : int
  {
    kRestoreOffOthers = 0x1,
    kRestoreFreezeOthers = 0x2,
    kRestoreAsVpOverrides = 0x4
  };

  class KA_EXPORT LayerState
  {
  public:
    void from(const KaDbLayerTableRecord* pLayer, const KaDbViewport* pViewport);
    void to(KaDbLayerTableRecord* pLayer, KaUInt32 mask, KaDbViewport* pViewport, bool asViewportOverrides) const;
    // 67 thrown when the entry does not begin with 8 or 330; true while items are left.
    bool dxfIn(KaDbDxfFiler* pFiler);
    void dxfOut(KaDbDxfFiler* pFiler) const;
    bool operator==(const LayerState& other) const;

    KaString name;
    KaUInt32 flags = 0;
    KaCmColor color;
    KaInt32 lineWeight = -3;
    KaString linetype;
    KaString plotStyle;
    KaCmTransparency transparency;
  };

  void from(const KaDbDatabase* pDb, KaUInt32 mask, const KaString& description, const KaDbViewport* pViewport);
  // The members' flags become (mask AND inFlags), the others' (mask AND outFlags), within the mask.
  void fromGroup(const KaDbDatabase* pDb, const KaArray<KaDbObjectId>& layerIds, KaUInt32 mask, KaUInt32 inFlags,
                 KaUInt32 outFlags);
  // Mask -1: the stored one. Layers the state names and the drawing lacks are skipped.
  void to(KaDbDatabase* pDb, KaUInt32 mask, KaDbViewport* pViewport, int restoreFlags) const;
  void createMissingLayersIn(KaDbDatabase* pDb) const;
  void dxfIn(KaDbDxfFiler* pFiler);
  void dxfOut(KaDbDxfFiler* pFiler) const;
  // Every entry of the stored state (this is the current one) matches by name, ignoring case, and
  // the current layers are equal.
  bool operator==(const LayerStateData& stored) const;

  // True for the file filers, which carry names instead of ids.
  static bool namesForm(const KaDbDxfFiler* pFiler);

  KaInt32 mask = -1;
  KaString description;
  bool savedWithViewport = false;
  KaString currentLayer;
  KaArray<LayerState> layers;
};

#endif
