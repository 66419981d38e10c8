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
#include "KaDbTrace.h"
#include "KaDbLine.h"
#include "KaDbPoint.h"
#include "KaDbRay.h"
#include "KaDbXline.h"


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
  KaDbEllipse::rxInit();
  KaDbEllipse::rxInitR12Form();
  KaDbText::rxInit();
  KaDbShape::rxInit();
  // splines and hatches
  KaDbSpline::rxInit();
  KaDbHatch::rxInit();
  KaHatchPatternManager::rxInit();
}

void KaDbEntitiesModuleImpl::rxUninitEntities()
{
  // splines and hatches
  KaHatchPatternManager::rxUninit();
  KaDbHatch::rxUninit();
  KaDbSpline::rxUninit();
  KaDbShape::rxUninit();
  KaDbText::rxUninit();
  KaDbEllipse::rxUninitR12Form();
  KaDbEllipse::rxUninit();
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
