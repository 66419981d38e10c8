#include "KaDbBlockReference.h"
#include "KaDbAnnotationDrawing.h"
#include "KaDbBlkRefObjectContextData.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbBlockReferenceImpl.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordDraw.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbClipBoundaryAccess.h"
#include "KaGiModelTransformSaver.h"
#include "KaGiViewportDraw.h"
#include "KaGiWorldDraw.h"

#include <cmath>

namespace
{
// A block that holds an insert of itself, directly or further down, in a damaged drawing.
constexpr int kMaxNesting = 64;
thread_local int t_nesting = 0;

struct NestingGuard
{
  NestingGuard() { ++t_nesting; }
  ~NestingGuard() { --t_nesting; }
};

// What the flags of a compound object, one with attributes and one from another drawing say to the drawer.
constexpr unsigned kDrawableIsCompoundObject = 0x4;
constexpr unsigned kDrawableHasAttributes = 0x20;
constexpr unsigned kDrawableIsExternalReference = 0x2000;

// Kinds of drawing that show a missing external drawing by its first entity (its name, as the host made it).
bool showsUnresolved(int regenType)
{
  return regenType == 2 || regenType == 3 || regenType == 4 || regenType == 7;
}

// A pushed clip boundary is popped on every way out of the drawing.
struct ClipScope
{
  explicit ClipScope(KaGiGeometry& geometry) : m_geometry(geometry) {}
  ~ClipScope()
  {
    if (m_pushed)
      m_geometry.popClipBoundary();
  }
  ClipScope(const ClipScope&) = delete;
  ClipScope& operator=(const ClipScope&) = delete;
  KaGiGeometry& m_geometry;
  bool m_pushed = false;
};

constexpr double kAxisTol = 1e-10;

// Placed by the data of one annotation scale, or (null) by the reference's own placement; pVd is the view
// being drawn, null for a world draw.
void drawReference(const KaDbBlockReference* pReference, KaGiWorldDraw* pWd, const KaGiViewportDraw* pVd,
                   const KaDbBlkRefObjectContextData* pData)
{
  if (t_nesting >= kMaxNesting)
    return;
  NestingGuard guard;
  const KaDbBlockReferenceImpl* p = KaDbBlockReferenceImpl::getImpl(pReference);
  KaGiGeometry& geometry = pWd->geometry();
  KaDbBlockTableRecordPtr pBlock =
      KaDbBlockTableRecord::cast(pReference->blockTableRecord().openObject(KaDb::kForRead).get());
  if (pBlock.isNull())
    return;
  const int regenType = pWd->regenType();
  KaGeMatrix3d placement = p->blockTransform(pData);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (std::fabs(placement.entry[r][c]) <= 1e-20)
        placement.entry[r][c] = 0.0;
  // A paper-oriented block shown in a view is turned to the sheet: its attributes follow the turn alone.
  KaGeMatrix3d orientation;
  KaDbDatabase* pDb = KaDbDatabase::cast(pWd->context());
  if (!pDb)
    pDb = pReference->database();
  if (pVd && pDb && kadbIsPaperOriented(pBlock.get()))
  {
    orientation = KaDbBlockReferenceImpl::paperOrientation(placement, pDb->getTILEMODE() ? nullptr : &pVd->viewport());
    placement = orientation * placement;
  }
  ClipScope clip(geometry);
  if (pBlock->isFromExternalReference())
  {
    // An external reference shows the model space of its drawing, loaded on first sight.
    try
    {
      KaDbBlockTableRecordImpl::verifyBlock(pBlock.get());
    }
    catch (const KaError&)
    {
      // Open elsewhere: it is drawn as it stands, and loaded another time.
    }
    if (pBlock->xrefStatus() > KaDbBlockTableRecord::kXrfUnreferenced)
    {
      // A drawing that could not be found shows what the block holds in its stead, its first entity.
      if (showsUnresolved(regenType))
      {
        const KaGiModelTransformSaver placed(geometry, placement);
        KaDbObjectIteratorPtr it = KaDbBlockTableRecordImpl::newEntityListIterator(pBlock.get());
        if (!it->done())
          if (KaDbEntityPtr pFirst = KaDbEntity::cast(it->objectId().openObject(KaDb::kForRead).get()); !pFirst.isNull())
            geometry.draw(pFirst.get());
      }
      pBlock.release();
    }
    else
    {
      KaDbDatabase* pXrefDb = pBlock->xrefDatabase();
      pBlock = pXrefDb ? KaDbBlockTableRecord::cast(pXrefDb->getModelSpaceId().openObject(KaDb::kForRead).get())
                       : KaDbBlockTableRecordPtr();
    }
  }
  if (!pBlock.isNull())
  {
    const KaGiModelTransformSaver placed(geometry, placement);
    clip.m_pushed = p->applyClipBoundary(pReference, pWd, geometry);
    kadbDrawInsertedBlock(pBlock.get(), geometry);
  }
  // Drawing of the block's geometry alone leaves the attributes out.
  if (regenType == 5)
    return;
  const KaGiModelTransformSaver turned(geometry, orientation);
  bool first = true;
  for (KaDbObjectIteratorPtr it = pReference->attributeIterator(); !it->done() && !pWd->regenAbort(); it->step())
  {
    KaDbEntityPtr pAttribute = KaDbEntity::cast(it->objectId().openObject(KaDb::kForRead).get());
    if (pAttribute.isNull())
      continue;
    // Drawn once for every view, the attributes are told apart from the block's geometry.
    if (first && !pVd)
      geometry.startAttributesSegment();
    first = false;
    geometry.draw(pAttribute.get());
  }
}
} // namespace

unsigned KaDbBlockReference::subSetAttributes(KaGiDrawableTraits* pTraits) const
{
  unsigned flags = KaDbEntity::subSetAttributes(pTraits) | kDrawableIsCompoundObject;
  const KaDbBlockReferenceImpl* p = KaDbBlockReferenceImpl::getImpl(this);
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(p->resolveBlock().openObject(KaDb::kForRead).get());
  if (pBlock.isNull())
    return flags;
  if (pBlock->isFromExternalReference())
    flags |= kDrawableIsExternalReference;
  if (!attributeIterator()->done())
    flags |= kDrawableHasAttributes;
  return flags;
}

bool KaDbBlockReference::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  // An annotative insert shows at the scale that applies now. The drawers of this system ask no view for a
  // second drawing, so answering false to be drawn view by view would leave the insert out everywhere.
  KaDbBlkRefObjectContextDataPtr pData;
  if (pWd->regenType() <= 6 && KaDbBlockReferenceImpl::getImpl(this)->contextDataManager() &&
      KaDbBlockReferenceImpl::getImpl(this)->isBlockAnnotative())
  {
    const KaDbObjectContextDataPtr pCurrent = KaDbEntityImpl::getImpl(this)->getCurrentContextData(this);
    pData = KaDbBlkRefObjectContextData::cast(pCurrent.get());
    if (!pData.isNull() && pData->isDefaultContextData())
      pData.release();
  }
  drawReference(this, pWd, nullptr, pData.get());
  return true;
}

void KaDbBlockReference::subViewportDraw(KaGiViewportDraw* pVd) const
{
  assertReadEnabled();
  KaSmartPtr<KaDbAnnotScaleObjectContextData> pData;
  try
  {
    if (!kadbGetContextDataAndScale(pVd, this, pData, nullptr, false))
      return;
  }
  catch (const KaError&)
  {
    // Without the context extension the insert is drawn with its own placement.
    pData.release();
  }
  const KaDbBlkRefObjectContextDataPtr pPlaced = KaDbBlkRefObjectContextData::cast(pData.get());
  drawReference(this, pVd, pVd, pPlaced.isNull() || pPlaced->isDefaultContextData() ? nullptr : pPlaced.get());
}

KaGeMatrix3d KaDbBlockReferenceImpl::paperOrientation(const KaGeMatrix3d& xform, const KaGiViewport* pViewport)
{
  const KaGeMatrix3d seen = pViewport ? pViewport->getModelToEyeTransform() * xform : xform;
  const KaGeVector3d x(seen.entry[0][0], seen.entry[1][0], seen.entry[2][0]);
  const KaGeVector3d y(xform.entry[0][1], xform.entry[1][1], xform.entry[2][1]);
  const KaGeVector3d z = KaGeVector3d(xform.entry[0][2], xform.entry[1][2], xform.entry[2][2]).normal();
  const KaGePoint3d origin(xform.entry[0][3], xform.entry[1][3], xform.entry[2][3]);
  if (x.isZeroLength() || z.isZeroLength() || x.normal().isEqualTo(z))
    return KaGeMatrix3d::kIdentity;
  if (!pViewport)
  {
    // The X axis of the block turned back onto the X axis of its plane.
    const KaGePoint3d o(seen.entry[0][3], seen.entry[1][3], seen.entry[2][3]);
    const KaGeVector3d planeX = z.perpVector();
    const KaGeVector3d planeY = z.crossProduct(planeX);
    const double a = std::atan2(x.dotProduct(planeY), x.dotProduct(planeX));
    return KaGeMatrix3d::rotation(-a, z, o);
  }
  const KaGeVector3d v = pViewport->viewDir();
  const double d = v.dotProduct(z);
  const bool edgeOn = std::fabs(d) <= kAxisTol;
  const KaGeVector3d u = pViewport->getCameraUpVector();
  const KaGeVector3d w = edgeOn ? -v : u - z * u.dotProduct(z);
  if (w.isZeroLength() || y.isZeroLength())
    return KaGeMatrix3d::kIdentity;
  double a = w.angleTo(y, z);
  if (a > 3.141592653589793 && edgeOn)
    a -= 3.141592653589793;
  const KaGeMatrix3d turn = KaGeMatrix3d::rotation(-a, z, origin);
  return d < -kAxisTol ? KaGeMatrix3d::scaling(-1.0, origin) * turn : turn;
}

bool KaDbBlockReferenceImpl::applyClipBoundary(const KaDbBlockReference* pReference, KaGiWorldDraw* pWd,
                                               KaGiGeometry& geometry) const
{
  if (m_id.isNull() || pReference->extensionDictionary().isNull())
    return false;
  const KaDbClipBoundaryFunc push = kadbClipBoundaryAccess();
  return push != nullptr && push(pReference, pWd, geometry);
}
