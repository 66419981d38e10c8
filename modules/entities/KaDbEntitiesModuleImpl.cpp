#include "KaDbEntitiesModuleImpl.h"

#include "KaDbAuditInfo.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbObject.h"
#include "KaDbObjectNames.h"
#include "KaDbUtils.h"
#include "KaError.h"
#include "KaDbArc.h"
#include "KaDbCircle.h"
#include "KaDbEllipse.h"
#include "KaDbFace.h"
#include "KaDbShape.h"
#include "KaDbSpline.h"
#include "KaDbHatch.h"
#include "KaHatchPatternManager.h"
#include "KaDbSolid.h"
#include "KaDbText.h"
#include "KaDbAttribute.h"
#include "KaDbAttributeDefinition.h"
#include "KaDbTrace.h"
#include "KaDbLine.h"
#include "KaDbGroup.h"
#include "KaDbFcf.h"
#include "KaDbLeader.h"
#include "KaDbMText.h"
#include "KaDbMline.h"
#include "KaDbMlineStyle.h"
#include "KaDbPoint.h"
#include "KaDbRay.h"
#include "KaDbXline.h"
#include "KaDb2dPolyline.h"
#include "KaDb2dVertex.h"
#include "KaDb3dPolyline.h"
#include "KaDb3dPolylineVertex.h"
#include "KaDbFaceRecord.h"
#include "KaDbPolyFaceMesh.h"
#include "KaDbPolyFaceMeshVertex.h"
#include "KaDbPolygonMesh.h"
#include "KaDbPolygonMeshVertex.h"
#include "KaDbPolyline.h"
#include "KaDbDimension.h"
#include "KaDbRotatedDimension.h"
#include "KaDbAlignedDimension.h"
#include "KaDb2LineAngularDimension.h"
#include "KaDb3PointAngularDimension.h"
#include "KaDbDiametricDimension.h"
#include "KaDbRadialDimension.h"
#include "KaDbOrdinateDimension.h"
#include "KaDbAnnotScaleObjectContextData.h"
#include "KaDbBlkRefObjectContextData.h"
#include "KaDbEntityAnnotativePE.h"


void KaDbEntitiesModuleImpl::auditDatabase(KaDbDatabase* pDb, KaDbAuditInfo* pAuditInfo)
{
  if (!pDb || !pAuditInfo)
    throw KaError(eNullObjectPointer);
  const KaDb::OpenMode mode = pAuditInfo->fixErrors() ? KaDb::kForWrite : KaDb::kForRead;
  // The database object first: its default tables and dictionaries are what the other objects lean on.
  pDb->KaDbObject::audit(pAuditInfo); // the object base runs the record's own audit
  for (const KaDbObjectId& id : KaDbUtils::liveObjectIds(pDb))
  {
    if (id.isErased()) // erased by the audit of an object before it
      continue;
    try
    {
      KaDbObjectPtr pObject = id.openObject(mode);
      if (!pObject.isNull())
        pObject->audit(pAuditInfo);
    }
    catch (const KaError& e)
    {
      pAuditInfo->printError(kaDbGetObjectIdName(id), e.description(), KaString(L"Audit failed"), KaString());
      pAuditInfo->errorsFound(1);
    }
  }
  KaDbDatabaseFiling(pDb).auditFinal(pAuditInfo);
}

KaDbAuditInfo* KaDbEntitiesModuleImpl::newAuditInfo()
{
  return new KaDbAuditInfo;
}

// Parents before children; removed in the opposite order.
void KaDbEntitiesModuleImpl::rxInitEntities()
{
  KaDbLine::rxInit();
  KaDbPoint::rxInit();
  KaDbCircle::rxInit();
  KaDbArc::rxInit();
  KaDbSolid::rxInit();
  KaDbTrace::rxInit();
  KaDbFace::rxInit();
  KaDbRay::rxInit();
  KaDbXline::rxInit();
  // polylines (before the ellipse, whose R12 form is a 2D polyline)
  KaDbPolyline::rxInit();
  KaDb2dPolyline::rxInit();
  KaDb3dPolyline::rxInit();
  KaDbPolyFaceMesh::rxInit();
  KaDbPolygonMesh::rxInit();
  KaDb2dVertex::rxInit();
  KaDb3dPolylineVertex::rxInit();
  KaDbPolyFaceMeshVertex::rxInit();
  KaDbFaceRecord::rxInit();
  KaDbPolygonMeshVertex::rxInit();
  KaDbEllipse::rxInit();
  KaDbEllipse::rxInitR12Form();
  KaDbText::rxInit();
  KaDbShape::rxInit();
  // text: MTEXT (with its R12 form), multiline styles, groups, tolerances, leaders, multilines
  KaDbMText::rxInit();
  KaDbMText::rxInitR12Form();
  KaDbMlineStyle::rxInit();
  KaDbGroup::rxInit();
  KaDbFcf::rxInit();
  KaDbLeader::rxInit();
  KaDbLeader::rxInitR12Form();
  KaDbMline::rxInit();
  KaDbMline::rxInitR12Form();
  // attributes
  KaDbAttribute::rxInit();
  KaDbAttributeDefinition::rxInit();
  // splines and hatches
  KaDbSpline::rxInit();
  KaDbHatch::rxInit();
  KaHatchPatternManager::rxInit();
  // dimensions
  KaDbDimension::rxInit();
  KaDbRotatedDimension::rxInit();
  KaDbAlignedDimension::rxInit();
  KaDb2LineAngularDimension::rxInit();
  KaDb3PointAngularDimension::rxInit();
  KaDbDiametricDimension::rxInit();
  KaDbRadialDimension::rxInit();
  KaDbOrdinateDimension::rxInit();
  // annotative context data
  KaDbAnnotScaleObjectContextData::rxInit();
  KaDbBlkRefObjectContextData::rxInit();
  KaDbEntityAnnotativePE::attach();
}

void KaDbEntitiesModuleImpl::rxUninitEntities()
{
  // annotative context data
  KaDbEntityAnnotativePE::detach();
  KaDbBlkRefObjectContextData::rxUninit();
  KaDbAnnotScaleObjectContextData::rxUninit();
  // dimensions
  KaDbOrdinateDimension::rxUninit();
  KaDbRadialDimension::rxUninit();
  KaDbDiametricDimension::rxUninit();
  KaDb3PointAngularDimension::rxUninit();
  KaDb2LineAngularDimension::rxUninit();
  KaDbAlignedDimension::rxUninit();
  KaDbRotatedDimension::rxUninit();
  KaDbDimension::rxUninit();
  // splines and hatches
  KaHatchPatternManager::rxUninit();
  KaDbHatch::rxUninit();
  KaDbSpline::rxUninit();
  // attributes
  KaDbAttributeDefinition::rxUninit();
  KaDbAttribute::rxUninit();
  // text
  KaDbMline::rxUninitR12Form();
  KaDbMline::rxUninit();
  KaDbLeader::rxUninitR12Form();
  KaDbLeader::rxUninit();
  KaDbFcf::rxUninit();
  KaDbGroup::rxUninit();
  KaDbMlineStyle::rxUninit();
  KaDbMText::rxUninitR12Form();
  KaDbMText::rxUninit();
  KaDbShape::rxUninit();
  KaDbText::rxUninit();
  KaDbEllipse::rxUninitR12Form();
  KaDbEllipse::rxUninit();
  // polylines
  KaDbPolygonMeshVertex::rxUninit();
  KaDbFaceRecord::rxUninit();
  KaDbPolyFaceMeshVertex::rxUninit();
  KaDb3dPolylineVertex::rxUninit();
  KaDb2dVertex::rxUninit();
  KaDbPolygonMesh::rxUninit();
  KaDbPolyFaceMesh::rxUninit();
  KaDb3dPolyline::rxUninit();
  KaDb2dPolyline::rxUninit();
  KaDbPolyline::rxUninit();
  KaDbXline::rxUninit();
  KaDbRay::rxUninit();
  KaDbFace::rxUninit();
  KaDbTrace::rxUninit();
  KaDbSolid::rxUninit();
  KaDbArc::rxUninit();
  KaDbCircle::rxUninit();
  KaDbPoint::rxUninit();
  KaDbLine::rxUninit();
}

void KaDbEntitiesModuleImpl::initApp()
{
  rxInitEntities();
}

void KaDbEntitiesModuleImpl::uninitApp()
{
  rxUninitEntities();
}
