#include "KaDbEntitiesModuleImpl.h"

#include "KaDbAuditInfo.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbObject.h"
#include "KaDbObjectNames.h"
#include "KaDbUtils.h"
#include "KaDbDictionary.h"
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
#include "KaDbBlockReference.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbObjectIterator.h"
#include "KaDbTrace.h"
#include "KaDbLine.h"
#include "KaDbGroup.h"
#include "KaDbFcf.h"
#include "KaDbLeader.h"
#include "KaDbMText.h"
#include "KaDbMTextImpl.h"
#include "KaDbMline.h"
#include "KaDbMlineStyle.h"
#include "KaDbPoint.h"
#include "KaDbRay.h"
#include "KaDbXline.h"
#include "KaDb2dPolyline.h"
#include "KaDb2dPolylineImpl.h"
#include "KaDbSequenceEnd.h"
#include "KaDb2dVertex.h"
#include "KaDb3dPolyline.h"
#include "KaDb3dPolylineVertex.h"
#include "KaDbFaceRecord.h"
#include "KaDbPolyFaceMesh.h"
#include "KaDbPolyFaceMeshVertex.h"
#include "KaDbPolygonMesh.h"
#include "KaDbPolygonMeshVertex.h"
#include "KaDbPolyline.h"
#include "KaDbPolylineImpl.h"
#include "KaDbDimension.h"
#include "KaDbRotatedDimension.h"
#include "KaDbAlignedDimension.h"
#include "KaDb2LineAngularDimension.h"
#include "KaDb3PointAngularDimension.h"
#include "KaDbDiametricDimension.h"
#include "KaDbRadialDimension.h"
#include "KaDbOrdinateDimension.h"
#include "KaDbMLeader.h"
#include "KaDbMLeaderObjectContextData.h"
#include "KaDbMLeaderStyle.h"
#include "KaDbFieldIdSet.h"
#include "KaDbPurgePreventer.h"
#include "KaDbTableStyle.h"
#include "KaDbCellStyleMap.h"
#include "KaDbFieldObject.h"
#include "KaDbTableGeometry.h"
#include "KaDbTableContent.h"
#include "KaDbTable.h"
#include "KaDbDataTable.h"
#include "KaDbAnnotScaleObjectContextData.h"
#include "KaDbBlkRefObjectContextData.h"
#include "KaDbNestedPartGripsPE.h"
#include "KaDbCurvePartGripsPE.h"
#include "KaDbMeshPartGripsPE.h"
#include "KaDbEntityAnnotativePE.h"
#include "KaDbEntityObjectContextPE.h"
#include "KaDbMTextObjectContextData.h"
#include "KaDbTextObjectContextData.h"
#include "KaDbAlignedDimensionObjectContextData.h"
#include "KaDbAngularDimensionObjectContextData.h"
#include "KaDbDiametricDimensionObjectContextData.h"
#include "KaDbDimensionObjectContextData.h"
#include "KaDbFcfObjectContextData.h"
#include "KaDbHatchScaleContextData.h"
#include "KaDbLeaderObjectContextData.h"
#include "KaDbMTextAttributeObjectContextData.h"
#include "KaDbOrdinateDimensionObjectContextData.h"
#include "KaDbRadialDimensionLargeObjectContextData.h"
#include "KaDbRadialDimensionObjectContextData.h"
#include "KaDbRasterImage.h"
#include "KaDbRasterImageDef.h"
#include "KaDbRasterImageDefReactor.h"
#include "KaDbRasterVariables.h"
#include "KaDbWipeout.h"
#include "KaDbWipeoutVariables.h"
#include "KaDbUnderlayDefinition.h"
#include "KaDbPdfDefinition.h"
#include "KaDbDwfDefinition.h"
#include "KaDbDgnDefinition.h"
#include "KaDbUnderlayReference.h"
#include "KaDbPdfReference.h"
#include "KaDbDwfReference.h"
#include "KaDbDgnReference.h"
#include "KaDbArcDimension.h"
#include "KaDbArrowBlocks.h"
#include "KaDbRadialDimensionLarge.h"
#include "KaDbSun.h"
#include "KaDbLight.h"
#include "KaDbSubDMesh.h"
#include "KaDbHelix.h"
#include "KaDbDimAssoc.h"
#include "KaDbModelDocViewStyle.h"
#include "KaDbDetailViewStyle.h"
#include "KaDbSectionViewStyle.h"
#include "KaDbRenderSettings.h"
#include "KaDbOleFrame.h"
#include "KaDbOle2Frame.h"
#include "KaDbMentalRayRenderSettings.h"
#include "KaDbRapidRTRenderSettings.h"
#include "KaDbRenderEntry.h"
#include "KaDbRenderEnvironment.h"
#include "KaDbRenderGlobal.h"
#include "KaDbProxyObject.h"
#include "KaDbProxyEntity.h"
#include "KaDbProxyData.h"
#include "KaDbRegion.h"
#include "KaDb3dSolid.h"
#include "KaDbBody.h"
#include "KaDbPlaneSurface.h"
#include "KaDbExtrudedSurface.h"
#include "KaDbRevolvedSurface.h"
#include "KaDbSweptSurface.h"
#include "KaDbLoftedSurface.h"
#include "KaDbNurbSurface.h"
#include "KaDbSurface.h"
#include "KaDbSection.h"
#include "KaDbSectionManager.h"
#include "KaDbAssocAction.h"
#include "KaDbAssocDependency.h"
#include "KaDbAssocGeomDependency.h"
#include "KaDbAssocPersSubentManager.h"
#include "KaDbPersSubentManager.h"
#include "KaDbAssocNetwork.h"
#include "KaDbAssocAlignedDimActionBody.h"
#include "KaDbAssocVertexActionParam.h"
#include "KaDbAssocOsnapPointRefActionParam.h"
#include "KaDbEvalGraph.h"
#include "KaDbShBox.h"
#include "KaDbShHistory.h"
#include "KaDbShSweep.h"
#include "KaDbSectionSettings.h"
#include "KaDbSaveConversion.h"
#include "KaDbQuietOpen.h"
#include "KaDbQuietOrOpen.h"
#include "KaDbEntityLoadConversion.h"
#include "KaDbBlockTableRecordImpl.h"


void KaDbEntitiesModuleImpl::auditDatabase(KaDbDatabase* pDb, KaDbAuditInfo* pAuditInfo)
{
  if (!pDb || !pAuditInfo)
    throw KaError(eNullObjectPointer);
  const KaDb::OpenMode mode = pAuditInfo->fixErrors() ? KaDb::kForWrite : KaDb::kForRead;
  // The database object first: its default tables and dictionaries are what the other objects lean on.
  pDb->KaDbObject::audit(pAuditInfo); // the object base runs the record's own audit
  for (const KaDbObjectId& id : KaDbUtils::liveObjectIds(pDb))
  {
    try
    {
      // Most objects open and close without a hook or announcement. One erased by the audit of an object
      // before it does not open.
      const KaDbQuietOrOpen pObject(id, mode);
      if (!pObject.isNull())
        pObject->audit(pAuditInfo);
    }
    catch (const KaError& e)
    {
      pAuditInfo->printError(kaDbGetObjectIdName(id), e.description(), KaString(L"Audit failed"), KaString());
      pAuditInfo->errorsFound(1);
    }
  }
  // Once every insert has joined its block's list.
  KaDbBlockTableRecordImpl::auditInsertCycles(pDb, pAuditInfo);
  KaDbDatabaseFiling(pDb).auditFinal(pAuditInfo);
}

namespace
{
// The style "Standard" of a style dictionary: found, or made when missing (reported first when an audit
// context is given; made only when it fixes). A "Standard" of another class is kept and refused.
template <class Style, class Init>
KaDbObjectId verifyStandardStyle(KaDbDatabase* pDb, KaDbObjectId (KaDbDatabase::*dictionaryOf)(bool),
                                 const wchar_t* dictionaryName, const wchar_t* finding, KaDbAuditInfo* pAuditInfo,
                                 const Init& init)
{
  if (!pDb)
    throw KaError(eNullObjectPointer);
  const KaString name(L"Standard");
  KaDbDictionaryPtr pStyles = KaDbDictionary::cast((pDb->*dictionaryOf)(true).safeOpenObject(KaDb::kForRead).get());
  if (pStyles.isNull())
    throw KaError(eNotThatKindOfClass, KaString(dictionaryName));
  const KaDbObjectId found = pStyles->getAt(name);
  if (!found.isNull() && !found.isErased())
  {
    KaDbObjectPtr pFound = found.openObject(KaDb::kForRead);
    if (Style::cast(pFound.get()).isNull())
      throw KaError(eNotThatKindOfClass, KaString(dictionaryName) + L" entry \"Standard\"");
    return found;
  }
  if (pAuditInfo)
  {
    pAuditInfo->printError(kaDbGetObjectIdName(pStyles->objectId()), KaString(finding), KaString(),
                           pAuditInfo->fixErrors() ? KaString(L"Created") : KaString());
    pAuditInfo->errorsFound(1);
    if (!pAuditInfo->fixErrors())
      return KaDbObjectId();
    pAuditInfo->errorsFixed(1);
  }
  pStyles.release();
  KaDbDictionaryPtr pWrite = KaDbDictionary::cast((pDb->*dictionaryOf)(true).safeOpenObject(KaDb::kForWrite).get());
  KaSmartPtr<Style> pStyle = Style::createObject();
  const KaDbObjectId id = pWrite->setAt(name, pStyle.get());
  init(pStyle.get(), pDb->getMEASUREMENT() == KaDb::kMetric ? 1 : 0);
  return id;
}
} // namespace

KaDbObjectId KaDbEntitiesModuleImpl::verifyDefMLeaderStyle(KaDbDatabase* pDb, KaDbAuditInfo* pAuditInfo)
{
  return verifyStandardStyle<KaDbMLeaderStyle>(pDb, &KaDbDatabase::getMLeaderStyleDictionaryId, L"ACAD_MLEADERSTYLE",
                                               L"MLeaderStyle Standard missing", pAuditInfo,
                                               [](KaDbMLeaderStyle* p, int measurement) { p->initMLeaderStyle(measurement); });
}

KaDbObjectId KaDbEntitiesModuleImpl::verifyDefTableStyle(KaDbDatabase* pDb)
{
  return verifyStandardStyle<KaDbTableStyle>(pDb, &KaDbDatabase::getTableStyleDictionaryId, L"ACAD_TABLESTYLE",
                                             L"TableStyle Standard missing", nullptr,
                                             [](KaDbTableStyle* p, int measurement) { p->initTableStyle(measurement); });
}

void KaDbEntitiesModuleImpl::restoreAfterSave(KaDbDatabase* pDb)
{
  KaDbMTextImpl::restoreAfterSave(pDb);
}

bool KaDbEntitiesModuleImpl::mleaderStyleScale(const KaDbObject* pStyle, bool& annotative, double& scale)
{
  KaDbMLeaderStylePtr p = KaDbMLeaderStyle::cast(pStyle);
  if (p.isNull())
    return false;
  annotative = p->annotative();
  scale = p->scale();
  return true;
}

KaDbAuditInfo* KaDbEntitiesModuleImpl::newAuditInfo()
{
  return new KaDbAuditInfo;
}

KaDbObjectId KaDbEntitiesModuleImpl::arrowBlock(KaDbDatabase* pDb, const KaString& name)
{
  return kadbArrowBlock(pDb, name);
}

void KaDbEntitiesModuleImpl::appendAttributeToBlockRef(KaDbBlockReference* pBlockRef, const KaDbObjectId& blockId)
{
  if (!pBlockRef)
    throw KaError(eNullObjectPointer);
  const KaGeMatrix3d placement = pBlockRef->blockTransform();
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(blockId.safeOpenObject(KaDb::kForRead).get());
  if (pBlock.isNull())
    throw KaError(eNotThatKindOfClass);
  if (!pBlock->hasAttributeDefinitions())
    return;
  for (KaDbObjectIteratorPtr it = KaDbBlockTableRecordImpl::newEntityListIterator(pBlock.get()); !it->done(); it->step())
  {
    KaDbAttributeDefinitionPtr pDefinition = KaDbAttributeDefinition::cast(it->objectId().safeOpenObject(KaDb::kForRead).get());
    if (pDefinition.isNull() || pDefinition->isConstant())
      continue;
    KaDbAttributePtr pAttribute = KaDbAttribute::createObject();
    pBlockRef->appendAttribute(pAttribute.get());
    const KaResult res = pAttribute->setAttributeFromBlock(pDefinition.get(), placement);
    if (res != eOk)
      throw KaError(res);
  }
}

KaResult KaDbEntitiesModuleImpl::setTextContent(KaDbEntity* pEntity, const KaString& text, const KaDbObjectId& styleId,
                                                double height)
{
  if (!pEntity)
    return eNullObjectPointer;
  // Attributes are texts too, but what they show comes from their own records.
  if (pEntity->isA() != KaDbText::desc())
    return eNotThatKindOfClass;
  auto* pText = static_cast<KaDbText*>(pEntity);
  pText->setTextString(text);
  pText->setTextStyle(styleId);
  return pText->setHeight(height);
}

// Two lines by layer at +0.5 and -0.5 with the given linetype.
KaSmartPtr<KaDbMlineStyle> KaDbEntitiesModuleImpl::newDefaultMlineStyle(const KaDbObjectId& linetypeId)
{
  KaDbMlineStylePtr pStyle = KaDbMlineStyle::createObject();
  pStyle->initMlineStyle();
  while (pStyle->numElements() > 0)
    pStyle->removeElementAt(0);
  KaCmColor byLayer;
  byLayer.setColorMethod(KaCmEntityColor::kByLayer);
  pStyle->addElement(0.5, byLayer, linetypeId);
  pStyle->addElement(-0.5, byLayer, linetypeId);
  return pStyle;
}

namespace
{
// A light polyline converts itself only to go to or come back from the R12 form (a later version is asked).
bool polylineSavedAsIs(const KaDbObject* pObject)
{
  return !KaDbPolylineImpl::getImpl(static_cast<const KaDbPolyline*>(pObject))->m_r12Polyline;
}

// The frequent classes here whose save conversion is every entity's alone (none overrides it), and the light
// polyline while it has its own part nothing to do.
void markSavedAsIs(bool asIs)
{
  for (const KaRxClass* pClass : {KaDbLine::desc(), KaDbCircle::desc(), KaDbArc::desc(), KaDbPoint::desc(),
                                  KaDbText::desc(), KaDbAttribute::desc(), KaDbAttributeDefinition::desc(),
                                  KaDbFace::desc(), KaDbSolid::desc(), KaDbTrace::desc(), KaDbBlockReference::desc()})
    kadbSetSavedAsIs(pClass, asIs);
  kadbSetSavedAsIs(KaDbPolyline::desc(), asIs, &polylineSavedAsIs);
}

// The frequent classes here whose load conversion, owned objects and open and close hooks are every
// entity's (none overrides them).
void markComposedAsIs(bool asIs)
{
  for (const KaRxClass* pClass :
       {KaDbLine::desc(), KaDbCircle::desc(), KaDbArc::desc(), KaDbPoint::desc(), KaDbText::desc(),
        KaDbAttribute::desc(), KaDbAttributeDefinition::desc(), KaDbFace::desc(), KaDbSolid::desc(),
        KaDbTrace::desc(), KaDbPolyline::desc(), KaDbEllipse::desc(), KaDbSpline::desc(), KaDbMText::desc(),
        KaDbRay::desc(), KaDbXline::desc(), KaDbHatch::desc()})
    kadbSetComposedAsIs(pClass, asIs ? &kadbEntityComposedAsIs : nullptr);
}

// A marker read as a result-buffer list names the polyline it ends: a polyline without one takes it.
void adoptSequenceEnd(KaDbEntity* pPolyline, KaDbSequenceEnd* pSequenceEnd)
{
  KaDb2dPolylineImpl* p = KaDb2dPolylineImpl::getImpl(static_cast<KaDb2dPolyline*>(pPolyline));
  if (p->m_seqEndId.isNull() && !pSequenceEnd->objectId().isNull())
    p->m_seqEndId = pSequenceEnd->objectId();
}
} // namespace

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
  KaDbSequenceEnd::setPolylineHook(&adoptSequenceEnd);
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
  // multileaders, tables and fields
  KaDbMLeaderStyle::rxInit();
  KaDbFieldIdSet::rxInit();
  KaDbTableStyle::rxInit();
  // annotative context data
  KaDbAnnotScaleObjectContextData::rxInit();
  KaDbBlkRefObjectContextData::rxInit();
  // context data of annotative text, attributes and MTEXT
  KaDbTextObjectContextData::rxInit();
  KaDbMTextObjectContextData::rxInit();
  // context data of annotative dimensions, leaders, tolerances, hatches and multiline attributes
  KaDbDimensionObjectContextData::rxInit();
  KaDbAlignedDimensionObjectContextData::rxInit();
  KaDbAngularDimensionObjectContextData::rxInit();
  KaDbDiametricDimensionObjectContextData::rxInit();
  KaDbRadialDimensionObjectContextData::rxInit();
  KaDbRadialDimensionLargeObjectContextData::rxInit();
  KaDbOrdinateDimensionObjectContextData::rxInit();
  KaDbLeaderObjectContextData::rxInit();
  KaDbFcfObjectContextData::rxInit();
  KaDbHatchScaleContextData::rxInit();
  KaDbMTextAttributeObjectContextData::rxInit();
  // raster images, wipeouts and their settings (the core's frame variables reach the settings)
  KaDbRasterImageDef::rxInit();
  KaDbRasterImageDefReactor::rxInit();
  KaDbRasterVariables::rxInit();
  KaDbWipeoutVariables::rxInit();
  KaDbRasterVariables::rxInitFrameSettings();
  KaDbRasterImage::rxInit();
  KaDbWipeout::rxInit();
  // underlays and their definitions
  KaDbUnderlayDefinition::rxInit();
  KaDbPdfDefinition::rxInit();
  KaDbDwfDefinition::rxInit();
  KaDbDgnDefinition::rxInit();
  KaDbUnderlayReference::rxInit();
  KaDbPdfReference::rxInit();
  KaDbDwfReference::rxInit();
  KaDbDgnReference::rxInit();
  // arc-length and large radial dimensions
  KaDbArcDimension::rxInit();
  KaDbRadialDimensionLarge::rxInit();
  // 3D data and lighting: modeler entities, sun, lights, meshes, helixes (after the spline)
  KaDbModelerGeometry::rxInit();
  KaDbRegion::rxInit();
  KaDb3dSolid::rxInit();
  KaDbBody::rxInit();
  KaDbSun::rxInit();
  KaDbLight::rxInit();
  KaDbSubDMesh::rxInit();
  KaDbHelix::rxInit();
  // surfaces of the modeler, on its base
  KaDbSurface::rxInit();
  KaDbPlaneSurface::rxInit();
  KaDbExtrudedSurface::rxInit();
  KaDbRevolvedSurface::rxInit();
  KaDbSweptSurface::rxInit();
  KaDbLoftedSurface::rxInit();
  KaDbNurbSurface::rxInit();
  // section planes, their settings and manager
  KaDbSectionSettings::rxInit();
  KaDbSectionManager::rxInit();
  KaDbSection::rxInit();
  // proxies of files
  KaDbProxyObject::rxInit();
  KaDbProxyEntity::rxInit();
  // proxy data reached by the core (making and copying proxies)
  KaProxyStuff::setFinder(&KaDbProxyData::of);
  // dimension associations
  KaDbDimAssoc::rxInit();
  // view styles of model documentation
  KaDbModelDocViewStyle::rxInit();
  KaDbDetailViewStyle::rxInit();
  KaDbSectionViewStyle::rxInit();
  // render settings
  KaDbRenderSettings::rxInit();
  KaDbMentalRayRenderSettings::rxInit();
  KaDbRapidRTRenderSettings::rxInit();
  // multileader entities and their annotative context data
  KaDbMLeader::rxInit();
  KaDbMLeaderObjectContextData::rxInit();
  // OLE frames
  KaDbOleFrame::rxInit();
  KaDbOle2Frame::rxInit();
  // table cell style maps, fields and table contents
  KaDbCellStyleMap::rxInit();
  KaDbFieldObject::rxInit();
  KaDbTableGeometry::rxInit();
  KaDbTableContent::rxInit();
  // render environment, output settings and history entries
  KaDbRenderEnvironment::rxInit();
  KaDbRenderGlobal::rxInit();
  KaDbRenderEntry::rxInit();
  // table entities and tables of data
  KaDbTable::rxInit();
  KaDbDataTable::rxInit();
  // association framework and solid history
  KaDbAssocAction::rxInit();
  KaDbAssocNetwork::rxInit();
  KaDbAssocDependency::rxInit();
  KaDbAssocGeomDependency::rxInit();
  KaDbPersSubentManager::rxInit();
  KaDbAssocPersSubentManager::rxInit();
  KaDbAssocAlignedDimActionBody::rxInit();
  KaDbAssocVertexActionParam::rxInit();
  KaDbAssocOsnapPointRefActionParam::rxInit();
  KaDbEvalGraph::rxInit();
  KaDbShHistory::rxInit();
  KaDbShBox::rxInit();
  KaDbShSweep::rxInit();
  // the purge preventer of inserted dynamic blocks
  KaDbPurgePreventer::rxInit();
  // annotative extensions, once every class that takes them is registered (multileaders come late)
  KaDbEntityAnnotativePE::attach();
  KaDbEntityObjectContextPE::attach();
  KaDbCurvePartGripsPE::attach();
  KaDbNestedPartGripsPE::attach();
  KaDbMeshPartGripsPE::attach();
  markSavedAsIs(true);
  markComposedAsIs(true);
}

void KaDbEntitiesModuleImpl::rxUninitEntities()
{
  markSavedAsIs(false);
  markComposedAsIs(false);
  // extensions, before the classes they hang on go
  KaDbMeshPartGripsPE::detach();
  KaDbNestedPartGripsPE::detach();
  KaDbCurvePartGripsPE::detach();
  KaDbEntityObjectContextPE::detach();
  KaDbEntityAnnotativePE::detach();
  // the purge preventer of inserted dynamic blocks
  KaDbPurgePreventer::rxUninit();
  // association framework and solid history
  KaDbShSweep::rxUninit();
  KaDbShBox::rxUninit();
  KaDbShHistory::rxUninit();
  KaDbEvalGraph::rxUninit();
  KaDbAssocOsnapPointRefActionParam::rxUninit();
  KaDbAssocVertexActionParam::rxUninit();
  KaDbAssocAlignedDimActionBody::rxUninit();
  KaDbAssocPersSubentManager::rxUninit();
  KaDbPersSubentManager::rxUninit();
  KaDbAssocGeomDependency::rxUninit();
  KaDbAssocDependency::rxUninit();
  KaDbAssocNetwork::rxUninit();
  KaDbAssocAction::rxUninit();
  // render environment, output settings and history entries
  KaDbRenderEntry::rxUninit();
  KaDbRenderGlobal::rxUninit();
  KaDbRenderEnvironment::rxUninit();
  // table entities and tables of data
  KaDbDataTable::rxUninit();
  KaDbTable::rxUninit();
  // multileader entities and their annotative context data
  KaDbMLeaderObjectContextData::rxUninit();
  KaDbMLeader::rxUninit();
  // table cell style maps, fields and table contents
  KaDbTableContent::rxUninit();
  KaDbTableGeometry::rxUninit();
  KaDbFieldObject::rxUninit();
  KaDbCellStyleMap::rxUninit();
  // multileaders, tables and fields
  KaDbTableStyle::rxUninit();
  KaDbFieldIdSet::rxUninit();
  KaDbMLeaderStyle::rxUninit();
  // context data of annotative dimensions, leaders, tolerances, hatches and multiline attributes
  KaDbMTextAttributeObjectContextData::rxUninit();
  KaDbHatchScaleContextData::rxUninit();
  KaDbFcfObjectContextData::rxUninit();
  KaDbLeaderObjectContextData::rxUninit();
  KaDbOrdinateDimensionObjectContextData::rxUninit();
  KaDbRadialDimensionLargeObjectContextData::rxUninit();
  KaDbRadialDimensionObjectContextData::rxUninit();
  KaDbDiametricDimensionObjectContextData::rxUninit();
  KaDbAngularDimensionObjectContextData::rxUninit();
  KaDbAlignedDimensionObjectContextData::rxUninit();
  KaDbDimensionObjectContextData::rxUninit();
  // context data of annotative text, attributes and MTEXT
  KaDbMTextObjectContextData::rxUninit();
  KaDbTextObjectContextData::rxUninit();
  // annotative context data
  KaDbBlkRefObjectContextData::rxUninit();
  KaDbAnnotScaleObjectContextData::rxUninit();
  // underlays and their definitions
  KaDbDgnReference::rxUninit();
  KaDbDwfReference::rxUninit();
  KaDbPdfReference::rxUninit();
  KaDbUnderlayReference::rxUninit();
  KaDbDgnDefinition::rxUninit();
  KaDbDwfDefinition::rxUninit();
  KaDbPdfDefinition::rxUninit();
  KaDbUnderlayDefinition::rxUninit();
  // raster images, wipeouts and their settings
  KaDbWipeout::rxUninit();
  KaDbRasterImage::rxUninit();
  KaDbRasterVariables::rxUninitFrameSettings();
  KaDbWipeoutVariables::rxUninit();
  KaDbRasterVariables::rxUninit();
  KaDbRasterImageDefReactor::rxUninit();
  KaDbRasterImageDef::rxUninit();
  // arc-length and large radial dimensions
  KaDbRadialDimensionLarge::rxUninit();
  KaDbArcDimension::rxUninit();
  // OLE frames
  KaDbOle2Frame::rxUninit();
  KaDbOleFrame::rxUninit();
  // render settings
  KaDbRapidRTRenderSettings::rxUninit();
  KaDbMentalRayRenderSettings::rxUninit();
  KaDbRenderSettings::rxUninit();
  // view styles of model documentation
  KaDbSectionViewStyle::rxUninit();
  KaDbDetailViewStyle::rxUninit();
  KaDbModelDocViewStyle::rxUninit();
  // dimension associations
  KaDbDimAssoc::rxUninit();
  // proxy data reached by the core (making and copying proxies)
  KaProxyStuff::setFinder(nullptr);
  // proxies of files
  KaDbProxyEntity::rxUninit();
  KaDbProxyObject::rxUninit();
  // section planes, their settings and manager
  KaDbSection::rxUninit();
  KaDbSectionManager::rxUninit();
  KaDbSectionSettings::rxUninit();
  // surfaces of the modeler
  KaDbNurbSurface::rxUninit();
  KaDbLoftedSurface::rxUninit();
  KaDbSweptSurface::rxUninit();
  KaDbRevolvedSurface::rxUninit();
  KaDbExtrudedSurface::rxUninit();
  KaDbPlaneSurface::rxUninit();
  KaDbSurface::rxUninit();
  // 3D data and lighting
  KaDbHelix::rxUninit();
  KaDbSubDMesh::rxUninit();
  KaDbLight::rxUninit();
  KaDbSun::rxUninit();
  KaDbBody::rxUninit();
  KaDb3dSolid::rxUninit();
  KaDbRegion::rxUninit();
  KaDbModelerGeometry::rxUninit();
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
  KaDbSequenceEnd::setPolylineHook(nullptr);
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
