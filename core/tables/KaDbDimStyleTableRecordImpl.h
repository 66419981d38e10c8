#ifndef KA_DB_DIM_STYLE_TABLE_RECORD_IMPL_H
#define KA_DB_DIM_STYLE_TABLE_RECORD_IMPL_H

#include "KaDbSymbolTableRecordImpl.h"
#include "KaDimensionInfo.h"

class KaDbDimStyleTableRecord;

class KA_EXPORT KaDbDimStyleTableRecordImpl : public KaDbSymbolTableRecordImpl
{
public:
  static KaDbDimStyleTableRecordImpl* getImpl(const KaDbDimStyleTableRecord* pRecord);

  // The whole record reset to the defaults of a measurement, or replaced in one assignment.
  void setDefVar(KaDb::MeasurementValue measurement);
  void setDimensionInfo(const KaDimensionInfo& info);
  const KaDimensionInfo& dimensionInfo() const { return m_info; }
  // The same on a record (its implementation reached through getImpl); a null record or block fails with
  // eNullObjectPointer.
  static void setDefVar(KaDbDimStyleTableRecord* pRecord, KaDb::MeasurementValue measurement);
  static void setDimensionInfo(KaDbDimStyleTableRecord* pRecord, const KaDimensionInfo* pInfo);

  // The record's variables through the dimension-variable audit, named by the record.
  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  // What a version cannot hold is named in the log.
  bool decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  // Arrow names of an older file become the ids of their blocks when the drawing has them.
  void composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;

  // Group 70 comes twice after the marker: the record's flags, then DIMTFILLCLR.
  void readGroup(KaDbDxfFiler* pFiler, int groupCode);
  // The arrow names of DIMBLK, DIMBLK1 and DIMBLK2 while no block record is known for them.
  void resolveArrowNames();
  // The built-in arrow blocks its names want and the drawing lacks, made (a save to a version that points
  // at block records).
  void makeBuiltInArrows(KaDbObject* pObject);

  KaDimensionInfo m_info;
  KaString m_arrowNames[3];
  bool m_dxfFlagsRead = false;
};

#endif
