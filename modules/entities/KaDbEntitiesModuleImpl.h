#ifndef KA_DB_ENTITIES_MODULE_IMPL_H
#define KA_DB_ENTITIES_MODULE_IMPL_H

#include "KaDbEntitiesModule.h"
#include "KaRxNamedModule.h"

// The entity module: the drafting entity classes (registered at load, under their DXF names, so that
// the file module reads them through their classes), the audit of a whole drawing and the audit
// context of a recovering read.
class KaDbEntitiesModuleImpl : public KaRxNamedModule<KaDbEntitiesModule>
{
public:
  using KaRxNamedModule::KaRxNamedModule;

  // Every object of the drawing audits itself, in handle order; an object whose audit throws is
  // reported and the walk goes on, so one bad object cannot hide the findings on the others.
  void auditDatabase(KaDbDatabase* pDb, KaDbAuditInfo* pAuditInfo) override;
  KaDbAuditInfo* newAuditInfo() override;
  KaDbObjectId verifyDefMLeaderStyle(KaDbDatabase* pDb, KaDbAuditInfo* pAuditInfo) override;
  KaDbObjectId verifyDefTableStyle(KaDbDatabase* pDb) override;
  bool mleaderStyleScale(const KaDbObject* pStyle, bool& annotative, double& scale) override;
  KaDbObjectId arrowBlock(KaDbDatabase* pDb, const KaString& name) override;
  KaSmartPtr<KaDbMlineStyle> newDefaultMlineStyle(const KaDbObjectId& linetypeId) override;
  void appendAttributeToBlockRef(KaDbBlockReference* pBlockRef, const KaDbObjectId& blockId) override;
  KaResult setTextContent(KaDbEntity* pText, const KaString& text, const KaDbObjectId& styleId, double height) override;
  // KaDbEntitiesModuleCompose.cpp
  KaResult composeDecomposedAnnotative(KaDbEntity* pEntity) override;
  KaResult restoreHatchFromBlockReference(int saveType, const KaResBuf* pAcadData, KaDbObject* pObject) override;
  // KaDbEntitiesModuleExplode.cpp
  KaResult explodeBlockReference(const KaDbEntity* pReference, KaDbEntityPtrArray& pieces) override;
  KaResult explodeGeometry(const KaDbEntity* pEntity, KaDbEntityPtrArray& pieces) override;
  KaResult breakGeometry(const KaDbEntity* pEntity, const KaArray<double>& deviations, KaDbEntityPtrArray& pieces) override;
  // KaDbViewportClipper.cpp's work, through the viewport explode of the core.
  KaResult explodeViewport(const KaDbEntity* pViewport, const KaArray<int>& loopCounts,
                           const KaArray<KaGePoint3d>& loopPoints, const KaArray<const KaRxClass*>& unclipped,
                           KaDbEntityPtrArray& pieces) override;
  KaGeMatrix3d msWcsToPsWcs(const KaDbEntity* pViewport) override;
  // MTEXT columns merged for 2018 are linked again.
  void restoreAfterSave(KaDbDatabase* pDb) override;
  void initApp() override;
  void uninitApp() override;

  // The module's entity classes, registered and removed (also for tests that link them).
  static void rxInitEntities();
  static void rxUninitEntities();
};

#endif
