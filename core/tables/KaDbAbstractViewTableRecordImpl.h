#ifndef KA_DB_ABSTRACT_VIEW_TABLE_RECORD_IMPL_H
#define KA_DB_ABSTRACT_VIEW_TABLE_RECORD_IMPL_H

#include "KaDbSymbolTableRecordImpl.h"
#include "KaViInfo.h"

#include <vector>

class KaDbAbstractViewTableRecord;
class KaDbDictionary;
class KaDbDwgFiler;
class KaDbXrecord;
class KaResBuf;

// The view of a VIEW or VPORT record, its width and whether a UCS is saved with it.
class KA_EXPORT KaDbAbstractViewTableRecordImpl : public KaDbSymbolTableRecordImpl, public KaViInfo
{
public:
  static KaDbAbstractViewTableRecordImpl* getImpl(const KaDbAbstractViewTableRecord* pRecord);

  virtual bool isModelView() const { return true; }
  virtual bool isViewTableRecord() const { return false; }

  bool isUcsSavedWithViewport() const { return m_ucsSaved; }
  void setUcsSavedWithViewport(bool saved) { m_ucsSaved = saved; }
  double viewWidth() const { return m_width; }
  void setViewWidth(double width) { m_width = width; }
  void enableUcsSavedWithViewportForDbViewTableRecord()
  {
    if (isViewTableRecord())
      m_ucsSaved = true;
  }

  // The view part and the width.
  void audit(KaDbAuditInfo* pAudit) override;
  // The sun converts with the record.
  bool decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  void composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  void ownedIds(KaDbObjectIdArray& owned) const override;

  // Names the groups of the newer form a save to an older version leaves out (none: nothing said).
  static void warnGroupsLeftOut(KaDbObject* pObject, const std::vector<int>& codes, KaDb::DwgVersion version,
                                KaDb::SaveType saveType = KaDb::kDxf);
  // The groups of the view's render mode and UCS (2000 on) and of its 2007 properties (background,
  // visual style, sun, lighting, ambient colour) that say more than a record of an older file reads back.
  void ucsGroupsInUse(std::vector<int>& codes) const;
  // The saved UCS in DWG after R14, as VIEW and VPORT records file it.
  void dwgInUcs(KaDbDwgFiler* pFiler);
  void dwgOutUcs(KaDbDwgFiler* pFiler) const;
  // The end of a composeForLoad from the round-trip xrecord (pRecord, in pDict): what is left of its
  // chain stays in it, or the xrecord goes when nothing is left; then both are closed and the object
  // lets go of its extension dictionary.
  static void keepRoundTripRest(KaDbObject* pObject, KaSmartPtr<KaDbDictionary>& pDict,
                                KaSmartPtr<KaDbXrecord>& pRecord, const KaResBuf* pRest, KaDbDatabase* pDb);
  void viewPropertyGroupsInUse(std::vector<int>& codes, bool withAmbientColor) const;

  bool m_ucsSaved = false;
  double m_width = 1.0;
};

#endif
