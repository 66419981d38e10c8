// An insert's property changes: its attributes keep their own properties, only the sequence end follows
// the reference's layer, linetype, colour object, material, visual style and plot style.

#include "KaDbBlockReference.h"
#include "KaDbBlockReferenceImpl.h"

namespace
{
using Impl = KaDbBlockReferenceImpl;

// Runs f on the sequence end, opened for write, but only once the insert's own change has
// succeeded. The code returned is the one passed in, so what f's setter reports is dropped, and an
// insert with no sequence end, or with an id that does not open as an entity, still gives eOk.
template <class F>
KaResult withSeqEnd(KaDbBlockReference* pReference, KaResult res, F f)
{
  if (res != eOk)
    return res;
  const KaDbObjectId id = Impl::getImpl(pReference)->m_seqEndId;
  KaDbEntityPtr pEnd = id.isNull() ? KaDbEntityPtr() : KaDbEntity::cast(id.openObject(KaDb::kForWrite).get());
  if (!pEnd.isNull())
    f(pEnd.get());
  return res;
}
} // namespace

KaResult KaDbBlockReference::setColor(const KaCmColor& color, bool)
{
  // The flag has no name because it is ignored: the base gets false whatever the caller asks for.
  // The other setters here with an unnamed flag work the same way.
  return KaDbEntity::setColor(color, false);
}

KaResult KaDbBlockReference::setColorIndex(KaUInt16 index, bool)
{
  return KaDbEntity::setColorIndex(index, false);
}

KaResult KaDbBlockReference::setColorId(const KaDbObjectId& colorId, bool withSubentities)
{
  // The base gets false so that it changes the insert alone; passing the change on is left to
  // withSeqEnd. Without withSubentities the sequence end is not even opened.
  const KaResult res = KaDbEntity::setColorId(colorId, false);
  if (!withSubentities)
    return res;
  return withSeqEnd(this, res, [&](KaDbEntity* p) { p->setColorId(colorId, true); });
}

KaResult KaDbBlockReference::setTransparency(const KaCmTransparency& transparency, bool)
{
  return KaDbEntity::setTransparency(transparency, false);
}

KaResult KaDbBlockReference::setLayer(const KaDbObjectId& layerId, bool withSubentities, bool acceptHiddenLayer)
{
  const KaResult res = KaDbEntity::setLayer(layerId, false, acceptHiddenLayer);
  if (!withSubentities)
    return res;
  // The caller's acceptHiddenLayer counts for the insert's own change only; the sequence end is
  // always asked with false.
  return withSeqEnd(this, res, [&](KaDbEntity* p) { p->setLayer(layerId, true, false); });
}

KaResult KaDbBlockReference::setLinetype(const KaDbObjectId& linetypeId, bool withSubentities)
{
  const KaResult res = KaDbEntity::setLinetype(linetypeId, false);
  if (!withSubentities)
    return res;
  return withSeqEnd(this, res, [&](KaDbEntity* p) { p->setLinetype(linetypeId, true); });
}

KaResult KaDbBlockReference::setLinetypeScale(double scale, bool)
{
  return KaDbEntity::setLinetypeScale(scale, false);
}

KaResult KaDbBlockReference::setMaterial(const KaDbObjectId& materialId, bool withSubentities)
{
  const KaResult res = KaDbEntity::setMaterial(materialId, false);
  if (!withSubentities)
    return res;
  return withSeqEnd(this, res, [&](KaDbEntity* p) { p->setMaterial(materialId, true); });
}

KaResult KaDbBlockReference::setVisualStyle(const KaDbObjectId& visualStyleId, VisualStyleType type, bool withSubentities)
{
  const KaResult res = KaDbEntity::setVisualStyle(visualStyleId, type, false);
  if (!withSubentities)
    return res;
  // The type goes along with the id in both calls, so insert and sequence end hold the style under
  // the same type.
  return withSeqEnd(this, res, [&](KaDbEntity* p) { p->setVisualStyle(visualStyleId, type, true); });
}

void KaDbBlockReference::setMaterialMapper(const KaGiMapper* pMapper, bool)
{
  KaDbEntity::setMaterialMapper(pMapper, false);
}

KaResult KaDbBlockReference::setLineWeight(KaDb::LineWeight lineWeight, bool)
{
  return KaDbEntity::setLineWeight(lineWeight, false);
}

KaResult KaDbBlockReference::setPlotStyleName(KaDb::PlotStyleNameType type, const KaDbObjectId& id, bool withSubentities)
{
  const KaResult res = KaDbEntity::setPlotStyleName(type, id, false);
  if (!withSubentities)
    return res;
  // As in the other lambdas the captures are by reference, which holds because withSeqEnd runs f
  // before it returns and does not keep it.
  return withSeqEnd(this, res, [&](KaDbEntity* p) { p->setPlotStyleName(type, id, true); });
}

KaResult KaDbBlockReference::setVisibility(KaDb::Visibility visibility, bool)
{
  return KaDbEntity::setVisibility(visibility, false);
}
