#ifndef KA_DB_VIEW_TABLE_RECORD_IMPL_H
#define KA_DB_VIEW_TABLE_RECORD_IMPL_H

#include "KaDbAbstractViewTableRecordImpl.h"

class KaDbViewTableRecord;
class KaDbXrecord;

class KA_EXPORT KaDbViewTableRecordImpl : public KaDbAbstractViewTableRecordImpl
{
public:
  enum : KaUInt8
  {
    kPaperSpace = 0x01,
  };

  static KaDbViewTableRecordImpl* getImpl(const KaDbViewTableRecord* pRecord);

  bool isModelView() const override { return !isPaperSpaceView(); }
  bool isViewTableRecord() const override { return true; }
  bool isPaperSpaceView() const { return isFlagSet(kPaperSpace); }
  void setIsPaperSpaceView(bool paper) { setFlag(kPaperSpace, paper); }

  // The xrecords of the extension dictionary, made when create is set (null when missing otherwise).
  static KaSmartPtr<KaDbXrecord> viewInfo(KaDbObject* pRecord, bool create);
  static KaSmartPtr<KaDbXrecord> thumbnail(KaDbObject* pRecord, bool create);

  // A paper-space view holds lens length 50.
  void audit(KaDbAuditInfo* pAudit) override;
  // What DWG 2004 and older cannot hold goes into the round-trip xrecord, and comes back from it.
  bool decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  void composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;

  bool m_cameraPlottable = false;
  KaDbSoftPointerId m_liveSectionId;
  KaDbObjectId m_cameraId; // never filed
};

#endif
