#ifndef KA_DB_LINETYPE_TABLE_RECORD_IMPL_H
#define KA_DB_LINETYPE_TABLE_RECORD_IMPL_H

#include "KaDbSymbolTableRecordImpl.h"
#include "KaGiLinetype.h"

class KaDbDatabase;
class KaDbLinetypeTableRecord;
class KaDbObject;

// The state of a linetype record: its pattern, description and alignment.
class KA_EXPORT KaDbLinetypeTableRecordImpl : public KaDbSymbolTableRecordImpl
{
public:
  static KaDbLinetypeTableRecordImpl* getImpl(const KaDbLinetypeTableRecord* pRecord);
  // Sets the number of dashes, keeping the first ones.
  static void resizeDashes(KaDbLinetypeTableRecord* pRecord, int count);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  void audit(KaDbAuditInfo* pAuditInfo) override;
  // The reserved records keep their names (case aside): 5 for any other.
  void setName(const KaString& name) override;
  // The base's rule; then the dependent shape files its dashes draw with, still without a reference, get
  // this record's.
  void adjustXrefDependenceFromDXF(KaDbSymbolTable* pTable) override;
  using KaDbSymbolTableRecordImpl::composeForLoad;
  // Takes the upright flags back from the round-trip xrecord an older DXF save left.
  void composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;

  KaGiLinetype m_pattern;
  KaString m_comments;
  KaUInt8 m_alignment = 'A';
  // While DXF is read: the dash the next groups describe, appended at the next 49 or at the end.
  KaGiLinetypeDash m_pendingDash;
  bool m_hasPendingDash = false;
  bool m_dxfWarned = false;

  // Around one DXF read of the pattern (either form): an empty pattern first, the pending dash last.
  void beginDxfPattern();
  void endDxfPattern();

  // The ratio of the annotation scale current for the record in the drawing given; false when none
  // answers. The annotation scales sit above the tables and install it when the core starts (null takes
  // it back); without it, no pattern is scaled for annotation.
  using AnnotationRatio = bool (*)(const KaDbDatabase* pDb, const KaDbObject* pRecord, double& ratio);
  static void setAnnotationRatio(AnnotationRatio pRatio);
  static AnnotationRatio annotationRatio();
};

#endif
