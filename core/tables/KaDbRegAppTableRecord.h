#ifndef KA_DB_REG_APP_TABLE_RECORD_H
#define KA_DB_REG_APP_TABLE_RECORD_H

#include "KaDbFixedClassMembers.h"
#include "KaDbSymbolTableRecord.h"

// A registered application: extended data names its application by such a record's name. The drawing's
// own application "ACAD" refuses to be erased.
class KA_EXPORT KaDbRegAppTableRecord : public KaDbSymbolTableRecord
{
public:
  KA_DB_DECLARE_FIXED_MEMBERS(KaDbRegAppTableRecord);

  KaDbRegAppTableRecord();

  // 116 for the drawing's "ACAD" application.
  KaResult subErase(bool erasing) override;
  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  // 37 without a group 2, else 155 without a group 70 (what was read stays).
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
  void dxfOutFields_R12(KaDbDxfFiler* pFiler) const override;
};

using KaDbRegAppTableRecordPtr = KaSmartPtr<KaDbRegAppTableRecord>;

#endif
