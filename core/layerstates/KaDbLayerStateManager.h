#ifndef KA_DB_LAYER_STATE_MANAGER_H
#define KA_DB_LAYER_STATE_MANAGER_H

#include "KaDbLayerStateManagerReactor.h"
#include "KaArray.h"

class KaDbDatabase;
class KaDbLayerStateManagerImpl;
class KaStreamBuf;

// The named layer states of one drawing, kept as xrecords under "ACAD_LAYERSTATES" in the layer
// table's extension dictionary: save, restore, compare, list, rename, delete, and exchange through
// DXF-coded streams. Operations answer result codes; the storage's errors become their codes.
class KA_EXPORT KaDbLayerStateManager : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbLayerStateManager);

  enum LayerStateMask : KaUInt32
  {
    kLsOnOff = 0x1,
    kLsFrozen = 0x2,
    kLsLocked = 0x4,
    kLsPlottable = 0x8,
    kLsNewVpFrozen = 0x10,
    kLsColor = 0x20,
    kLsLinetype = 0x40,
    kLsLineWeight = 0x80,
    kLsPlotStyle = 0x100,
    kLsVpFrozen = 0x200,
    kLsTransparency = 0x400,
    kLsHidden = 0x8000,
    kLsAll = 0x7FF
  };

  KaDbLayerStateManager();
  ~KaDbLayerStateManager() override;

  KaDbDatabase* getDatabase() const;
  bool addReactor(KaDbLayerStateManagerReactor* pReactor);
  bool removeReactor(KaDbLayerStateManagerReactor* pReactor);

  KaDbObjectId layerStatesDictionaryId(bool createIfNotPresent = false);
  bool hasLayerState(const KaString& name);
  KaResult saveLayerState(const KaString& name, KaUInt32 mask, const KaDbObjectId& viewportId = KaDbObjectId());
  // A null mask applies the stored one; flags are LayerStateData::RestoreFlags.
  KaResult restoreLayerState(const KaString& name, const KaDbObjectId& viewportId = KaDbObjectId(),
                             int restoreFlags = 0, const KaUInt32* pMask = nullptr);
  KaResult setLayerStateMask(const KaString& name, KaUInt32 mask);
  KaResult getLayerStateMask(const KaString& name, KaUInt32& mask);
  KaResult setLayerStateDescription(const KaString& name, const KaString& description);
  KaResult getLayerStateDescription(const KaString& name, KaString& description);
  bool layerStateHasViewportData(const KaString& name);
  KaResult deleteLayerState(const KaString& name);
  KaResult renameLayerState(const KaString& oldName, const KaString& newName);
  // 67 for a stream that is no layer-state file (nothing changed); an existing name imports nothing.
  KaResult importLayerState(KaStreamBuf* pStream, KaString* pName = nullptr);
  KaResult exportLayerState(const KaString& name, KaStreamBuf* pStream);
  // Copying with the source's linetypes and plot styles needs the wblock of dictionary items: 3.
  KaResult importLayerStateFromDb(const KaString& name, KaDbDatabase* pSource);
  KaResult getLayerStateNames(KaArray<KaString>& names, bool includeHidden = true, bool includeDependent = true);
  KaResult getLastRestoredLayerState(KaString& name, KaDbObjectId& id);
  KaResult getLayerStateLayers(KaArray<KaString>& layers, const KaString& name, bool invert = false);
  bool compareLayerStateToDb(const KaString& name, const KaDbObjectId& viewportId);
  KaResult addLayerStateLayers(const KaString& name, const KaArray<KaDbObjectId>& layerIds);
  KaResult removeLayerStateLayers(const KaString& name, const KaArray<KaString>& layerNames);
  bool isDependentLayerState(const KaString& name);

private:
  friend class KaDbLayerStateManagerImpl;
  KaDbLayerStateManagerImpl* m_pImpl;
};

using KaDbLayerStateManagerPtr = KaSmartPtr<KaDbLayerStateManager>;

// The drawing's manager, made on first use and kept until the drawing goes; 122 for no drawing.
KA_EXPORT KaDbLayerStateManagerPtr kadbGetLayerStateManager(KaDbDatabase* pDb);

#endif
