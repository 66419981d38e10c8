#ifndef KA_DB_LAYER_TABLE_RECORD_IMPL_H
#define KA_DB_LAYER_TABLE_RECORD_IMPL_H

#include "KaCmColor.h"
#include "KaDbLayerTableRecordImplTransparencyContainer.h"
#include "KaDbPlotStyleRef.h"
#include "KaDbSymbolTableRecordImpl.h"
#include "KaSmartPtr.h"

class KaDbDxfFiler;
class KaDbFiler;
class KaDbLayerTableRecord;

class KA_EXPORT KaDbLayerTableRecordImpl : public KaDbPlotStyleRef<KaDbSymbolTableRecordImpl>
{
public:
  enum LayerFlags : KaUInt8
  {
    kFrozen = 0x01,
    kFrozenInNewViewports = 0x02,
    kLocked = 0x04,
  };
  // The lineweight index of "default".
  static constexpr KaInt8 kDefaultLineWeightIndex = 31;

  KaDbLayerTableRecordImpl();
  static KaDbLayerTableRecordImpl* getImpl(const KaDbLayerTableRecord* pRecord);

  // Plain stores for the filers and the round trip: no check, notification or override record.
  void setPlottable(bool on) { m_plottable = on; }
  void setIsFrozen(bool on) { setFlag(kFrozen, on); }
  void setIsOff(bool on) { m_off = on; }
  void setIsLocked(bool on) { setFlag(kLocked, on); }
  void setIsFrozenVPDefault(bool on) { setFlag(kFrozenInNewViewports, on); }
  void setInUse(bool on) { m_inUse = on; }
  bool isFrozen() const { return isFlagSet(kFrozen); }
  bool isLocked() const { return isFlagSet(kLocked); }
  bool isFrozenVPDefault() const { return isFlagSet(kFrozenInNewViewports); }
  // The plottable field, but never for a layer named Defpoints.
  bool isPlottable() const;
  // Negative for an off layer when asked.
  KaInt16 getLayerColorIndex(bool signedForOff) const;

  // Continuous, respectively Global, for an unset id (stored when there is a database).
  KaDbObjectId linetypeId() override;
  KaDbObjectId materialId();
  void setMaterialId(const KaDbObjectId& id) { m_materialId = id; }
  const KaDbObjectId& storedMaterialId() const { return m_materialId; }

  const KaCmTransparency& cachedTransparency(const KaDbLayerTableRecord* pRecord);
  void dropTransparencyCache() { m_pTransparency.release(); }

  // Whether the layer has per-viewport overrides, computed once until the next change made here.
  bool hasAnyOverrides(const KaDbLayerTableRecord* pRecord);
  void clearOverridesFlags() { m_overrideFlags = 0; }

  // Layer names may begin with '*' (hidden layers).
  static int verifyName(const KaString& name, bool allowLeadingStar);
  // Layer "0" keeps its name.
  void setName(const KaString& name) override;
  // Hidden layers' names pass the audit.
  void verifyName(KaDbAuditInfo* pAudit) override;

  // A colour index read from a file: 1..255 stays, anything else becomes 7, reported.
  static void fixColorIndex(KaInt16& index, KaDbFiler* pFiler, KaDbObject* pRecord);

  void audit(KaDbAuditInfo* pAudit) override;
  bool decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  void composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;

  // The linetype name read while the drawing's linetype table is one this system does not model yet:
  // written back as read.
  KaString m_carriedLinetypeName;
  KaCmColor m_color;
  KaSmartPtr<KaDbLayerTableRecordImplTransparencyContainer> m_pTransparency;
  KaDbObjectId m_visualStyleId;
  KaDbObjectId m_materialId;
  KaInt8 m_lineWeightIndex = kDefaultLineWeightIndex;
  KaUInt8 m_overrideFlags = 0;
  bool m_plottable = true;
  bool m_off = false;
  bool m_inUse = true;
};

// A standard id of the drawing, null while the drawing's table of it is one this system does not
// model yet (carried by the file module).
KA_EXPORT KaDbObjectId kadbStandardIdOrNull(KaDbDatabase* pDb, KaDbObjectId (KaDbDatabase::*get)());
// A standard material of "ACAD_MATERIAL" by name, or null: never made, as a read of a record's material
// (a file write among them) must not change the drawing.
KA_EXPORT KaDbObjectId kadbStandardMaterialOrNull(KaDbDatabase* pDb, const wchar_t* name);

// Throws 5 for a colour a layer cannot take.
KA_EXPORT void kadbCheckLayerColor(const KaCmColor& color);

#endif
