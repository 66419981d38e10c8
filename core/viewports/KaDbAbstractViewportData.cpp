/*
 * Supplies the part of the view protocol that database views and viewports share, on top of
 * accessors such as target, direction and upVector that are called for the object at hand. The
 * copying methods read the source through the source's own extension and write through this one,
 * so source and destination may be of different classes. The geometry helpers derive screen axes
 * from direction, up vector and twist, and zooming, eye matrices and extents build on the same
 * axes. Applying plot settings goes the other way, from a database object to a graphics view that
 * is plotting. Several methods are plain defaults for classes that have nothing to answer.
 */
#include "KaDbAbstractViewportData.h"
#include "KaDbAbstractPlotData.h"
#include "KaDbHostAppServices.h"
#include "KaGsView.h"
#include "KaGsViewImplPlotting.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbDatabase.h"
#include "KaDbEntity.h"
#include "KaDbObjectIterator.h"
#include "KaDbViewTableRecord.h"
#include "KaDbViewport.h"
#include "KaDbDictionary.h"
#include "KaDbVisualStyle.h"
#include "SavePeWriteEnabler.h"
#include "KaDbObject.h"
#include "KaDbRegAppTable.h"
#include "KaDbRegAppTableRecord.h"
#include "KaError.h"
#include "KaGeMatrix3d.h"
#include "KaResBuf.h"
#include "KaRxDictionary.h"
#include "KaRxInit.h"

#include <cmath>

KA_RX_DEFINE_TABLE_MEMBERS(KaDbAbstractViewportData, KaAbstractViewPE, KA_RX_NO_CONSTRUCTOR);

namespace
{
constexpr const wchar_t* kNavApp = L"ACAD_NAV_VCDISPLAY";

// The const is cast away so that const getters can open and read the object through its non-const
// members. A null pointer throws like an object of another class, since dynamic_cast gives null
// for both.
KaDbObject* dbObjectOf(const KaRxObject* pObject)
{
  auto* p = dynamic_cast<KaDbObject*>(const_cast<KaRxObject*>(pObject));
  if (!p)
    throw KaError(eNotThatKindOfClass);
  return p;
}

const KaDbAbstractViewportData* dataOf(const KaRxObject* pObject)
{
  KaRxObject* pX = pObject ? pObject->queryX(KaDbAbstractViewportData::desc()) : nullptr;
  auto* p = dynamic_cast<const KaDbAbstractViewportData*>(pX);
  if (!p)
  {
    // queryX returned a counted reference, so an extension of the wrong class has to be released
    // before the throw.
    if (pX)
      pX->release();
    throw KaError(eNotThatKindOfClass);
  }
  // The extensions are static instances: their counts do not keep them.
  pX->release();
  return p;
}
} // namespace

bool KaDbAbstractViewportData::hasViewOffset(const KaRxObject*) const
{
  return true;
}

void KaDbAbstractViewportData::setView(KaRxObject* pDst, const KaRxObject* pSrc) const
{
  // Resolved first, so a source without the extension throws before the destination is touched.
  const KaDbAbstractViewportData* s = dataOf(pSrc);
  // Lives to the end of the method and so spans both setters below.
  SavePeWriteEnabler write(pDst);
  setView(pDst, s->target(pSrc), s->direction(pSrc), s->upVector(pSrc), s->fieldWidth(pSrc), s->fieldHeight(pSrc),
          s->isPerspective(pSrc), s->viewOffset(pSrc));
  // The lens length is not among the arguments of setView and needs its own call.
  setLensLength(pDst, s->lensLength(pSrc));
}

// Finds the id that can stand for the given one in the viewport's drawing. A null id, an id
// already in that drawing and an id that is no visual style come back unchanged. A style of
// another drawing is matched by name: the key it has in its owner dictionary is looked up in the
// viewport drawing's dictionary. Null comes back when the viewport has no drawing or either
// dictionary is not to be had. The style itself is not copied.
KaDbObjectId KaDbAbstractViewportData::compatibleCopyObject(const KaRxObject* pViewport, const KaDbObjectId& id) const
{
  if (id.isNull())
    return id;
  const KaDbObject* pObject = dbObjectOf(pViewport);
  KaDbDatabase* pDb = pObject->database();
  if (id.database() == pDb)
    return id;
  KaDbVisualStylePtr pStyle = KaDbVisualStyle::cast(id.openObject(KaDb::kForRead).get());
  if (pStyle.isNull())
    return id;
  if (!pDb)
    return KaDbObjectId();
  KaDbDictionaryPtr pFrom = KaDbDictionary::cast(pStyle->ownerId().openObject(KaDb::kForRead).get());
  KaDbDictionaryPtr pTo =
      KaDbDictionary::cast(pDb->getVisualStyleDictionaryId(false).openObject(KaDb::kForRead).get());
  if (pFrom.isNull() || pTo.isNull())
    return KaDbObjectId();
  return pTo->getAt(pFrom->nameAt(id));
}

void KaDbAbstractViewportData::setUcs(KaRxObject* pDst, const KaRxObject* pSrc) const
{
  const KaDbAbstractViewportData* s = dataOf(pSrc);
  // A source without a UCS leaves the destination as it is, elevation included.
  if (!s->hasUcs(pSrc))
    return;
  const auto* pSrcObject = dynamic_cast<const KaDbObject*>(pSrc);
  const auto* pDstObject = dynamic_cast<const KaDbObject*>(pDst);
  // The source's drawing is preferred for asking about the orthographic UCS; the destination's
  // serves only when the source is in none.
  const KaDbDatabase* pDb = pSrcObject && pSrcObject->database() ? pSrcObject->database()
                            : pDstObject                        ? pDstObject->database()
                                                                : nullptr;
  // The three forms are tried from the most specific down: an orthographic view, a named UCS, then
  // bare origin and axes. Only one of them is written.
  const KaDb::OrthographicView view = s->orthoUcs(pSrc, pDb);
  const KaDbObjectId named = s->ucsName(pSrc);
  if (view > 0)
    setUcs(pDst, view, pDb);
  // A named UCS of another drawing (a view inside an external reference) is taken by its axes: the
  // destination cannot keep an id that its drawing does not hold.
  else if (!named.isNull() && !named.isErased() &&
           (!pDstObject || !pDstObject->database() || named.database() == pDstObject->database()))
    setUcs(pDst, named);
  else
  {
    KaGePoint3d origin;
    KaGeVector3d xAxis, yAxis;
    s->getUcs(pSrc, origin, xAxis, yAxis);
    setUcs(pDst, origin, xAxis, yAxis);
  }
  // Written after whichever form was chosen, since none of the three calls carries the elevation.
  setElevation(pDst, s->elevation(pSrc));
}

// Copies the UCS switches, snap, grid and lighting settings one by one. The view itself and the
// UCS axes are not included; setView and setUcs carry those. A new property of this kind has to be
// added here to be copied along.
void KaDbAbstractViewportData::setProps(KaRxObject* pDst, const KaRxObject* pSrc) const
{
  const KaDbAbstractViewportData* s = dataOf(pSrc);
  setUcsPerViewport(pDst, s->isUcsSavedWithViewport(pSrc));
  setUcsFollowModeOn(pDst, s->isUcsFollowModeOn(pSrc));
  setUcsIconVisible(pDst, s->isUcsIconVisible(pSrc));
  setUcsIconAtOrigin(pDst, s->isUcsIconAtOrigin(pSrc));
  setCircleSides(pDst, s->circleSides(pSrc));
  setSnapOn(pDst, s->isSnapOn(pSrc));
  setSnapIsometric(pDst, s->isSnapIsometric(pSrc));
  setSnapAngle(pDst, s->snapAngle(pSrc));
  setSnapBase(pDst, s->snapBase(pSrc));
  setSnapIncrement(pDst, s->snapIncrement(pSrc));
  setSnapIsoPair(pDst, s->snapIsoPair(pSrc));
  setGridOn(pDst, s->isGridOn(pSrc));
  setGridIncrement(pDst, s->gridIncrement(pSrc));
  setGridBoundToLimits(pDst, s->isGridBoundToLimits(pSrc));
  setGridAdaptive(pDst, s->isGridAdaptive(pSrc));
  setGridSubdivisionRestricted(pDst, s->isGridSubdivisionRestricted(pSrc));
  setGridFollow(pDst, s->isGridFollow(pSrc));
  setGridMajor(pDst, s->gridMajor(pSrc));
  setBrightness(pDst, s->brightness(pSrc));
  setContrast(pDst, s->contrast(pSrc));
  setAmbientLightColor(pDst, s->ambientLightColor(pSrc));
}

int KaDbAbstractViewportData::navvcubedisplay(const KaRxObject* pViewport) const
{
  KaDbObject* p = dbObjectOf(pViewport);
  // The list starts with the application name and the value is expected right behind it as a
  // 16-bit integer, group code 1070. When the list is missing, ends after the name or has another
  // type there, the answer is 3.
  KaResBufPtr pData = p->xData(kNavApp);
  if (!pData.isNull() && !pData->next().isNull() && pData->next()->restype() == 1070)
    return pData->next()->getInt16();
  return 3;
}

KaResult KaDbAbstractViewportData::setNavvcubedisplay(KaRxObject* pViewport, int value) const
{
  KaDbObject* p = dbObjectOf(pViewport);
  // Values outside 0 to 3 are turned down before the object's data is read, so nothing changes.
  if (value < 0 || value > 3)
    return static_cast<KaResult>(145);
  KaResBufPtr pData = p->xData(kNavApp);
  if (pData.isNull())
  {
    // Extended data needs its application name registered in the drawing, so the name is added
    // when the table lacks it. An object outside a drawing has no table and skips this.
    if (KaDbDatabase* pDb = p->database())
    {
      KaDbRegAppTablePtr pApps = KaDbRegAppTable::cast(pDb->getRegAppTableId().openObject(KaDb::kForWrite).get());
      if (!pApps.isNull() && !pApps->has(kNavApp))
      {
        KaDbRegAppTableRecordPtr pApp = KaDbRegAppTableRecord::createObject();
        pApp->setName(kNavApp);
        pApps->add(pApp.get());
      }
    }
    pData = KaResBuf::newRb(1001, kNavApp);
  }
  KaResBufPtr pValue = pData->next();
  // The value must sit directly behind the name, because navvcubedisplay looks nowhere else. A
  // missing or differently typed second item is therefore replaced by a fresh integer before the
  // value is set.
  if (pValue.isNull() || pValue->restype() != 1070)
  {
    pValue = KaResBuf::newRb(1070, KaInt16(0));
    pData->setNext(pValue.get());
  }
  pValue->setInt16(static_cast<KaInt16>(value));
  // The whole list is handed back, starting with the application name.
  p->setXData(pData.get());
  return eOk;
}

// Gives callers a vector that can be normalized: a zero direction becomes the Z axis, a view from
// above. Other vectors come back with their length unchanged.
KaGeVector3d KaDbAbstractViewportData::directionOr(const KaGeVector3d& direction)
{
  return direction.isZeroLength() ? KaGeVector3d::kZAxis : direction;
}

// The class is looked up by name at run time, so this code needs no link to its type. Callers
// never get null: an unregistered class throws.
KaRxClass* KaDbAbstractViewportData::sunClass()
{
  KaRxDictionary* pClasses = karxClassDictionary();
  KaRxClass* pClass = pClasses ? dynamic_cast<KaRxClass*>(pClasses->getAt(KaString(L"AcDbSun")).get()) : nullptr;
  if (!pClass)
    throw KaError(eNotInitializedYet, KaString(L"AcDbSun class not registered"));
  return pClass;
}

KaGeVector3d KaDbAbstractViewportData::upVectorOf(const KaGeVector3d& direction, double twist)
{
  // The arbitrary axis rule of DXF picks the untwisted screen x: Y cross n when n lies within 1/64
  // of the Z axis in both x and y, otherwise Z cross n. Direction (0,0,1) gives x (1,0,0) and up
  // (0,1,0); direction (0,-1,0) gives x (1,0,0) and up (0,0,1).
  const KaGeVector3d n = directionOr(direction).normal();
  const KaGeVector3d x = (std::abs(n.x) < 1.0 / 64 && std::abs(n.y) < 1.0 / 64 ? KaGeVector3d::kYAxis.crossProduct(n)
                                                                                : KaGeVector3d::kZAxis.crossProduct(n))
                             .normal();
  KaGeVector3d up = n.crossProduct(x).normal();
  // The sign is negative because a positive twist turns the up vector clockwise as seen by the
  // viewer. For direction (0,0,1) and a twist of a quarter turn, up goes from (0,1,0) to (1,0,0).
  if (twist != 0.0)
    up.transformBy(KaGeMatrix3d::rotation(-twist, n));
  return up;
}

KaGePoint3d KaDbAbstractViewportData::offsetTarget(const KaGePoint3d& target, const KaGeVector3d& direction,
                                                   const KaGeVector3d& up, const KaGePoint2d& offset)
{
  if (std::abs(offset.x) <= 1e-10 && std::abs(offset.y) <= 1e-10)
    return target;
  // The offset is measured along the screen axes. With direction (0,0,1), up (0,1,0) and offset
  // (3,2) the target moves by (3,2,0). The up vector is used as given, so it must have unit length
  // for the y part to be right; x is normalized here.
  const KaGeVector3d x = up.crossProduct(directionOr(direction)).normal();
  return target + x * offset.x + up * offset.y;
}

double KaDbAbstractViewportData::twistOf(const KaGeVector3d& screenX, const KaGeVector3d& direction)
{
  const KaGeVector3d n = directionOr(direction);
  // Measured from the screen x back to the reference axis about n, which undoes the negative
  // rotation in upVectorOf. If the reference axis is (1,0,0) for direction (0,0,1), a screen x of
  // (0,-1,0) gives a quarter turn.
  const double twist = screenX.angleTo(n.perpVector(), n);
  // Rounding can turn a zero twist into almost a full turn; that is brought back to exactly 0.
  return std::abs(twist - 2.0 * 3.14159265358979323846) <= 1e-10 ? 0.0 : twist;
}

bool KaDbAbstractViewportData::viewExtents(const KaRxObject* pViewport, KaGeExtents3d& extents) const
{
  const KaDbObject* pObject = dbObjectOf(pViewport);
  KaDbDatabase* pDb = pObject->database();
  if (!pDb)
    return false;
  const auto* pView = dynamic_cast<const KaDbViewTableRecord*>(pObject);
  KaDbObjectId blockId;
  try
  {
    // Only a view record flagged as paper space takes the paper space block; other objects start
    // from model space.
    blockId = pView && pView->isPaperspaceView() ? pDb->getPaperSpaceId() : pDb->getModelSpaceId();
    // The overall viewport shows the sheet: its own block.
    if (const auto* pEntity = dynamic_cast<const KaDbViewport*>(pObject); pEntity && pEntity->number() == 1)
      blockId = pEntity->ownerId();
  }
  catch (const KaError&)
  {
    return false;
  }
  // Outside the try block, so an error while the entities are being measured reaches the caller
  // instead of reading as false.
  return blockExtents(blockId, KaGeMatrix3d::kIdentity, extents);
}

bool KaDbAbstractViewportData::blockExtents(const KaDbObjectId& blockId, const KaGeMatrix3d& frame,
                                            KaGeExtents3d& extents)
{
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(blockId.openObject(KaDb::kForRead).get());
  if (pBlock.isNull())
    return false;
  // Marked as summing its extents, so that the sheet's own viewport leaves itself out.
  KaDbBlockTableRecordImpl* pImpl = KaDbBlockTableRecordImpl::getImpl(pBlock.get());
  const KaUInt16 mark = KaDbBlockTableRecordImpl::kExtentsReentered;
  // The mark is cleared only by the call that set it. A nested call that finds it set leaves it
  // alone, or the outer sum would lose its mark halfway.
  const bool marked = pImpl->getFlags(mark) == 0;
  if (marked)
    pImpl->setFlags(mark, mark);
  // Summed in a local box, so the caller's extents stay untouched when the block yields nothing or
  // an entity throws.
  KaGeExtents3d all;
  try
  {
    for (KaDbObjectIteratorPtr it = pBlock->newIterator(true, true); !it->done(); it->step(true, true))
    {
      KaSmartPtr<KaDbEntity> pEntity = KaDbEntity::cast(it->objectId().openObject(KaDb::kForRead).get());
      KaGeExtents3d one;
      // Entities that report no extents or an invalid box are passed over. Each box is brought
      // into the frame before it is added, so the sum is aligned to the frame's axes.
      if (!pEntity.isNull() && pEntity->getGeomExtents(one) == eOk && one.isValid())
        all.addExt(one.transformBy(frame));
    }
  }
  catch (...)
  {
    // The mark sits on the block itself and would outlive this call, so it is cleared before the
    // exception goes on.
    if (marked)
      pImpl->setFlags(mark, 0);
    throw;
  }
  if (marked)
    pImpl->setFlags(mark, 0);
  if (!all.isValid())
    return false;
  extents = all;
  return true;
}

bool KaDbAbstractViewportData::plotExtents(const KaRxObject* pViewport, KaGeExtents3d& extents, bool extendOnly,
                                           bool& valid, const KaGeMatrix3d* pMatrix) const
{
  // With extendOnly nothing is measured and the caller's own flag is the answer.
  if (extendOnly)
    return valid;
  KaGeExtents3d box;
  if (viewExtents(pViewport, box) && box.isValid())
  {
    // Without a matrix from the caller the box is taken to eye coordinates, whose origin is the
    // view's target.
    box.transformBy(pMatrix ? *pMatrix : worldToEye(pViewport));
    // A box already held is enlarged; otherwise the new one replaces whatever extents contained.
    // Whether there is a box afterwards is told by valid, not by the return value.
    valid ? extents.addExt(box) : (extents = box);
    valid = true;
  }
  return true;
}

std::intptr_t KaDbAbstractViewportData::annotationScale(const KaRxObject*) const
{
  return 0;
}

// Recentres the view on a box and sizes the field to it, keeping direction, up vector and
// perspective. For direction (0,0,1), up (0,1,0), target at the origin, a box from (0,0,0) to
// (10,4,2) and factor 1.1, the new target is (5,2,0) and the field 11 by 4.4. Without a box, given
// or measured, it returns false and the view stays as it was.
bool KaDbAbstractViewportData::zoomExtents(KaRxObject* pViewport, const KaGeExtents3d* pExtents, double factor) const
{
  KaGeExtents3d box;
  if (pExtents)
    box = *pExtents;
  else if (!viewExtents(pViewport, box))
    return false;
  if (!box.isValid())
    return false;
  const KaGeVector3d direction = directionOr(this->direction(pViewport)).normal();
  const KaGeVector3d up = upVector(pViewport).normal();
  const KaGeVector3d screenX = up.crossProduct(direction).normal();
  const KaGePoint3d target = this->target(pViewport);
  // The box's corners on the screen plane through the target.
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  const KaGePoint3d& lo = box.minPoint();
  const KaGePoint3d& hi = box.maxPoint();
  for (int i = 0; i < 8; ++i)
  {
    // The three low bits of i choose low or high for x, y and z: 0 is the low corner, 5 is high x,
    // low y, high z, and 7 is the high corner.
    const KaGePoint3d corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    const KaGeVector3d v = corner - target;
    const double x = v.dotProduct(screenX);
    const double y = v.dotProduct(up);
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  // The target moves only within the screen plane, so its depth along the view direction is kept.
  const KaGePoint3d centre = target + screenX * ((minX + maxX) / 2.0) + up * ((minY + maxY) / 2.0);
  // A flat or point-like box still gets a field the view can show.
  double width = (maxX - minX) * factor;
  double height = (maxY - minY) * factor;
  // Only when both sizes vanish, as for a single point, does the field become 1 by 1, whatever the
  // factor.
  if (width <= 1e-10 && height <= 1e-10)
    width = height = 1.0;
  // The offset is reset to zero because the target itself is now the centre of the field.
  setView(pViewport, centre, direction, up, width, height, isPerspective(pViewport), KaGeVector2d(0.0, 0.0));
  return true;
}

KaGeMatrix3d KaDbAbstractViewportData::eyeToWorld(const KaRxObject* pViewport) const
{
  // The columns are the screen axes x, y, z and the target, so eye point (0,0,0) lands on the
  // target and (1,0,0) one unit along the screen x. The origin is the target, not the camera
  // position. The bottom row is left as the default matrix has it.
  const KaGeVector3d z = direction(pViewport).normal();
  const KaGeVector3d y = upVector(pViewport).normal();
  const KaGeVector3d x = y.crossProduct(z).normal();
  const KaGePoint3d origin = target(pViewport);
  KaGeMatrix3d m;
  const KaGeVector3d axes[3] = {x, y, z};
  for (int c = 0; c < 3; ++c)
  {
    m(0, c) = axes[c].x;
    m(1, c) = axes[c].y;
    m(2, c) = axes[c].z;
  }
  m(0, 3) = origin.x;
  m(1, 3) = origin.y;
  m(2, 3) = origin.z;
  return m;
}

KaGeMatrix3d KaDbAbstractViewportData::worldToEye(const KaRxObject* pViewport) const
{
  return eyeToWorld(pViewport).inverse();
}

KaDb::OrthographicView KaDbAbstractViewportData::orthoUcs(const KaRxObject*, const KaDbDatabase*) const
{
  // With this default, setUcs goes on to the named UCS or the axes when the object is the source.
  return KaDb::kNonOrthoView;
}

void KaDbAbstractViewportData::frozenLayers(const KaRxObject*, KaDbObjectIdArray& layers) const
{
  // Emptied so that ids from an earlier use of the caller's array do not pass for frozen layers.
  layers.clear();
}

void KaDbAbstractViewportData::setFrozenLayers(KaRxObject*, const KaDbObjectIdArray&) const
{
}

KaDbObjectPtr KaDbAbstractViewportData::plotDataObject(const KaRxObject*, bool) const
{
  // With no plot data object, applyPlotSettings returns false for a source of such a class.
  return KaDbObjectPtr();
}

namespace
{
// The style of that name in the visual-style dictionary of pSource's drawing (made with the built-in
// styles when missing); null outside a drawing or when the name is not there.
KaDbObjectId styleNamed(const KaRxObject* pSource, const wchar_t* name)
{
  const auto* pObject = dynamic_cast<const KaDbObject*>(pSource);
  KaDbDatabase* pDb = pObject ? pObject->database() : nullptr;
  if (!pDb)
    return KaDbObjectId();
  KaDbDictionaryPtr pStyles =
      KaDbDictionary::cast(pDb->getVisualStyleDictionaryId(true).openObject(KaDb::kForRead).get());
  return pStyles.isNull() ? KaDbObjectId() : pStyles->getAt(KaString(name));
}

// The render mode a visual style stands for; 0 for what is no visual style.
int renderModeOfStyle(const KaDbObjectId& id)
{
  KaDbVisualStylePtr pStyle = KaDbVisualStyle::cast(id.openObject(KaDb::kForRead).get());
  if (pStyle.isNull())
    return 0;
  // Indexed by the style's type: type 0 gives mode 3, type 2 gives 4 and type 4 gives 0. Types
  // outside 0 to 6 get 6.
  static constexpr int kModes[] = {3, 5, 4, 6, 0, 1, 2};
  const int type = pStyle->type();
  return type >= 0 && type < 7 ? kModes[type] : 6;
}

} // namespace

// Carries a source's transparency and shade plot over to a graphics view, and only while that view
// is plotting. False means that no shading was applied: the destination is no plotting view, the
// source has no plot data, or its shade plot is 0. Missing protocols or classes throw instead.
bool KaDbAbstractViewportData::applyPlotSettings(KaRxObject* pDst, const KaRxObject* pSrc) const
{
  if (!pDst || !KaGsView::desc() || !pDst->isKindOf(KaGsView::desc()))
    return false;
  // Attaching takes over the reference queryX returned without adding another, so it is released
  // once on each way out.
  KaSmartPtr<KaAbstractViewPE> pView(pDst->queryX(KaAbstractViewPE::desc()), kKaRxObjAttach);
  if (pView.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"a graphics view without the view protocol"));
  if (!pView->isPlotting(pDst))
    return false;
  KaDbObjectPtr pPlot = plotDataObject(pSrc, false);
  if (pPlot.isNull())
    return false;
  KaSmartPtr<KaDbAbstractPlotData> pData(pPlot->queryX(KaDbAbstractPlotData::desc()), kKaRxObjAttach);
  if (pData.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"a plot data object without plot data"));
  KaRxDictionary* pClasses = karxClassDictionary();
  KaRxClass* pImplClass =
      pClasses ? dynamic_cast<KaRxClass*>(pClasses->getAt(KaString(L"KaGsViewImpl")).get()) : nullptr;
  if (!pImplClass)
    throw KaError(eNotInitializedYet, KaString(L"KaGsViewImpl class not registered"));
  // Keeps the implementation alive while the raw pointer below is in use. When it lacks the
  // plotting interface, transparency is skipped and the plain render modes are used.
  KaRxObjectPtr pBound(pDst->queryX(pImplClass), kKaRxObjAttach);
  KaGsViewImplPlotting* pImpl = dynamic_cast<KaGsViewImplPlotting*>(pBound.get());
  if (pImpl)
  {
    // The host's setting can overrule the plot data: 0 forces transparency off, 2 forces it on,
    // and other values leave it to the plot data. Without a drawing or host the plot data decides.
    int mode = 1;
    if (const auto* pObject = dynamic_cast<const KaDbObject*>(pSrc); pObject && pObject->database())
      if (const KaDbHostAppServices* pHost = pObject->database()->appServices())
        mode = pHost->getPLOTTRANSPARENCYOVERRIDE();
    pImpl->setPlotTransparency(mode == 0 ? false : mode == 2 ? true : pData->plotTransparency(pPlot.get()));
  }
  int shade = pData->shadePlot(pPlot.get());
  // Hidden line removal wins over the shade plot, even over 0, which would otherwise end the
  // method without shading.
  if (pData->plotHiddenLines(pPlot.get()))
    shade = 2;
  const auto setStyle = [&](const KaDbObjectId& id) { pView->setVisualStyle(pDst, static_cast<KaDbStub*>(id)); };
  switch (shade)
  {
  case 0:
    // The transparency set above stays in force although the answer is false.
    return false;
  case 1:
    // The implementation's own mode is preferred and the render mode is the fallback; the visual
    // style is set in both cases.
    if (pImpl && pImpl->isWireframeModeSupported())
      pImpl->setWireframeMode(true);
    else
      pView->setRenderMode(pDst, 1);
    setStyle(styleNamed(pSrc, L"Wireframe"));
    return true;
  case 2:
    if (pImpl && pImpl->isHiddenModeSupported())
      pImpl->setHiddenMode(true);
    else
      pView->setRenderMode(pDst, 2);
    setStyle(styleNamed(pSrc, L"Hidden"));
    return true;
  case 3:
  case 5:
    pView->setRenderMode(pDst, 4);
    setStyle(styleNamed(pSrc, L"Gouraud"));
    return true;
  case 4:
    // Here the plot data names a style, and the render mode follows from its type: a style of type
    // 1 gives render mode 5. Mode and style are both set, as in the fixed cases.
    pView->setRenderMode(pDst, renderModeOfStyle(pData->shadePlotId(pPlot.get())));
    setStyle(pData->shadePlotId(pPlot.get()));
    return true;
  default:
    // Other shade values leave the view's mode and style alone but still count as applied.
    return true;
  }
}
