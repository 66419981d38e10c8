/*
 * Connects entities to the graphics system: fills in their drawing traits, passes changes and
 * highlighting to the graphics model, measures extents by drawing, and makes the picture saved for
 * readers that lack a class. Highlighting, listing and subentity calls ask for an overrule first;
 * if there is one, its answer replaces that of the entity's own sub method. The default sub
 * methods for subentities answer eNotApplicable or a null pointer, so a class supports only what
 * it overrides. The model is reached through the entity's graphics node, and without a node or a
 * model the notices and highlighting are skipped.
 */
#include "KaDbGsPath.h"
#include "KaDbEntityWithGrDataPE.h"
#include "KaDbHighlightOverrule.h"
#include "KaDbSubentityOverrule.h"
#include "KaDbPropertiesOverrule.h"
#include "KaGsModel.h"
#include "KaDbEntity.h"
#include "KaDbEntityImpl.h"
#include "KaBitBinaryData.h"
#include "KaDbDwgClassMap.h"
#include "KaDbIOModule.h"
#include "KaProxyStuff.h"
#include "KaRxDictionary.h"
#include "KaRxInit.h"
#include "KaDbDatabase.h"
#include "KaGeExtents3d.h"
#include "KaGiFastExtCalc.h"
#include "KaGiSubEntityTraits.h"
#include "KaGiViewportDraw.h"
#include "KaGiWorldDraw.h"

unsigned KaDbEntity::setAttributes(KaGiDrawableTraits* pTraits) const
{
  return subSetAttributes(pTraits);
}

// Without a drawing context nothing is drawn and the answer is true, the same as subWorldDraw
// gives for an entity with no stored graphics to draw.
bool KaDbEntity::worldDraw(KaGiWorldDraw* pWd) const
{
  return pWd ? subWorldDraw(pWd) : true;
}

void KaDbEntity::viewportDraw(KaGiViewportDraw* pVd) const
{
  if (pVd)
    subViewportDraw(pVd);
}

// Returns the drawable flags and, when the traits are subentity traits, fills them from the
// entity. With any other traits only the flags are worked out.
unsigned KaDbEntity::subSetAttributes(KaGiDrawableTraits* pTraits) const
{
  unsigned flags = KaGiDrawable::setAttributes(pTraits) | kDrawableIsAnEntity;
  if (KaGiSubEntityTraits* pSub = KaGiSubEntityTraits::cast(pTraits))
  {
    assertReadEnabled();
    KaDbEntityImpl* p = KaDbEntityImpl::getImpl(this);
    // Asked before any trait is set: the answer decides whether the material group (material,
    // mapper, shadows) and the plot style are passed at all.
    const unsigned wanted = pSub->setupForEntity();
    pSub->setLayer(p->layerId());
    pSub->setTrueColor(p->m_color);
    pSub->setLineType(p->linetypeId());
    pSub->setLineTypeScale(p->linetypeScale());
    if (wanted & KaGiSubEntityTraits::kWantsMaterial)
    {
      pSub->setMaterial(p->materialId());
      pSub->setMapper(materialMapper());
      // The stored bits say what the entity does not do; the traits' values say the same the other way round.
      unsigned shadows = 0;
      // The bits are negative, so an entity that does both passes 0, and one that casts but does
      // not receive passes only kShadowsDoesNotReceive.
      if (!p->castShadows())
        shadows |= KaGiSubEntityTraits::kShadowsDoesNotCast;
      if (!p->receiveShadows())
        shadows |= KaGiSubEntityTraits::kShadowsDoesNotReceive;
      pSub->setShadowFlags(static_cast<KaGiSubEntityTraits::ShadowFlags>(shadows));
    }
    pSub->setLineWeight(lineWeight());
    pSub->setThickness(p->thickness());
    pSub->setTransparency(p->transparency());
    if (wanted & KaGiSubEntityTraits::kWantsPlotStyle)
    {
      const KaDb::PlotStyleNameType type = p->plotStyleNameType();
      // An id goes along only with the by-id type; for the other types a null id is passed.
      pSub->setPlotStyleName(type, type == KaDb::kPlotStyleNameById ? p->plotStyleId() : KaDbObjectId());
    }
    // A null visual style is not passed, so the traits keep the one they had.
    if (!p->visualStyleId(kFullVisualStyle).isNull())
      pSub->setVisualStyle(p->visualStyleId(kFullVisualStyle));
  }
  // Outside the traits branch, so an invisible entity is flagged whatever kind of traits came in.
  if (visibility() == KaDb::kInvisible)
    flags |= kDrawableIsInvisible;
  return flags;
}

bool KaDbEntity::subWorldDraw(KaGiWorldDraw* pWd) const
{
  // Stored graphics are drawn by an extension an application attaches; without one there is nothing.
  if (KaDbEntityWithGrDataPE* pPE = KaDbEntityWithGrDataPE::of(this))
    return pPE->worldDraw(this, pWd);
  return true;
}

void KaDbEntity::subViewportDraw(KaGiViewportDraw*) const {}

// Empties the buffer before the module fills it, so no bits of an earlier picture remain. Errors
// are not caught here; grDataToSave catches them.
void KaDbEntityImpl::createGrData(const KaDbEntity* pEntity, KaBitBinaryData& data, KaDb::DwgVersion version) const
{
  data.setBitSize(0);
  KaDbIOModule::load()->proxyGraphics(pEntity, data, version);
}

// Chooses the picture to save with an entity. Graphics the entity already stores win; otherwise
// one is made in the caller's buffer. The result refers either to the entity's own data or to that
// buffer, so it must not outlive them. An empty result means that no picture is saved.
const KaBinaryData& KaDbEntityImpl::grDataToSave(const KaDbEntity* pEntity, KaDb::DwgVersion version, KaBitBinaryData& made)
{
  made.setBitSize(0);
  const KaDbEntityImpl* p = getImpl(pEntity);
  if (!p->grData().empty())
    return p->grData();
  KaDbDatabase* pDb = pEntity->database();
  // The tests below go by the class the entity is saved as, which may differ from the class it is.
  KaRxClass* pClass = pEntity->saveAsClass(pEntity->isA());
  // Classes with a fixed type (nearly every entity) are known to every reader: nothing to make.
  if (!pDb || !pClass || KaDbDwgClassMap::has(pClass) || KaProxyStuff::of(pEntity) || pDb->getPROXYGRAPHICS() == 0)
    return made;
  const KaRxClass* pProxyClass =
      static_cast<KaRxClass*>(karxClassDictionary()->getAt(KaString(L"AcDbProxyEntity")).get());
  // No picture is made for a class derived from the proxy entity, nor for one the drawing's class
  // list does not hold.
  if ((pProxyClass && pClass->isDerivedFrom(pProxyClass)) || !kaDbGetClassAt(pDb, pClass->name()))
    return made;
  try
  {
    p->createGrData(pEntity, made, version);
  }
  catch (const KaError&)
  {
    // The picture is for readers without the class; the entity's data is saved without it.
    made.setBitSize(0);
  }
  return made;
}

// The model is notified whichever value is passed; only the stored flag depends on the argument.
// The clone methods later carry that flag to the copies.
void KaDbEntity::recordGraphicsModified(bool modified)
{
  if (KaGsCache* pNode = gsNode(); pNode && pNode->model())
    pNode->model()->onModifiedGraphics(this, KaDbGsPath::persistIdOf(ownerId()));
  KaDbEntityImpl::getImpl(this)->setFlag(kObjModifiedGraphics, modified);
}

// The default for an entity that defines no plane: both output arguments are left untouched.
KaResult KaDbEntity::getPlane(KaGePlane&, KaDb::Planarity&) const
{
  return eNotApplicable;
}

// The empty path stands for the whole entity; subHighlight tests for it.
void KaDbEntity::highlight(bool on, bool highlightAll) const
{
  highlight(on, KaDbFullSubentPath(), highlightAll);
}

void KaDbEntity::highlight(bool on, const KaDbFullSubentPath& path, bool highlightAll) const
{
  assertReadEnabled();
  if (KaDbHighlightOverrule* pOverrule = KaDbHighlightOverrule::first(this))
    return pOverrule->highlight(this, on, path, highlightAll);
  subHighlight(on, path, highlightAll);
}

void KaDbEntity::unhighlight(const KaDbFullSubentPath& path, bool highlightAll) const
{
  highlight(false, path, highlightAll);
}

void KaDbEntity::list() const
{
  assertReadEnabled();
  if (KaDbPropertiesOverrule* pOverrule = KaDbPropertiesOverrule::first(this))
    return pOverrule->list(this);
  subList();
}

void KaDbEntity::subList() const {}

// Turns a subentity path into highlight calls on the graphics model. An empty path highlights the
// whole entity; any other is first translated into graphics markers.
void KaDbEntity::subHighlight(bool on, const KaDbFullSubentPath& subentPath, bool) const
{
  // The node is kept with the object, not made on reading, so a write-open entity needs no downgrade here.
  KaGsCache* pNode = gsNode();
  // No node or no model means there is nothing to mark, so the call ends quietly.
  KaGsModel* pModel = pNode ? pNode->model() : nullptr;
  if (!pModel)
    return;
  if (subentPath.objectIds().isEmpty())
  {
    const KaDbGsPath path(ownerId(), this, objectId());
    pModel->highlight(path.leaf(), on, nullptr);
    return;
  }
  KaDbGsMarkerArray markers;
  // Goes through the public call, so an overrule can supply the markers. The result code is not
  // used: the array alone decides. With the default sub method it stays empty, and the path is
  // highlighted without a marker.
  getGsMarkersAtSubentPath(subentPath, markers);
  KaDbGsPath path(subentPath);
  if (markers.isEmpty())
    return pModel->highlight(path.leaf(), on, nullptr);
  for (const std::intptr_t marker : markers)
  {
    // One path object serves every marker, so the marker is set before leaf() is taken. Three
    // markers give three highlight calls on the same path.
    path.setMarker(marker);
    pModel->highlight(path.leaf(), on, nullptr);
  }
}

// Tells the graphics model to refresh an entity without opening it for write. A null id, or an
// object that is not an entity, gives result 101. An entity with no graphics node or model still
// gives eOk, as there is nothing to refresh.
KaResult kadbEntUpd(const KaDbObjectId& id)
{
  KaDbObjectPtr pObject = id.isNull() ? KaDbObjectPtr() : id.openObject(KaDb::kForRead);
  KaDbEntityPtr pEntity = KaDbEntity::cast(pObject.get());
  if (pEntity.isNull())
    return KaResult(101);
  if (KaGsCache* pNode = pEntity->gsNode(); pNode && pNode->model())
    pNode->model()->onModified(pEntity.get(), KaDbGsPath::persistIdOf(pEntity->ownerId()));
  return eOk;
}

// Measures the object by drawing it into an extents calculator. A null object leaves the output
// untouched; otherwise it is overwritten even when the answer is false, as for an object that
// draws nothing.
bool getObjectExtents(const KaDbObject* pObject, KaGeExtents3d& extents)
{
  if (!pObject)
    return false;
  pObject->assertReadEnabled();
  KaGiFastExtCalc calc(pObject->database());
  calc.drawEntity(pObject);
  extents = calc.extents();
  return extents.isValid();
}

// entityLinks gives both neighbours at once and only the following one is returned. A null entity
// gives a null id, as in getPrevEntId.
KaDbObjectId KaDbEntityImpl::getNextEntId(const KaDbEntity* pEntity)
{
  if (!pEntity)
    return KaDbObjectId();
  KaDbObjectId previous;
  KaDbObjectId next;
  getImpl(pEntity)->entityLinks(previous, next);
  return next;
}

KaDbObjectId KaDbEntityImpl::getPrevEntId(const KaDbEntity* pEntity)
{
  if (!pEntity)
    return KaDbObjectId();
  KaDbObjectId previous;
  KaDbObjectId next;
  getImpl(pEntity)->entityLinks(previous, next);
  return previous;
}

// The entity must be open for read before either route is taken. The first overrule found replaces
// the entity's own answer entirely; the other subentity calls below choose their route in the same
// way.
KaResult KaDbEntity::getSubentPathsAtGsMarker(KaInt32 type, std::intptr_t marker, const KaGePoint3d& pickPoint,
                                              const KaGeMatrix3d& viewXform, KaArray<KaDbFullSubentPath>& paths,
                                              const KaDbObjectIdArray* pEntAndInsertStack) const
{
  assertReadEnabled();
  if (KaDbSubentityOverrule* pOverrule = KaDbSubentityOverrule::first(this))
    return pOverrule->getSubentPathsAtGsMarker(this, type, marker, pickPoint, viewXform, paths, pEntAndInsertStack);
  return subGetSubentPathsAtGsMarker(type, marker, pickPoint, viewXform, paths, pEntAndInsertStack);
}

KaResult KaDbEntity::getGsMarkersAtSubentPath(const KaDbFullSubentPath& path, KaDbGsMarkerArray& markers) const
{
  assertReadEnabled();
  if (KaDbSubentityOverrule* pOverrule = KaDbSubentityOverrule::first(this))
    return pOverrule->getGsMarkersAtSubentPath(this, path, markers);
  return subGetGsMarkersAtSubentPath(path, markers);
}

KaSmartPtr<KaDbEntity> KaDbEntity::subentPtr(const KaDbFullSubentPath& path) const
{
  assertReadEnabled();
  if (KaDbSubentityOverrule* pOverrule = KaDbSubentityOverrule::first(this))
    return pOverrule->subentPtr(this, path);
  return subSubentPtr(path);
}

// For this and the other calls that change subentities, the open mode is left to the overrule or
// to the class's own method.
KaResult KaDbEntity::deleteSubentPaths(const KaArray<KaDbFullSubentPath>& paths)
{
  if (KaDbSubentityOverrule* pOverrule = KaDbSubentityOverrule::first(this))
    return pOverrule->deleteSubentPaths(this, paths);
  return subDeleteSubentPaths(paths);
}

KaResult KaDbEntity::addSubentPaths(const KaArray<KaDbFullSubentPath>& paths)
{
  if (KaDbSubentityOverrule* pOverrule = KaDbSubentityOverrule::first(this))
    return pOverrule->addSubentPaths(this, paths);
  return subAddSubentPaths(paths);
}

KaResult KaDbEntity::transformSubentPathsBy(const KaArray<KaDbFullSubentPath>& paths, const KaGeMatrix3d& xform)
{
  if (KaDbSubentityOverrule* pOverrule = KaDbSubentityOverrule::first(this))
    return pOverrule->transformSubentPathsBy(this, paths, xform);
  return subTransformSubentPathsBy(paths, xform);
}

KaResult KaDbEntity::getSubentClassId(const KaDbFullSubentPath& path, KaString* pClassId) const
{
  if (KaDbSubentityOverrule* pOverrule = KaDbSubentityOverrule::first(this))
    return pOverrule->getSubentClassId(this, path, pClassId);
  return subGetSubentClassId(path, pClassId);
}

KaResult KaDbEntity::getSubentPathGeomExtents(const KaDbFullSubentPath& path, KaGeExtents3d& extents) const
{
  if (KaDbSubentityOverrule* pOverrule = KaDbSubentityOverrule::first(this))
    return pOverrule->getSubentPathGeomExtents(this, path, extents);
  return subGetSubentPathGeomExtents(path, extents);
}

KaResult KaDbEntity::getCompoundObjectTransform(KaGeMatrix3d& xform) const
{
  if (KaDbSubentityOverrule* pOverrule = KaDbSubentityOverrule::first(this))
    return pOverrule->getCompoundObjectTransform(this, xform);
  return subGetCompoundObjectTransform(xform);
}

// The defaults from here on leave their output arguments alone, so a caller has to look at the
// result before using them. The compound transform at the end is the exception.
KaResult KaDbEntity::subGetSubentPathsAtGsMarker(KaInt32, std::intptr_t, const KaGePoint3d&, const KaGeMatrix3d&,
                                                 KaArray<KaDbFullSubentPath>&, const KaDbObjectIdArray*) const
{
  return eNotApplicable;
}

KaResult KaDbEntity::subGetGsMarkersAtSubentPath(const KaDbFullSubentPath&, KaDbGsMarkerArray&) const
{
  return eNotApplicable;
}

// There is no result code here: a null pointer is how an entity says it has no such subentity.
KaSmartPtr<KaDbEntity> KaDbEntity::subSubentPtr(const KaDbFullSubentPath&) const
{
  return KaSmartPtr<KaDbEntity>();
}

KaResult KaDbEntity::subDeleteSubentPaths(const KaArray<KaDbFullSubentPath>&)
{
  return eNotApplicable;
}

KaResult KaDbEntity::subAddSubentPaths(const KaArray<KaDbFullSubentPath>&)
{
  return eNotApplicable;
}

KaResult KaDbEntity::subTransformSubentPathsBy(const KaArray<KaDbFullSubentPath>&, const KaGeMatrix3d&)
{
  return eNotApplicable;
}

KaResult KaDbEntity::subGetSubentClassId(const KaDbFullSubentPath&, KaString*) const
{
  return eNotApplicable;
}

KaResult KaDbEntity::subGetSubentPathGeomExtents(const KaDbFullSubentPath&, KaGeExtents3d&) const
{
  return eNotApplicable;
}

KaResult KaDbEntity::subGetCompoundObjectTransform(KaGeMatrix3d& xform) const
{
  assertReadEnabled();
  // Set although the answer is eNotApplicable, so the matrix is defined and applying it changes
  // nothing.
  xform.setToIdentity();
  return eNotApplicable;
}
