// Explode of block references into new entities placed by the reference.
#include "KaDbEntitiesModuleImpl.h"

#include "KaDbBlockReference.h"
#include "KaDbBlockReferenceExplode.h"
#include "KaDbBlockReferenceImpl.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbEntity.h"
#include "KaDbMInsertBlock.h"
#include "KaDbObjectIterator.h"
#include "KaDbViewport.h"
#include "KaDbViewportClipper.h"
#include "KaDb3dPolyline.h"
#include "KaDb3dPolylineVertex.h"
#include "KaDbEllipse.h"
#include "KaDbSpline.h"
#include "KaError.h"
#include "KaGeExtents3d.h"
#include "KaGeNurbCurve3d.h"
#include "KaGiGeometry.h"
#include "KaGiIgnoredTraits.h"
#include "KaGiWorldDraw.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Given for a block from an external reference, an entity that cannot be copied or placed, and a
// curve that yields no chords.
constexpr KaResult eCannotExplodeEntity = static_cast<KaResult>(153);

// One insert of the block per cell of a multiple insert, each offset along the insert's turned axes.
KaResult explodeCells(const KaDbMInsertBlock* pInsert, KaDbEntityPtrArray& pieces)
{
  const double angle = pInsert->rotation();
  for (KaInt16 row = 0; row < pInsert->rows(); ++row)
    for (KaInt16 column = 0; column < pInsert->columns(); ++column)
    {
      const double dx = column * pInsert->columnSpacing();
      const double dy = row * pInsert->rowSpacing();
      KaDbBlockReferencePtr pCell = KaDbBlockReference::createObject();
      pCell->setPropertiesFrom(pInsert, false);
      pCell->setBlockTableRecord(pInsert->blockTableRecord());
      pCell->setNormal(pInsert->normal());
      pCell->setRotation(angle);
      pCell->setScaleFactors(pInsert->scaleFactors());
      // The rows and columns run along the insert's rotated axes in its plane, where positions are kept.
      const KaGePoint3d at = KaDbBlockReferenceImpl::getImpl(pInsert)->m_position;
      // For a quarter-turn rotation, a column offset of 10 and a row offset of 5 shift the cell by
      // (-5, 10) within the plane. The new cell's own record does the conversion to world, so its
      // normal is set before this.
      pCell->setPosition(KaDbBlockReferenceImpl::getImpl(pCell.get())->toWorld(
          KaGePoint3d(at.x + dx * std::cos(angle) - dy * std::sin(angle), at.y + dx * std::sin(angle) + dy * std::cos(angle), at.z)));
      pieces.append(KaDbEntityPtr(pCell.get()));
    }
  return eOk;
}
} // namespace

// A multiple insert is broken only into single inserts, which can be exploded in turn to reach the
// block's contents. Another reference gives copies of the block's entities, moved by the
// reference's transform.
KaResult KaDbEntitiesModuleImpl::explodeBlockReference(const KaDbEntity* pEntity, KaDbEntityPtrArray& pieces)
{
  const KaDbBlockReference* pReference = KaDbBlockReference::cast(pEntity);
  if (!pReference)
    return eNotApplicable;
  // A 1 by 1 multiple insert falls through and explodes like a plain reference, straight to the
  // block's entities.
  if (const KaDbMInsertBlock* pInsert = KaDbMInsertBlock::cast(pEntity); pInsert && (pInsert->rows() > 1 || pInsert->columns() > 1))
    return explodeCells(pInsert, pieces);
  KaDbBlockTableRecordPtr pBlock =
      KaDbBlockTableRecord::cast(pReference->blockTableRecord().safeOpenObject(KaDb::kForRead).get());
  if (pBlock.isNull())
    return eNotApplicable;
  // Pieces of an external reference would stay on the other drawing's layers and styles: refused, as users
  // know it; binding the reference first gives a block that explodes.
  if (pBlock->isFromExternalReference())
    return eCannotExplodeEntity;
  const KaGeMatrix3d xform = kadbExplodeTransform(pReference);
  // Built aside: a piece that cannot be placed leaves the caller's array as it was.
  KaDbEntityPtrArray placed;
  for (KaDbObjectIteratorPtr pIter = pBlock->newIterator(); !pIter->done(); pIter->step())
  {
    KaDbEntityPtr pSource = KaDbEntity::cast(pIter->entity().get());
    if (pSource.isNull())
      continue;
    // The clone takes the transform, so the block's own entity stays as it is for other
    // references.
    KaDbEntityPtr pCopy = KaDbEntity::cast(pSource->clone().get());
    if (pCopy.isNull())
      return eCannotExplodeEntity;
    if (KaDbBlockReference* pNested = KaDbBlockReference::cast(pCopy.get()))
      KaDbBlockReferenceImpl::putNestedXDictAfterExplode(pNested, KaDbBlockReference::cast(pSource.get()));
    KaDbEntityPtr pMoved;
    if (kadbTransformViaCopy(pCopy.get(), xform, pMoved) == eOk && !pMoved.isNull())
    {
      placed.append(pMoved);
      continue;
    }
    // Fallback for an entity that cannot take the transform whole: the parts it explodes to go in
    // instead, so one source may give several pieces.
    KaDbEntityPtrArray parts;
    if (!kadbTransformViaExplode(pCopy.get(), xform, parts))
      return eCannotExplodeEntity;
    for (unsigned i = 0; i < parts.length(); ++i)
      placed.append(parts[i]);
  }
  for (unsigned i = 0; i < placed.length(); ++i)
    pieces.append(placed[i]);
  return eOk;
}

// Block references, multiple inserts included, take the module's own path; other entities explode
// themselves.
KaResult KaDbEntitiesModuleImpl::explodeGeometry(const KaDbEntity* pEntity, KaDbEntityPtrArray& pieces)
{
  if (!pEntity)
    return eNullObjectPointer;
  if (KaDbBlockReference::cast(pEntity))
    return explodeBlockReference(pEntity, pieces);
  return pEntity->explode(pieces);
}

namespace
{
// Keeps the runs of points an entity draws as polylines, within a deviation.
class ChordCollector : public KaGiWorldDraw, public KaGiGeometry, public KaGiIgnoredTraits
{
public:
  explicit ChordCollector(double deviation) : m_deviation(deviation) {}

  std::vector<std::vector<KaGePoint3d>> runs;

  // The drawing interface hands these out from const methods while drawing has to change the
  // collector, which is its own geometry and its own traits, hence the cast.
  KaGiGeometry& geometry() const override { return const_cast<ChordCollector&>(*this); }
  KaGiSubEntityTraits& subEntityTraits() const override { return const_cast<ChordCollector&>(*this); }
  double deviation() const override { return m_deviation; }

  bool polyline(int count, const KaGePoint3d* points, const KaGeVector3d*) override
  {
    if (count > 1)
      runs.emplace_back(points, points + count);
    return false;
  }
  bool polygon(int count, const KaGePoint3d* points) override
  {
    if (count > 1)
    {
      runs.emplace_back(points, points + count);
      // The repeated first point is how chordsOf later knows the run is closed: a triangle A, B, C
      // is kept as A, B, C, A and becomes a closed polyline of three vertices.
      runs.back().push_back(points[0]);
    }
    return false;
  }
  // What draws circles or other entities is not broken here.
  bool circle(const KaGePoint3d&, double, const KaGeVector3d&) override { return refuse(); }
  bool circularArc(const KaGePoint3d&, double, const KaGeVector3d&, const KaGeVector3d&, double) override { return refuse(); }
  bool pushModelTransform(const KaGeMatrix3d&) override { return refuse(); }
  // The matching push has already set the refused flag, so the pop has nothing to add.
  bool popModelTransform() override { return true; }
  bool draw(const KaGiDrawable*) override { return refuse(); }

  // Stays set once raised; chordsOf then gives up the whole curve, including runs already
  // collected.
  bool refused = false;

private:
  bool refuse()
  {
    refused = true;
    return true;
  }
  double m_deviation;
};

// Curves an R12 file has no entity for.
bool needsChords(const KaDbEntity* pEntity)
{
  return KaDbEllipse::cast(pEntity) || KaDbSpline::cast(pEntity);
}

// The chords of such a curve as 3D polylines with its properties; false when it gives none.
bool chordsOf(const KaDbEntity* pCurve, double deviation, KaDbEntityPtrArray& out)
{
  std::vector<std::vector<KaGePoint3d>> runs;
  if (const KaDbSpline* pSpline = KaDbSpline::cast(pCurve))
  {
    const KaGeNurbCurve3d curve = pSpline->curve();
    if (!curve.isValid())
      return false;
    KaGeExtents3d box = curve.extents();
    const double size = box.isValid() ? box.maxPoint().distanceTo(box.minPoint()) : 0.0;
    // Without a deviation the spline gets a ten-thousandth of its extents' diagonal: 0.005 for a
    // diagonal of 50. The floor keeps the tolerance above zero when the box is invalid or has no
    // size.
    runs.push_back(curve.sample(deviation > 0.0 ? deviation : std::max(size * 1e-4, 1e-10)));
  }
  else
  {
    ChordCollector collector(deviation);
    // A deviation of 0 passes through here, and the ellipse's drawing then picks a ten-thousandth
    // of its major radius. A major axis of zero or non-finite length draws nothing, so no run is
    // made and the result is false.
    pCurve->worldDraw(&collector);
    if (collector.refused)
      return false;
    runs = std::move(collector.runs);
  }
  KaDbEntityPtrArray made;
  for (const std::vector<KaGePoint3d>& run : runs)
  {
    if (run.size() < 2)
      continue;
    KaDb3dPolylinePtr pLine = KaDb3dPolyline::createObject();
    if (pCurve->database())
      pLine->setPropertiesFrom(pCurve, false);
    // A closed run drops its repeated last point and lets the closed flag supply the final chord:
    // a whole ellipse of 223 chords arrives as 224 points and leaves as 223 vertices. Two
    // coincident points alone stay an open line.
    const bool closed = run.size() > 2 && run.front().isEqualTo(run.back());
    for (std::size_t i = 0; i < run.size() - (closed ? 1 : 0); ++i)
    {
      KaDb3dPolylineVertexPtr pVertex = KaDb3dPolylineVertex::createObject();
      pVertex->setPosition(run[i]);
      pLine->appendVertex(pVertex.get());
    }
    pLine->setClosed(closed);
    made.append(KaDbEntityPtr(pLine.get()));
  }
  if (made.isEmpty())
    return false;
  for (unsigned i = 0; i < made.length(); ++i)
    out.append(made[i]);
  return true;
}
} // namespace

KaResult KaDbEntitiesModuleImpl::breakGeometry(const KaDbEntity* pEntity, const KaArray<double>& deviations,
                                               KaDbEntityPtrArray& pieces)
{
  if (!pEntity)
    return eNullObjectPointer;
  // Only the first deviation is used. A missing or negative one becomes 0, which leaves chordsOf
  // to derive a tolerance from each curve's size.
  const double deviation = deviations.isEmpty() ? 0.0 : std::max(deviations[0], 0.0);
  // Built aside: a piece that cannot be broken leaves the caller's array as it was.
  KaDbEntityPtrArray parts, broken;
  // Writing straight to the caller's array is fine here, since chordsOf appends only once it has
  // succeeded.
  if (needsChords(pEntity))
    return chordsOf(pEntity, deviation, pieces) ? eOk : eCannotExplodeEntity;
  if (const KaResult res = explodeGeometry(pEntity, parts); res != eOk)
    return res;
  // Only one level is broken: ellipses and splines among the parts become chords, while a nested
  // block reference is passed on whole, with any curves inside it untouched.
  for (unsigned i = 0; i < parts.length(); ++i)
  {
    if (!needsChords(parts[i].get()))
      broken.append(parts[i]);
    else if (!chordsOf(parts[i].get(), deviation, broken))
      return eCannotExplodeEntity;
  }
  for (unsigned i = 0; i < broken.length(); ++i)
    pieces.append(broken[i]);
  return eOk;
}

KaResult KaDbEntitiesModuleImpl::explodeViewport(const KaDbEntity* pEntity, const KaArray<int>& loopCounts,
                                                 const KaArray<KaGePoint3d>& loopPoints,
                                                 const KaArray<const KaRxClass*>& unclipped, KaDbEntityPtrArray& pieces)
{
  const KaDbViewport* pViewport = KaDbViewport::cast(pEntity);
  if (!pViewport)
    return eNotApplicable;
  return KaDbViewportClipper(this, pViewport).explode(loopCounts, loopPoints, unclipped, pieces);
}

KaGeMatrix3d KaDbEntitiesModuleImpl::msWcsToPsWcs(const KaDbEntity* pEntity)
{
  const KaDbViewport* pViewport = KaDbViewport::cast(pEntity);
  // The matrix returned leaves no room for a result code, so an entity of another class raises an
  // error here, where explodeViewport returns eNotApplicable.
  if (!pViewport)
    throw KaError(eNotThatKindOfClass, KaString(L"the model-to-paper transform needs a viewport"));
  return KaDbViewportClipper::msToPs(pViewport);
}
