/*
 * Replaces a spatial filter's boundary with the outline of a polyline. The polyline is drawn into
 * chains of world points, which are carried back through the owning reference's present transform
 * into clip space and flattened to 2-D. The result is checked before anything is stored, so a
 * refused polyline leaves the filter as it was.
 */
#include "KaDbBlockReference.h"
#include "KaDbEntity.h"
#include "KaDbSelectionDraw.h"
#include "KaDbSpatialFilter.h"
#include "KaDbSpatialFilterImpl.h"

namespace
{
// The reference that owns the filter through "ACAD_FILTER" and its extension dictionary.
KaGeMatrix3d owningBlockTransform(const KaDbObject* pFilter)
{
  KaDbObjectPtr pOwner;
  const KaDbObject* pObject = pFilter;
  // Three steps up: the filter's dictionary, the extension dictionary, the reference. A null owner
  // ends the climb early and the result is the identity.
  for (int level = 0; level < 3 && pObject; ++level)
  {
    pOwner = pObject->ownerId().isNull() ? KaDbObjectPtr() : pObject->ownerId().openObject(KaDb::kForRead);
    pObject = pOwner.get();
  }
  KaDbBlockReferencePtr pReference = KaDbBlockReference::cast(pOwner.get());
  return pReference.isNull() ? KaGeMatrix3d() : pReference->blockTransform();
}

// Light, 2-D and 3-D polylines; not the meshes that share the 3-D polyline's DXF name.
bool isPolyline(const KaDbEntity* pEntity)
{
  const KaString name = pEntity->isA()->name();
  return name == L"AcDbPolyline" || name == L"AcDb2dPolyline" || name == L"AcDb3dPolyline";
}
} // namespace

KaResult KaDbSpatialFilter::generateClipBoundaryFromPline(const KaDbObjectId& polylineId)
{
  assertWriteEnabled();
  KaDbEntityPtr pPolyline = KaDbEntity::cast(polylineId.safeOpenObject(KaDb::kForRead).get());
  if (pPolyline.isNull() || !isPolyline(pPolyline.get()))
    return eNotThatKindOfClass;
  const KaDbSpatialFilterImpl* pImpl = KaDbSpatialFilterImpl::getImpl(this);
  // Takes the world the clip was defined in to today's: if the reference has since moved by 10 in
  // x, a vertex now at x = 12 goes back to 2 before the clip transform is applied.
  const KaGeMatrix3d blockToWorld = owningBlockTransform(this) * pImpl->safeInvBlockMatrix();
  KaGeMatrix3d worldToBlock;
  if (!blockToWorld.inverse(worldToBlock, 1e-300))
    worldToBlock = KaGeMatrix3d();
  const KaGeMatrix3d worldToClip = pImpl->safeClipMatrix() * worldToBlock;
  // Its drawing, arcs as fine chords, one chain after the other; the boundary closes by itself.
  KaDbSelectionDraw draw;
  draw.drawEntity(pPolyline.get());
  pPolyline.release();
  KaArray<KaGePoint2d> outline;
  for (const auto& chain : draw.chains())
    for (const KaGePoint3d& p : chain)
    {
      const KaGePoint3d c = worldToClip * p;
      const KaGePoint2d q(c.x, c.y);
      if (outline.isEmpty() || !outline.last().isEqualTo(q))
        outline.append(q);
    }
  // A closed outline comes back to its start, so a square drawn as five points keeps four.
  while (outline.length() > 1 && outline.last().isEqualTo(outline.first()))
    outline.removeLast();
  if (outline.length() < 3)
    return eInvalidInput;
  KaArray<KaGePoint2d> points;
  KaGeVector3d normal;
  double elevation = 0.0, frontClip = kNoClip, backClip = kNoClip;
  bool enabled = true;
  // Read back first so that only the points change in the call below.
  getDefinition(points, normal, elevation, frontClip, backClip, enabled);
  setDefinition(outline, normal, elevation, frontClip, backClip, enabled);
  return eOk;
}
