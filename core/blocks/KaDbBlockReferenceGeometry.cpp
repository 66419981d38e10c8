// A block reference as geometry: its placement matrix, transformation, extents.

#include "KaGePlane.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockReferenceImpl.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbBlkRefObjectContextData.h"
#include "KaDbContextDataSubManager.h"
#include "KaDbFullSubentPath.h"
#include "KaDbObjectContextManager.h"
#include "KaDbPickedSubentPaths.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"

#include <cmath>
#include <numbers>

namespace
{
using Impl = KaDbBlockReferenceImpl;
// Returned both for uneven scaling and for skew wherever the uniform form of isScaledOrtho is
// required, so callers can't tell the two apart by this code.
constexpr KaResult eCannotScaleNonUniformly = static_cast<KaResult>(137);
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Columns 0 to 2 are the images of the X, Y and Z axes, so their lengths are scale factors and
// their directions the turned axes; the translation is not part of them.
KaGeVector3d column(const KaGeMatrix3d& m, int c)
{
  return KaGeVector3d(m(0, c), m(1, c), m(2, c));
}

// The arbitrary axis rule: the plane of a normal to the world.
KaGeMatrix3d planeToWorld(const KaGeVector3d& normal)
{
  const KaGeVector3d z = normal.normal();
  // The test runs on the unit normal. Near the world Z axis, a cross product with Z would be
  // almost zero and its direction unstable, so world Y takes its place. Normal (0,0,1) gives X =
  // (1,0,0), Y = (0,1,0), an identity; (0,0,-1) gives X = (-1,0,0), Y = (0,1,0); (1,0,0) takes the
  // other branch and gives X = (0,1,0), Y = (0,0,1).
  const double limit = 1.0 / 64.0;
  const KaGeVector3d x = (std::fabs(z.x) < limit && std::fabs(z.y) < limit ? KaGeVector3d(0.0, 1.0, 0.0).crossProduct(z)
                                                                            : KaGeVector3d(0.0, 0.0, 1.0).crossProduct(z))
                             .normal();
  const KaGeVector3d y = z.crossProduct(x).normal();
  KaGeMatrix3d m;
  for (int r = 0; r < 3; ++r)
  {
    m(r, 0) = x[r];
    m(r, 1) = y[r];
    m(r, 2) = z[r];
  }
  return m;
}

KaGeMatrix3d worldToPlane(const KaGeVector3d& normal)
{
  // The matrix holds three unit axes at right angles and no translation, so its transpose is its
  // inverse. This would stop being true if planeToWorld ever gained a scale or an offset.
  return planeToWorld(normal).transpose();
}

// Axes at right angles to each other; with uniform, also of one length.
bool isScaledOrtho(const KaGeMatrix3d& m, bool uniform)
{
  const KaGeVector3d a[3] = {column(m, 0), column(m, 1), column(m, 2)};
  const double s = a[0].length();
  // A collapsed axis fails here, which also keeps decompose from dividing by zero when the matrix
  // was checked first.
  if (s == 0.0 || a[1].length() == 0.0 || a[2].length() == 0.0)
    return false;
  // The tolerance is relative to the axis lengths: with two axes of length 1000, a dot product up
  // to 1e-4 still counts as a right angle. Neither the sign of the determinant nor the translation
  // is looked at, so mirrored matrices pass.
  const double tol = 1e-10;
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j)
      if (std::fabs(a[i].dotProduct(a[j])) > tol * a[i].length() * a[j].length())
        return false;
  if (!uniform)
    return true;
  return std::fabs(a[1].length() - s) <= tol * s && std::fabs(a[2].length() - s) <= tol * s;
}

// Corrects by one turn at most, which is enough for an atan2 result, even with pi added: -pi/2
// becomes 3pi/2 and exactly 2pi becomes 0.
double inRange(double rotation)
{
  if (rotation < 0.0)
    rotation += kTwoPi;
  else if (rotation >= kTwoPi)
    rotation -= kTwoPi;
  return rotation;
}

KaDbBlockTableRecordPtr blockOf(const Impl* p)
{
  return KaDbBlockTableRecord::cast(p->resolveBlock().openObject(KaDb::kForRead).get());
}

KaGePoint3d originOf(const KaDbBlockTableRecord* pBlock)
{
  // Without a block the origin is the zero point, so placement and decompose leave out the origin
  // shift and still work.
  return pBlock ? KaDbBlockTableRecordImpl::getImpl(pBlock)->m_origin : KaGePoint3d::kOrigin;
}

// Block coordinates to the world: the position is in the plane of the normal.
KaGeMatrix3d placement(const KaGeVector3d& normal, const KaGePoint3d& position, double rotation, const KaGeScale3d& s,
                       const KaGePoint3d& origin)
{
  // Read from right to left, a block point is shifted by minus the origin, scaled, rotated, moved
  // to the position and set into the plane of the normal. With origin (1,0,0), scale 2, a quarter
  // turn, position (10,0,0) and normal Z, the point (2,0,0) goes to (1,0,0), (2,0,0), (0,2,0) and
  // ends at (10,2,0). Changing the order changes what the stored position and rotation mean.
  KaGeMatrix3d m = planeToWorld(normal) * KaGeMatrix3d::translation(position.asVector()) *
                   KaGeMatrix3d::rotation(rotation, KaGeVector3d(0.0, 0.0, 1.0));
  // Only the three diagonal cells are set; the rest must come from the default matrix being an
  // identity.
  KaGeMatrix3d scale;
  scale(0, 0) = s.sx;
  scale(1, 1) = s.sy;
  scale(2, 2) = s.sz;
  m = m * scale;
  if (origin != KaGePoint3d::kOrigin)
    m = m * KaGeMatrix3d::translation(KaGeVector3d(-origin.x, -origin.y, -origin.z));
  return m;
}

// The inverse of placement: splits a matrix into normal, position in the plane, factors and
// rotation. The axes must be at right angles and of nonzero length, which is not tested here. The
// result places alike but need not repeat the fields put in: factors (1,-1,1) at rotation 0 come
// back as (-1,1,1) at rotation pi.
void decompose(const KaGeMatrix3d& xform, const KaGePoint3d& origin, KaGeVector3d& normalOut, KaGePoint3d& positionOut,
               KaGeScale3d& scaleOut, double& rotationOut)
{
  // Multiplying by the origin shift cancels the opposite shift that placement puts last, so the
  // translation left is the image of the block's origin, which is the position.
  KaGeMatrix3d m = xform;
  if (origin != KaGePoint3d::kOrigin)
    m = m * KaGeMatrix3d::translation(origin.asVector());
  KaGeVector3d x = column(m, 0), y = column(m, 1), z = column(m, 2);
  double sx = x.length();
  const double sy = y.length(), sz = z.length();
  // A mirrored placement keeps its normal and turns its X scale negative.
  if (m.det() < 0.0)
    sx = -sx;
  // Dividing by the signed factor turns a mirrored axis back before the angle is taken: an X axis
  // of (-2,0,0) with sx = -2 gives (1,0,0) and rotation 0, not pi.
  x = x / sx;
  const KaGeVector3d normal = z / sz;
  KaGePoint3d position = KaGePoint3d::kOrigin + m.translation();
  // Position and X axis go into the plane of the new normal, since the position is stored there
  // and the rotation is measured from that plane's X axis.
  position.transformBy(worldToPlane(normal));
  x.transformBy(worldToPlane(normal));
  normalOut = normal;
  positionOut = position;
  scaleOut = KaGeScale3d(sx, sy, sz);
  rotationOut = inRange(std::atan2(x.y, x.x));
}
} // namespace

KaGeMatrix3d KaDbBlockReferenceImpl::blockTransform() const
{
  KaDbBlockTableRecordPtr pBlock = blockOf(this);
  // Built from the reference's own fields only; the choice of the current annotation scale's
  // placement is made in KaDbBlockReference::blockTransform.
  return placement(planeNormal(), m_position, m_rotation, scale(), originOf(pBlock.get()));
}

KaGeMatrix3d KaDbBlockReferenceImpl::blockTransform(const KaDbBlkRefObjectContextData* pData) const
{
  if (!pData)
    return blockTransform();
  KaDbBlockTableRecordPtr pBlock = blockOf(this);
  // The data supply position, rotation and factors; the normal is the reference's own and shared
  // by all scales.
  return placement(planeNormal(), pData->positionInEcs(), pData->rotation(), pData->scaleFactors(), originOf(pBlock.get()));
}

KaResult KaDbBlockReferenceImpl::setBlockTransform(const KaGeMatrix3d& xform)
{
  KaDbBlockTableRecordPtr pBlock = blockOf(this);
  // Only lengths and angles are compared, so a mirrored matrix passes for a block that scales
  // uniformly. When the block does not open, there is no restriction to apply. The check comes
  // before any field is written, so a refusal leaves the reference as it was.
  if (!pBlock.isNull() && pBlock->blockScaling() != KaDbBlockTableRecord::kAny && !isScaledOrtho(xform, true))
    return eCannotScaleNonUniformly;
  KaGeScale3d factors = scale();
  KaGeVector3d normal = planeNormal();
  // Position and rotation are written straight into the fields, while normal and factors take a
  // detour through locals because they are stored apart and have setters.
  decompose(xform, originOf(pBlock.get()), normal, m_position, factors, m_rotation);
  setPlaneNormal(normal);
  setScale(factors);
  return eOk;
}

// Each scale's placement moves with the reference; the reference's own fields are not touched.
void KaDbBlockReferenceImpl::transformAnnotationData(const KaGeMatrix3d& xform)
{
  KaDbObjectContextDataManager* pManager = contextDataManager();
  KaDbContextDataSubManager* pSub = pManager ? pManager->getSubManager(KADB_ANNOTATIONSCALES_COLLECTION) : nullptr;
  if (!pSub)
    return;
  // Opened once, as all scales share the block and its origin.
  KaDbBlockTableRecordPtr pBlock = blockOf(this);
  const KaGePoint3d origin = originOf(pBlock.get());
  for (const KaDbContextDataSubManager::Entry& entry : pSub->entries())
  {
    KaDbBlkRefObjectContextData* pData = KaDbBlkRefObjectContextData::cast(entry.second.get());
    if (!pData)
      continue;
    // Uses the reference's normal as it is now, so this must run before the caller stores the
    // transformed normal; afterwards each placement would be rebuilt in the wrong plane.
    const KaGeMatrix3d m = xform * placement(planeNormal(), pData->positionInEcs(), pData->rotation(), pData->scaleFactors(), origin);
    // The decomposed normal is dropped, because the data have no place for it; the caller gives
    // the reference the new one.
    KaGeVector3d normal;
    KaGePoint3d position;
    KaGeScale3d scale;
    double rotation = 0.0;
    decompose(m, origin, normal, position, scale, rotation);
    pData->setPositionInEcs(position);
    pData->setRotation(rotation);
    pData->setScaleFactors(scale);
  }
}

namespace
{
// The placement at the annotation scale that applies now (null for a reference without any).
KaDbBlkRefObjectContextDataPtr currentData(const KaDbBlockReference* pReference)
{
  const KaDbObjectContextDataPtr pData = KaDbEntityImpl::getImpl(pReference)->getCurrentContextData(pReference);
  return KaDbBlkRefObjectContextData::cast(pData.get());
}

bool isOwnData(const KaDbBlkRefObjectContextDataPtr& pData)
{
  // The rule behind the getters and setters below: without data, or with the default scale's data,
  // the reference's own fields count; otherwise the data of the current scale do.
  return pData.isNull() || pData->isDefaultContextData();
}

bool isZAxis(const KaGeVector3d& normal)
{
  return normal.isEqualTo(KaGeVector3d(0.0, 0.0, 1.0));
}
} // namespace

bool KaDbBlockReferenceImpl::isBlockAnnotative() const
{
  KaDbBlockTableRecordPtr pBlock = blockOf(this);
  return !pBlock.isNull() && KaDbBlockTableRecordImpl::getImpl(pBlock.get())->isAnnotative();
}

KaGePoint3d KaDbBlockReferenceImpl::toWorld(const KaGePoint3d& ocs) const
{
  const KaGeVector3d normal = planeNormal();
  // For this normal the plane's axes are the world's, so the point is returned as it is, without
  // rounding.
  if (isZAxis(normal))
    return ocs;
  KaGePoint3d p = ocs;
  return p.transformBy(planeToWorld(normal));
}

KaGePoint3d KaDbBlockReferenceImpl::toPlane(const KaGePoint3d& wcs) const
{
  const KaGeVector3d normal = planeNormal();
  if (isZAxis(normal))
    return wcs;
  KaGePoint3d p = wcs;
  return p.transformBy(worldToPlane(normal));
}

KaGePoint3d KaDbBlockReference::position() const
{
  assertReadEnabled();
  const Impl* p = Impl::getImpl(this);
  // The plane coordinates come from the current scale's data or the own field, but both are turned
  // to the world with the same normal.
  if (const KaDbBlkRefObjectContextDataPtr pData = currentData(this); !isOwnData(pData))
    return p->toWorld(pData->positionInEcs());
  return p->toWorld(p->m_position);
}

void KaDbBlockReference::setPosition(const KaGePoint3d& position)
{
  assertWriteEnabled();
  Impl* p = Impl::getImpl(this);
  const KaGePoint3d ocs = p->toPlane(position);
  const KaDbBlkRefObjectContextDataPtr pData = currentData(this);
  // Default data are written together with the own field, so the two stay equal; data of another
  // scale are written alone and leave the own position untouched.
  if (!pData.isNull())
    pData->setPositionInEcs(ocs);
  if (isOwnData(pData))
    p->m_position = ocs;
}

double KaDbBlockReference::rotation() const
{
  assertReadEnabled();
  if (const KaDbBlkRefObjectContextDataPtr pData = currentData(this); !isOwnData(pData))
    return pData->rotation();
  return Impl::getImpl(this)->m_rotation;
}

void KaDbBlockReference::setRotation(double rotation)
{
  assertWriteEnabled();
  // Takes the angle by reference and may change it, so both places below store the adjusted value.
  Impl::validateRotation(rotation);
  const KaDbBlkRefObjectContextDataPtr pData = currentData(this);
  if (!pData.isNull())
    pData->setRotation(rotation);
  if (isOwnData(pData))
    Impl::getImpl(this)->m_rotation = rotation;
}

KaGeScale3d KaDbBlockReference::scaleFactors() const
{
  assertReadEnabled();
  const Impl* p = Impl::getImpl(this);
  // Unlike position and rotation, default data are used here too: after setScaleFactors the own
  // factors are divided by the default scale and may differ from what was set.
  if (p->contextDataManager() && p->isBlockAnnotative())
    if (const KaDbBlkRefObjectContextDataPtr pData = currentData(this); !pData.isNull())
      return pData->scaleFactors();
  return p->scale();
}

void KaDbBlockReference::setScaleFactors(const KaGeScale3d& scale)
{
  // Both refusals come before write access is asserted and before anything changes.
  if (!Impl::isValidScale(scale))
    throw KaError(eInvalidInput, KaString(L"a scale factor of 0, too small, too large or not a number"));
  const double tol = KaGeContext::gTol.equalVector();
  // The block is opened only for uneven factors. Signs count: (-2,2,2) is uneven here, although a
  // matrix mirrored that way passes isScaledOrtho as uniform.
  if (std::fabs(scale.sx - scale.sy) > tol || std::fabs(scale.sx - scale.sz) > tol)
    if (KaDbBlockTableRecordPtr pBlock = blockOf(Impl::getImpl(this));
        !pBlock.isNull() && pBlock->blockScaling() != KaDbBlockTableRecord::kAny)
      throw KaError(eCannotScaleNonUniformly, KaString(L"the block \"") + pBlock->getName() + L"\" scales uniformly only");
  assertWriteEnabled();
  Impl* p = Impl::getImpl(this);
  // The factors stay as given when there is no scale data or the block is not annotative;
  // otherwise they may be divided below.
  p->setScale(scale);
  KaDbObjectContextDataManager* pManager = p->contextDataManager();
  KaDbContextDataSubManager* pSub = pManager ? pManager->getSubManager(KADB_ANNOTATIONSCALES_COLLECTION) : nullptr;
  if (!pSub || !p->isBlockAnnotative())
    return;
  // The own factors stand for a scale of 1; each scale's data keeps them at its own size.
  const auto perScale = [](const KaGeScale3d& s, double v) { return KaGeScale3d(s.sx / v, s.sy / v, s.sz / v); };
  // With factors of 10 and a default scale of 0.5, the own factors become 20. A scale of nearly
  // zero is skipped to avoid the division.
  if (const KaDbAnnotScaleObjectContextDataPtr pDefault = KaDbAnnotScaleObjectContextData::cast(pSub->getDefaultContextData().get());
      !pDefault.isNull())
    if (double v = 0.0; pDefault->getScale(v) == eOk && std::fabs(v) > 1e-10)
      p->setScale(perScale(scale, v));
  // Every scale's data are rewritten, not just the current one's, each from the factors passed in
  // and its own scale value.
  for (const KaDbContextDataSubManager::Entry& entry : pSub->entries())
    if (KaDbBlkRefObjectContextData* pData = KaDbBlkRefObjectContextData::cast(entry.second.get()))
    {
      double v = 1.0;
      pData->getScale(v);
      if (std::fabs(v) > 1e-10)
        pData->setScaleFactors(perScale(scale, v));
    }
}

void KaDbBlockReference::setNormal(const KaGeVector3d& normal)
{
  const double length = normal.length();
  if (length == 0.0)
    throw KaError(eInvalidInput, KaString(L"a zero normal"));
  assertWriteEnabled();
  // The position is kept in the plane's coordinates: the point stays in the plane, its place in the world
  // moves with it (as the data of each annotation scale keep theirs).
  Impl::getImpl(this)->setPlaneNormal(KaGeVector3d(normal.x / length, normal.y / length, normal.z / length));
}

KaGeMatrix3d KaDbBlockReference::blockTransform() const
{
  assertReadEnabled();
  const KaDbBlkRefObjectContextDataPtr pData = currentData(this);
  // Default data are passed as null, so the own fields supply the placement.
  return Impl::getImpl(this)->blockTransform(isOwnData(pData) ? nullptr : pData.get());
}

KaResult KaDbBlockReference::setBlockTransform(const KaGeMatrix3d& xform)
{
  // Uneven factors are let through at this point; whether the block accepts them is decided in the
  // implementation's method, which knows the block.
  if (!isScaledOrtho(xform, false))
    return eInvalidInput;
  assertWriteEnabled();
  return Impl::getImpl(this)->setBlockTransform(xform);
}

KaResult KaDbBlockReference::subGetCompoundObjectTransform(KaGeMatrix3d& xform) const
{
  assertReadEnabled();
  xform = blockTransform();
  return eOk;
}

KaResult KaDbBlockReference::subTransformBy(const KaGeMatrix3d& xform)
{
  // A uniform matrix keeps right angles whatever the insert's own factors are. An uneven one could
  // skew a rotated insert, and position, rotation and factors cannot express skew.
  if (!isScaledOrtho(xform, true))
    return eCannotScaleNonUniformly;
  assertWriteEnabled();
  Impl* p = Impl::getImpl(this);
  // Must come first: it rebuilds each scale's placement with the old normal, which is replaced
  // further down.
  p->transformAnnotationData(xform);
  const KaGeScale3d old = p->scale();
  const double r = p->m_rotation;
  // The factors as vectors in the insert's plane. Only X gets the rotation, because its direction
  // is needed for the new angle; Y and Z serve for their lengths alone, which a uniform matrix
  // changes equally in every direction.
  KaGeVector3d vx(old.sx, 0.0, 0.0), vy(0.0, old.sy, 0.0), vz(0.0, 0.0, old.sz);
  if (std::fabs(r) > 1e-10)
    vx = KaGeVector3d(std::cos(r) * old.sx, std::sin(r) * old.sx, 0.0);
  const KaGeMatrix3d t = xform * planeToWorld(p->planeNormal());
  vx.transformBy(t);
  vy.transformBy(t);
  vz.transformBy(t);
  // Keeps a factor of 1 exact through repeated moves and turns, where rounding would otherwise
  // leave values such as 1.000000001.
  auto snap = [](double v) { return std::fabs(v - 1.0) <= 1e-8 ? 1.0 : v; };
  double sx = snap(vx.length());
  double sy = snap(vy.length());
  double sz = snap(vz.length());
  // Lengths carry no sign, so Y and Z take theirs back from the old factors; the sign of X is
  // settled by the determinant below.
  if (old.sy <= 0.0)
    sy = -sy;
  if (old.sz <= 0.0)
    sz = -sz;
  // The position travels from the old plane to the world, through the matrix, and later into the
  // plane of the new normal. Hence the old normal must still be in place here.
  KaGePoint3d position = p->m_position;
  position.transformBy(planeToWorld(p->planeNormal()));
  position.transformBy(xform);
  KaGeVector3d normal = p->planeNormal();
  normal.transformBy(xform);
  normal = normal.normal();
  vx.transformBy(worldToPlane(normal));
  double rotation = std::atan2(vx.y, vx.x);
  // A mirroring flips the sign of the X factor and a plain move keeps it. When the result is
  // negative, the transformed X vector points against the plane's rotated X axis, so half a turn
  // is added. Mirroring X of an insert with factor 1 and rotation 0 gives the vector (-1,0,0),
  // angle pi, then 2pi, which becomes 0, with sx = -1.
  const double d = xform.det();
  if ((old.sx > 0.0 && d < 0.0) || (old.sx <= 0.0 && d >= 0.0))
  {
    rotation += std::numbers::pi;
    sx = -sx;
  }
  position.transformBy(worldToPlane(normal));
  p->m_position = position;
  p->setPlaneNormal(normal);
  p->setScale(KaGeScale3d(sx, sy, sz));
  p->m_rotation = inRange(rotation);
  // Attributes are entities with their own placement in the world and do not follow the block's
  // matrix, so each is opened for writing and transformed as well.
  for (KaDbObjectIteratorPtr it = p->newIterator(this, true, true); !it->done(); it->step())
  {
    KaDbEntityPtr pAttribute = KaDbEntity::cast(it->objectId().openObject(KaDb::kForWrite).get());
    if (!pAttribute.isNull())
      pAttribute->transformBy(xform);
  }
  xDataTransformBy(xform);
  return eOk;
}

KaResult KaDbBlockReference::subGetGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  const Impl* p = Impl::getImpl(this);
  extents = KaGeExtents3d();
  KaResult res = eInvalidExtents;
  KaDbBlockTableRecordPtr pBlock = blockOf(p);
  if (!pBlock.isNull())
  {
    // Such a block's contents and the attributes are not measured here; the base class gives the
    // answer.
    if (pBlock->xrefStatus() > KaDbBlockTableRecord::kXrfUnreferenced)
      return KaDbEntity::subGetGeomExtents(extents);
    KaGeExtents3d inBlock;
    if (pBlock->getGeomExtents(inBlock) == eOk)
    {
      const KaGePoint3d origin = originOf(pBlock.get());
      // blockTransform ends in a shift by minus the origin, and this factor cancels it: the box is
      // placed as one already measured from the block's origin.
      inBlock.transformBy(p->blockTransform() * KaGeMatrix3d::translation(origin.asVector()));
      extents.addExt(inBlock);
      res = eOk;
    }
  }
  // Attributes count even when the block is missing or has no extents; one valid box is enough for
  // success.
  for (KaDbObjectIteratorPtr it = p->newIterator(this, true, true); !it->done(); it->step())
  {
    KaDbEntityPtr pAttribute = KaDbEntity::cast(it->objectId().openObject(KaDb::kForRead).get());
    KaGeExtents3d one;
    if (!pAttribute.isNull() && pAttribute->getGeomExtents(one) == eOk && one.isValid())
    {
      extents.addExt(one);
      res = eOk;
    }
  }
  return res;
}

KaResult KaDbBlockReference::geomExtentsBestFit(KaGeExtents3d& extents, const KaGeMatrix3d& xform) const
{
  assertReadEnabled();
  const Impl* p = Impl::getImpl(this);
  extents = KaGeExtents3d();
  KaDbBlockTableRecordPtr pBlock = blockOf(p);
  // In contrast to subGetGeomExtents, a missing block ends the call and its attributes are not
  // measured.
  if (pBlock.isNull())
    return eInvalidExtents;
  if (pBlock->xrefStatus() > KaDbBlockTableRecord::kXrfUnreferenced)
  {
    if (KaDbEntity::subGetGeomExtents(extents) != eOk)
      return eInvalidExtents;
    return eOk;
  }
  KaResult res = eInvalidExtents;
  KaDbBlockTableRecordImpl* pBlockImpl = KaDbBlockTableRecordImpl::getImpl(pBlock.get());
  // An insert nested in its own block leads back here: the inner one adds nothing.
  if (!pBlockImpl->getFlags(KaDbBlockTableRecordImpl::kExtentsReentered))
  {
    // The mark sits on the block, not on the reference, so any insert of the same block met during
    // the walk sees it. It has to be cleared on every way out, or later calls would leave out the
    // block's contents.
    pBlockImpl->setFlags(KaDbBlockTableRecordImpl::kExtentsReentered, KaDbBlockTableRecordImpl::kExtentsReentered);
    KaGeExtents3d inBlock;
    KaResult walked = eInvalidExtents;
    try
    {
      // The walk receives the whole matrix, so its box is already in the target space and is added
      // without a further transform.
      walked = KaDbBlockTableRecordImpl::walkBestFit(pBlock.get(), inBlock, 0, xform * p->blockTransform());
    }
    catch (...)
    {
      // Cleared before the exception goes on, since the block outlives this call.
      pBlockImpl->setFlags(KaDbBlockTableRecordImpl::kExtentsReentered, 0);
      throw;
    }
    pBlockImpl->setFlags(KaDbBlockTableRecordImpl::kExtentsReentered, 0);
    if (walked == eOk)
    {
      extents.addExt(inBlock);
      res = eOk;
    }
  }
  for (KaDbObjectIteratorPtr it = p->newIterator(this, true, true); !it->done(); it->step())
  {
    KaDbEntityPtr pAttribute = KaDbEntity::cast(it->objectId().openObject(KaDb::kForRead).get());
    KaGeExtents3d one;
    if (!pAttribute.isNull() && pAttribute->getGeomExtents(one) == eOk && one.isValid())
    {
      // Attribute boxes come in world coordinates and still need the caller's matrix.
      extents.addExt(one.transformBy(xform));
      res = eOk;
    }
  }
  return res;
}

KaResult KaDbBlockReference::getTransformedCopy(const KaGeMatrix3d& xform, KaDbEntityPtr& pCopy) const
{
  // Two tests for two answers: skewed or collapsed axes are invalid input, while uneven but square
  // axes get the scaling result.
  if (!isScaledOrtho(xform, false))
    return eInvalidInput;
  if (!isScaledOrtho(xform, true))
    return eCannotScaleNonUniformly;
  assertReadEnabled();
  // Created through the runtime class, so a derived kind of insert yields a copy of its own kind.
  KaDbBlockReferencePtr pNew = KaDbBlockReference::cast(isA()->create().get());
  if (pNew.isNull())
    return eWrongObjectType;
  pNew->copyFrom(this);
  // A copy takes over neither the attributes nor the sequence end of its source.
  Impl* p = Impl::getImpl(pNew.get());
  p->clearEntityList();
  p->clearAc15List();
  p->m_seqEndId.setNull();
  // Runs while the copy still has the source's normal; setBlockTransform replaces it next.
  p->transformAnnotationData(xform);
  // Can still fail after the matrix passed: an insert with uneven factors, whose block now allows
  // only uniform scaling, is refused. pCopy is then left untouched, as it is assigned only on
  // success.
  const KaResult res = p->setBlockTransform(xform * Impl::getImpl(this)->blockTransform());
  if (res != eOk)
    return res;
  pNew->xDataTransformBy(xform);
  pCopy = KaDbEntityPtr(static_cast<KaDbEntity*>(pNew.get()));
  return eOk;
}

KaResult KaDbBlockReference::getPlane(KaGePlane& plane, KaDb::Planarity& planarity) const
{
  assertReadEnabled();
  const Impl* p = Impl::getImpl(this);
  if (blockOf(p).isNull())
    return eNotApplicable;
  // The position is kept in the plane's coordinates: the world point is what lies on the plane.
  KaGePoint3d origin = p->m_position;
  origin.transformBy(planeToWorld(p->planeNormal()));
  plane.set(origin, p->planeNormal());
  planarity = KaDb::kPlanar;
  return eOk;
}

KaResult KaDbBlockReference::subGetSubentPathsAtGsMarker(KaInt32 type, std::intptr_t marker,
                                                         const KaGePoint3d& pickPoint, const KaGeMatrix3d& viewXform,
                                                         KaArray<KaDbFullSubentPath>& paths,
                                                         const KaDbObjectIdArray* pEntAndInsertStack) const
{
  assertReadEnabled();
  return kadbPickedSubentPaths<KaDbBlockReference>(type, marker, pickPoint, viewXform, paths, pEntAndInsertStack);
}

KaResult KaDbBlockReference::subGetGsMarkersAtSubentPath(const KaDbFullSubentPath& path,
                                                         KaDbGsMarkerArray& markers) const
{
  assertReadEnabled();
  const KaDbObjectIdArray& ids = path.objectIds();
  if (ids.isEmpty())
    return eInvalidInput;
  const KaDbObjectId last = ids.last();
  if (last.isNull())
    return eNullObjectId;
  KaDbObjectPtr pObject = last.openObject(KaDb::kForRead);
  // A plain pointer; pObject holds the entity open for the rest of the method.
  KaDbEntity* pEntity = KaDbEntity::cast(pObject.get()).get();
  if (!pEntity)
    return eInvalidInput;
  // The path may end at an entity inside the block, which then answers for itself. An insert at
  // the end is accepted only if it is this one and the path names no subentity type.
  if (KaDbBlockReference::cast(pEntity).isNull())
    return pEntity->getGsMarkersAtSubentPath(path, markers);
  if (pEntity != this || path.subentId().type() != KaDb::kNullSubentType)
    return KaResult(25); // "Illegal entity type"
  // Index 0 names no marker: the call succeeds and the array stays as it was.
  if (path.subentId().index() != 0)
    markers.append(std::intptr_t(path.subentId().index()));
  return eOk;
}

KaSmartPtr<KaDbEntity> KaDbBlockReference::subSubentPtr(const KaDbFullSubentPath& path) const
{
  assertReadEnabled();
  const KaDbObjectIdArray& ids = path.objectIds();
  // The path has to start at this reference, which must be in a database, and lead to at least one
  // entity below it.
  if (ids.length() < 2 || ids.first() != objectId() || objectId().isNull())
    return KaSmartPtr<KaDbEntity>();
  // Grows by one placement per nested insert, while block holds the record in which the next id
  // must lie.
  KaGeMatrix3d toWorld = blockTransform();
  KaDbObjectId block = blockTableRecord();
  for (unsigned i = 1; i < ids.length(); ++i)
  {
    KaDbEntityPtr pEntity = KaDbEntity::cast(ids[i].openObject(KaDb::kForRead).get());
    // The ownership test rejects paths whose ids do not nest; otherwise the entity would be placed
    // by inserts that do not contain it.
    if (pEntity.isNull() || pEntity->ownerId() != block)
      return KaSmartPtr<KaDbEntity>();
    const KaDbBlockReferencePtr pInner = KaDbBlockReference::cast(pEntity.get());
    if (i + 1 < ids.length())
    {
      if (pInner.isNull())
        return KaSmartPtr<KaDbEntity>();
      // The inner placement goes on the right, as it applies first: an inner shift of 5 under an
      // outer scale of 2 moves the entity by 10.
      toWorld = toWorld * pInner->blockTransform();
      block = pInner->blockTableRecord();
      continue;
    }
    // A path that ends at an insert yields nothing; only other entities are returned as copies.
    if (!pInner.isNull())
      return KaSmartPtr<KaDbEntity>();
    // The entity itself, or the part of it the path names, as that entity gives it.
    KaSmartPtr<KaDbEntity> pPart = pEntity;
    if (path.subentId().type() != KaDb::kNullSubentType)
    {
      // The entity is asked with a path of its own id alone, because the inserts above it are
      // already accounted for in toWorld.
      KaDbObjectIdArray leaf;
      leaf.append(ids[i]);
      pPart = pEntity->subentPtr(KaDbFullSubentPath(leaf, path.subentId()));
      if (pPart.isNull())
        return KaSmartPtr<KaDbEntity>();
    }
    KaSmartPtr<KaDbEntity> pCopy;
    // The caller gets a copy in world coordinates and the entity in the block stays unchanged. An
    // entity that cannot take the combined matrix gives null.
    if (pPart->getTransformedCopy(toWorld, pCopy) != eOk)
      return KaSmartPtr<KaDbEntity>();
    return pCopy;
  }
  return KaSmartPtr<KaDbEntity>();
}
