/*
 * Holds what a block reference has of its own at one annotation scale: position, rotation and
 * scale factors. copyFrom takes them from a reference, and the DWG and DXF methods store them
 * after the base class's part. The position is kept in the object coordinates of the reference's
 * normal, but the normal is not, so a caller of positionInWcs must supply the same one. axesOf and
 * toEcs each work out the axes by the same rule and must stay in step, or a position would not
 * come back to where it was.
 */
#include "KaDbBlkRefObjectContextData.h"

#include "KaDbBlkRefObjectContextDataImpl.h"
#include "KaDbBlockReference.h"
#include "KaDbContextDataClassMembers.h"
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"

#include <cmath>

KA_CONTEXT_DATA_DEFINE_MEMBERS(KaDbBlkRefObjectContextData, KaDbAnnotScaleObjectContextData,
                               L"AcDbBlkRefObjectContextData", L"ACDB_BLKREFOBJECTCONTEXTDATA_CLASS")

KaDbBlkRefObjectContextDataImpl* KaDbBlkRefObjectContextDataImpl::getImpl(const KaDbBlkRefObjectContextData* pData)
{
  // The cast is unchecked; it holds because the constructor gives its base an impl of this type.
  return static_cast<KaDbBlkRefObjectContextDataImpl*>(KaDbObjectImpl::getImpl(pData));
}

KaResult KaDbBlkRefObjectContextDataImpl::dwgInContextData(KaDbDwgFiler* pFiler)
{
  if (const KaResult res = KaDbAnnotScaleObjectContextDataImpl::dwgInContextData(pFiler); res != eOk)
    return res;
  // These values carry no field codes, so the order must match dwgOutContextData exactly; a swap
  // would read one number as another.
  m_rotation = pFiler->rdDouble();
  m_position = pFiler->rdPoint3d();
  m_scaleFactors.sx = pFiler->rdDouble();
  m_scaleFactors.sy = pFiler->rdDouble();
  m_scaleFactors.sz = pFiler->rdDouble();
  return eOk;
}

void KaDbBlkRefObjectContextDataImpl::dwgOutContextData(KaDbDwgFiler* pFiler) const
{
  KaDbAnnotScaleObjectContextDataImpl::dwgOutContextData(pFiler);
  pFiler->wrDouble(m_rotation);
  pFiler->wrPoint3d(m_position);
  pFiler->wrDouble(m_scaleFactors.sx);
  pFiler->wrDouble(m_scaleFactors.sy);
  pFiler->wrDouble(m_scaleFactors.sz);
}

KaDbBlkRefObjectContextData::KaDbBlkRefObjectContextData()
    : KaDbAnnotScaleObjectContextData(new KaDbBlkRefObjectContextDataImpl)
{
}

KaGePoint3d KaDbBlkRefObjectContextData::positionInEcs() const
{
  assertReadEnabled();
  return KaDbBlkRefObjectContextDataImpl::getImpl(this)->m_position;
}

double KaDbBlkRefObjectContextData::rotation() const
{
  assertReadEnabled();
  return KaDbBlkRefObjectContextDataImpl::getImpl(this)->m_rotation;
}

KaGeScale3d KaDbBlkRefObjectContextData::scaleFactors() const
{
  assertReadEnabled();
  return KaDbBlkRefObjectContextDataImpl::getImpl(this)->m_scaleFactors;
}

void KaDbBlkRefObjectContextData::setPositionInEcs(const KaGePoint3d& position)
{
  assertWriteEnabled();
  KaDbBlkRefObjectContextDataImpl::getImpl(this)->m_position = position;
}

void KaDbBlkRefObjectContextData::setRotation(double rotation)
{
  assertWriteEnabled();
  KaDbBlkRefObjectContextDataImpl::getImpl(this)->m_rotation = rotation;
}

void KaDbBlkRefObjectContextData::setScaleFactors(const KaGeScale3d& scale)
{
  assertWriteEnabled();
  KaDbBlkRefObjectContextDataImpl::getImpl(this)->m_scaleFactors = scale;
}

namespace
{
// The axes of the object coordinates of a normal (the arbitrary-axis rule); false for a zero normal.
bool axesOf(const KaGeVector3d& normal, KaGeVector3d& ax, KaGeVector3d& ay, KaGeVector3d& n)
{
  n = normal;
  const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  // So short a normal gives no direction, and dividing by its length could give infinite or
  // undefined axes.
  if (len <= 1e-12)
    return false;
  n = KaGeVector3d(n.x / len, n.y / len, n.z / len);
  const auto cross = [](const KaGeVector3d& a, const KaGeVector3d& b) {
    return KaGeVector3d(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
  };
  // Close to the Z axis the cross product with Z would shrink towards zero, so Y is used there.
  // Either way the length of ax before scaling is at least about 1/64, and the division below
  // needs no zero check. For the normal (0,0,1) this gives ax (1,0,0) and ay (0,1,0), the world
  // axes; for (0,0,-1) it gives ax (-1,0,0) and ay (0,1,0).
  ax = std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64 ? cross(KaGeVector3d(0, 1, 0), n)
                                                               : cross(KaGeVector3d(0, 0, 1), n);
  const double axLen = std::sqrt(ax.x * ax.x + ax.y * ax.y + ax.z * ax.z);
  ax = KaGeVector3d(ax.x / axLen, ax.y / axLen, ax.z / axLen);
  // Already of length 1, since n and ax are perpendicular unit vectors.
  ay = cross(n, ax);
  return true;
}

// A world point in the object coordinates of the normal (the arbitrary-axis rule).
KaGePoint3d toEcs(const KaGePoint3d& p, const KaGeVector3d& normal)
{
  KaGeVector3d n = normal;
  const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (len <= 1e-12)
    return p;
  n = KaGeVector3d(n.x / len, n.y / len, n.z / len);
  const auto cross = [](const KaGeVector3d& a, const KaGeVector3d& b) {
    return KaGeVector3d(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
  };
  KaGeVector3d ax = std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64 ? cross(KaGeVector3d(0, 1, 0), n)
                                                                          : cross(KaGeVector3d(0, 0, 1), n);
  const double axLen = std::sqrt(ax.x * ax.x + ax.y * ax.y + ax.z * ax.z);
  ax = KaGeVector3d(ax.x / axLen, ax.y / axLen, ax.z / axLen);
  const KaGeVector3d ay = cross(n, ax);
  // Each coordinate is the dot product of the point with one axis. With the normal (0,0,-1) the
  // point (2,3,4) becomes (-2,3,-4).
  return KaGePoint3d(p.x * ax.x + p.y * ax.y + p.z * ax.z, p.x * ay.x + p.y * ay.y + p.z * ay.z,
                     p.x * n.x + p.y * n.y + p.z * n.z);
}
} // namespace

KaGePoint3d KaDbBlkRefObjectContextData::positionInWcs(const KaGeVector3d& normal) const
{
  const KaGePoint3d p = positionInEcs();
  KaGeVector3d ax, ay, n;
  if (!axesOf(normal, ax, ay, n))
    return p;
  // The inverse of toEcs: the axes are scaled by the coordinates and added up. With the normal
  // (0,0,-1) the stored (-2,3,-4) gives (2,3,4) again.
  return KaGePoint3d(p.x * ax.x + p.y * ay.x + p.z * n.x, p.x * ax.y + p.y * ay.y + p.z * n.y,
                     p.x * ax.z + p.y * ay.z + p.z * n.z);
}

void KaDbBlkRefObjectContextData::copyFrom(const KaRxObject* pSource)
{
  copyFromEntity<KaDbBlockReference>(pSource, [this](const KaDbBlockReference& ref) {
    KaDbBlkRefObjectContextDataImpl* pImpl = KaDbBlkRefObjectContextDataImpl::getImpl(this);
    // Converted because the reference's position is a world point, while m_position is in object
    // coordinates.
    pImpl->m_position = toEcs(ref.position(), ref.normal());
    pImpl->m_rotation = ref.rotation();
    pImpl->m_scaleFactors = ref.scaleFactors();
  });
}

KaResult KaDbBlkRefObjectContextData::dxfInFields(KaDbDxfFiler* pFiler)
{
  if (const KaResult res = KaDbAnnotScaleObjectContextData::dxfInFields(pFiler); res != eOk)
    return res;
  KaDbBlkRefObjectContextDataImpl* pImpl = KaDbBlkRefObjectContextDataImpl::getImpl(this);
  while (!pFiler->atEOF())
  {
    const int code = pFiler->nextItem();
    // A subclass marker (100), a control group (102), extended data (1001) or the start of the
    // next object (0) ends these fields. The item is pushed back so that the next reader still
    // finds it.
    if (code == 100 || code == 1001 || code == 102 || code <= 0)
    {
      pFiler->pushBackItem();
      break;
    }
    switch (code)
    {
    // The fields may come in any order, and one that is absent keeps the value it had. Other codes
    // are passed over.
    case 10:
      pFiler->rdPoint3d(pImpl->m_position);
      break;
    case 41:
      pImpl->m_scaleFactors.sx = pFiler->rdDouble();
      break;
    case 42:
      pImpl->m_scaleFactors.sy = pFiler->rdDouble();
      break;
    case 43:
      pImpl->m_scaleFactors.sz = pFiler->rdDouble();
      break;
    case 50:
      pImpl->m_rotation = pFiler->rdDouble();
      break;
    default:
      break;
    }
  }
  return eOk;
}

void KaDbBlkRefObjectContextData::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  KaDbAnnotScaleObjectContextData::dxfOutFields(pFiler);
  const KaDbBlkRefObjectContextDataImpl* pImpl = KaDbBlkRefObjectContextDataImpl::getImpl(this);
  // The base class's fields go first, as dxfInFields reads them first; the order of the codes
  // below does not matter to its switch.
  pFiler->wrDouble(50, pImpl->m_rotation);
  pFiler->wrPoint3d(10, pImpl->m_position);
  pFiler->wrDouble(41, pImpl->m_scaleFactors.sx);
  pFiler->wrDouble(42, pImpl->m_scaleFactors.sy);
  pFiler->wrDouble(43, pImpl->m_scaleFactors.sz);
}
