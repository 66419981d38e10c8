#ifndef KA_DB_LAYER_TABLE_RECORD_H
#define KA_DB_LAYER_TABLE_RECORD_H

#include "KaCmColor.h"
#include "KaCmTransparency.h"
#include "KaDbFixedClassMembers.h"
#include "KaDbHeaderTypes.h"
#include "KaDbSymbolTableRecord.h"

class KaDbLayerTableRecordImpl;

// A layer: the colour, linetype, lineweight, plot style, material and transparency entities on it take
// by layer, its on/off, frozen, locked and plot states, and the per-viewport overrides of the first five.
class KA_EXPORT KaDbLayerTableRecord : public KaDbSymbolTableRecord
{
public:
  KA_DB_DECLARE_FIXED_MEMBERS(KaDbLayerTableRecord);

  KaDbLayerTableRecord();

  // Layer names may begin with '*' (hidden layers); layer "0" of a drawing keeps its name.
  void setName(const KaString& name) override;
  using KaDbSymbolTableRecord::setName;

  bool isOff() const;
  void setIsOff(bool off);
  bool isFrozen() const;
  void setIsFrozen(bool frozen);
  bool isLocked() const;
  void setIsLocked(bool locked);
  // Never for a layer named Defpoints (any case).
  bool isPlottable() const;
  void setIsPlottable(bool plottable);
  bool VPDFLT() const;
  void setVPDFLT(bool frozen);
  bool isInUse() const;
  // The name begins with '*'.
  bool isHidden() const;
  void setIsHidden(bool hidden);
  static bool isHidden(const KaDbObjectId& id);
  bool isReconciled() const;
  void setIsReconciled(bool reconciled = true);
  static bool isReconciled(const KaDbObjectId& id);

  KaUInt16 colorIndex() const;
  // 5 (invalid input) outside 1..255.
  void setColorIndex(KaUInt16 index);
  KaCmColor color() const;
  // 5 for a colour a layer cannot take (by layer, by block, by pen, layer frozen, a bad index).
  void setColor(const KaCmColor& color);
  // A null linetype reads as Continuous.
  KaDbObjectId linetypeObjectId() const;
  void setLinetypeObjectId(const KaDbObjectId& id);
  KaDb::LineWeight lineWeight() const;
  void setLineWeight(KaDb::LineWeight lineWeight);
  KaString plotStyleName() const;
  KaDbObjectId plotStyleNameId() const;
  // The lookup's result: 0 found, 26 added as a new placeholder, 122, 288 or 2 unchanged.
  KaResult setPlotStyleName(const KaString& name);
  void setPlotStyleName(const KaDbObjectId& plotStyleId);
  // A null material reads as Global.
  KaDbObjectId materialId() const;
  void setMaterialId(const KaDbObjectId& id);
  KaCmTransparency transparency() const;
  // 122 without a database.
  KaResult setTransparency(const KaCmTransparency& transparency);
  KaString description() const;
  void setDescription(const KaString& description);

  // ---- Per-viewport overrides: the viewport's value where it has one (*pIsOverride true) ----
  KaCmColor color(const KaDbObjectId& viewportId, bool* pIsOverride = nullptr) const;
  KaDbObjectId linetypeObjectId(const KaDbObjectId& viewportId, bool* pIsOverride = nullptr) const;
  KaDb::LineWeight lineWeight(const KaDbObjectId& viewportId, bool* pIsOverride = nullptr) const;
  KaDbObjectId plotStyleNameId(const KaDbObjectId& viewportId, bool* pIsOverride = nullptr) const;
  KaString plotStyleName(const KaDbObjectId& viewportId, bool* pIsOverride = nullptr) const;
  KaCmTransparency transparency(const KaDbObjectId& viewportId, bool* pIsOverride = nullptr) const;
  void setColor(const KaCmColor& color, const KaDbObjectId& viewportId);
  void setLinetypeObjectId(const KaDbObjectId& id, const KaDbObjectId& viewportId);
  void setLineWeight(KaDb::LineWeight lineWeight, const KaDbObjectId& viewportId);
  void setPlotStyleName(const KaDbObjectId& plotStyleId, const KaDbObjectId& viewportId);
  // Without a live viewport the layer's own plot style; a failed lookup throws its result.
  void setPlotStyleName(const KaString& name, const KaDbObjectId& viewportId);
  void setTransparency(const KaCmTransparency& transparency, const KaDbObjectId& viewportId);
  void removeColorOverride(const KaDbObjectId& viewportId);
  void removeLinetypeOverride(const KaDbObjectId& viewportId);
  void removeLineWeightOverride(const KaDbObjectId& viewportId);
  void removePlotStyleOverride(const KaDbObjectId& viewportId);
  void removeTransparencyOverride(const KaDbObjectId& viewportId);
  void removeViewportOverrides(const KaDbObjectId& viewportId);
  void removeAllOverrides();
  bool hasOverrides(const KaDbObjectId& viewportId) const;
  bool hasAnyOverrides() const;

  KaResult subErase(bool erasing) override;
  KaResult subGetClassID(KaString* pClassId) const override;

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
  KaResult dxfInFields_R12(KaDbDxfFiler* pFiler) override;
  void dxfOutFields_R12(KaDbDxfFiler* pFiler) const override;

protected:
  explicit KaDbLayerTableRecord(KaDbLayerTableRecordImpl* pImpl);
};

using KaDbLayerTableRecordPtr = KaSmartPtr<KaDbLayerTableRecord>;

#endif
