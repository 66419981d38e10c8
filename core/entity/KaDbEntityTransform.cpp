// The entity's transforms, transformed copies, explode and drag behaviour, each through the transform
// overrules to its sub operation.
#include "KaDbEntity.h"
#include "KaDbEntityImpl.h"
#include "KaProxyStuff.h"
#include "KaDbTransformOverrule.h"
#include "KaGeMatrix3d.h"
#include "KaGeVector3d.h"

#include <cmath>

namespace
{
constexpr KaResult eCannotScaleNonUniformly = static_cast<KaResult>(137);

// Axes of one length at right angles to each other, and no perspective, within the global tolerance.
bool isUniScaledOrtho(const KaGeMatrix3d& m)
{
  if (m(3, 0) != 0.0 || m(3, 1) != 0.0 || m(3, 2) != 0.0 || m(3, 3) != 1.0)
    return false;
  KaGeVector3d axes[3];
  for (int c = 0; c < 3; ++c)
    axes[c] = KaGeVector3d(m(0, c), m(1, c), m(2, c));
  const double scale = axes[0].length();
  if (!(scale > 0.0) || !std::isfinite(scale))
    return false;
  const double tol = KaGeContext::gTol.equalVector() * scale;
  return std::fabs(axes[1].length() - scale) <= tol && std::fabs(axes[2].length() - scale) <= tol &&
         std::fabs(axes[0].dotProduct(axes[1])) <= tol * scale &&
         std::fabs(axes[0].dotProduct(axes[2])) <= tol * scale &&
         std::fabs(axes[1].dotProduct(axes[2])) <= tol * scale;
}
} // namespace

KaResult KaDbEntity::transformBy(const KaGeMatrix3d& xform)
{
  KaDbTransformOverrule* pOverrule = KaDbTransformOverrule::first(this);
  const KaResult result = pOverrule ? pOverrule->transformBy(this, xform) : subTransformBy(xform);
  // A picture read with the entity shows it where it was: a save makes one anew. A proxy's picture is all
  // it has and moves with nothing, so it is not transformed in the first place.
  if (KaDbEntityImpl* pImpl = KaDbEntityImpl::getImpl(this); result == eOk && !pImpl->grData().empty() && !KaProxyStuff::of(this))
    pImpl->grDataForWrite() = KaBinaryData();
  return result;
}

KaResult KaDbEntity::getTransformedCopy(const KaGeMatrix3d& xform, KaSmartPtr<KaDbEntity>& pCopy) const
{
  assertReadEnabled();
  if (KaDbTransformOverrule* pOverrule = KaDbTransformOverrule::first(this))
    return pOverrule->getTransformedCopy(this, xform, pCopy);
  return subGetTransformedCopy(xform, pCopy);
}

KaResult KaDbEntity::explode(KaDbEntityPtrArray& pieces) const
{
  assertReadEnabled();
  if (KaDbTransformOverrule* pOverrule = KaDbTransformOverrule::first(this))
    return pOverrule->explode(this, pieces);
  return subExplode(pieces);
}

bool KaDbEntity::cloneMeForDragging()
{
  if (KaDbTransformOverrule* pOverrule = KaDbTransformOverrule::first(this))
    return pOverrule->cloneMeForDragging(this);
  return subCloneMeForDragging();
}

bool KaDbEntity::hideMeForDragging() const
{
  if (KaDbTransformOverrule* pOverrule = KaDbTransformOverrule::first(this))
    return pOverrule->hideMeForDragging(this);
  return subHideMeForDragging();
}

KaResult KaDbEntity::subTransformBy(const KaGeMatrix3d& xform)
{
  // A base entity has no geometry to move; it still tells a matrix no entity could take.
  return isUniScaledOrtho(xform) ? eNotApplicable : eCannotScaleNonUniformly;
}

KaResult KaDbEntity::subGetTransformedCopy(const KaGeMatrix3d& xform, KaSmartPtr<KaDbEntity>& pCopy) const
{
  KaSmartPtr<KaDbEntity> pClone = KaDbEntity::cast(clone().get());
  const KaResult result = pClone.isNull() ? eNotApplicable : pClone->transformBy(xform);
  if (result != eOk)
    pClone.release();
  pCopy = pClone;
  return result;
}

KaResult KaDbEntity::subExplode(KaDbEntityPtrArray&) const
{
  return eNotApplicable;
}

bool KaDbEntity::subCloneMeForDragging()
{
  return true;
}

bool KaDbEntity::subHideMeForDragging() const
{
  return false;
}
