/*
 * Answers view queries for viewport table records. The view itself is left to the base class; this
 * level forwards the drawing aids to the record through macros and converts where the record uses
 * other types. The UCS name, axes and elevation come from the record when it keeps its own UCS,
 * and from the drawing otherwise. The plot data of any record is the layout of model space, so
 * that query needs a record that is in a drawing.
 */
#include "KaDbAbstractViewportDataForDbVpTabRec.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbViewportTableRecord.h"
#include "KaError.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbAbstractViewportDataForDbVpTabRec, KaDbAbstractViewportDataForAbstractViewTabRec,
                           KA_RX_NO_CONSTRUCTOR);

namespace
{
using Data = KaDbAbstractViewportDataForDbVpTabRec;

// Null fails the cast as well and throws. The macros below all go through this helper, so the kind
// is checked before any setting is read or written.
KaDbViewportTableRecord* rec(const KaRxObject* pObject)
{
  auto* p = dynamic_cast<KaDbViewportTableRecord*>(const_cast<KaRxObject*>(pObject));
  if (!p)
    throw KaError(eNotThatKindOfClass, KaString(L"not a viewport record"));
  return p;
}

// The record takes and returns its grid and snap spacings as points, while the adapter's interface
// uses vectors. This and pointOf carry the two numbers over unchanged, so a spacing of (10, 5)
// stays (10, 5) in both directions.
KaGeVector2d vectorOf(const KaGePoint2d& p)
{
  return KaGeVector2d(p.x, p.y);
}

KaGePoint2d pointOf(const KaGeVector2d& v)
{
  return KaGePoint2d(v.x, v.y);
}

bool ownUcs(const KaDbViewportTableRecord* p)
{
  // A record in no drawing counts as keeping its own UCS, since there is nothing to fall back on.
  // This is what allows the callers to use database() without a null test after a false answer.
  return p->isUcsSavedWithViewport() || !p->database();
}
} // namespace

// No setter of these makes the record writable: they need it open for write.
#define KA_VPT_GETTER(Type, name, expr)              \
  Type Data::name(const KaRxObject* pViewport) const \
  {                                                  \
    const KaDbViewportTableRecord* p = rec(pViewport); \
    return expr;                                     \
  }
// The type is used as written for the parameter, so vectors and points are passed to this macro as
// const references to match the declarations they override.
#define KA_VPT_SETTER(Type, name, stmt)                    \
  void Data::name(KaRxObject* pViewport, Type value) const \
  {                                                        \
    KaDbViewportTableRecord* p = rec(pViewport);           \
    stmt;                                                  \
  }

// The adapter's names and the record's differ in places: isGridOn reads gridEnabled, and
// isUcsIconVisible reads iconEnabled. The snap pair is unsigned in the adapter and signed in the
// record, hence the casts in its getter and setter.
KA_VPT_GETTER(bool, isUcsSavedWithViewport, p->isUcsSavedWithViewport())
KA_VPT_SETTER(bool, setUcsPerViewport, p->setUcsPerViewport(value))
KA_VPT_GETTER(bool, isUcsFollowModeOn, p->ucsFollowMode())
KA_VPT_SETTER(bool, setUcsFollowModeOn, p->setUcsFollowMode(value))
KA_VPT_GETTER(KaUInt16, circleSides, p->circleSides())
KA_VPT_SETTER(KaUInt16, setCircleSides, p->setCircleSides(value))
KA_VPT_GETTER(bool, isGridOn, p->gridEnabled())
KA_VPT_SETTER(bool, setGridOn, p->setGridEnabled(value))
KA_VPT_GETTER(KaGeVector2d, gridIncrement, vectorOf(p->gridIncrements()))
KA_VPT_SETTER(const KaGeVector2d&, setGridIncrement, p->setGridIncrements(pointOf(value)))
KA_VPT_GETTER(bool, isGridBoundToLimits, p->isGridBoundToLimits())
KA_VPT_SETTER(bool, setGridBoundToLimits, p->setGridBoundToLimits(value))
KA_VPT_GETTER(bool, isGridAdaptive, p->isGridAdaptive())
KA_VPT_SETTER(bool, setGridAdaptive, p->setGridAdaptive(value))
KA_VPT_GETTER(bool, isGridSubdivisionRestricted, p->isGridSubdivisionRestricted())
KA_VPT_SETTER(bool, setGridSubdivisionRestricted, p->setGridSubdivisionRestricted(value))
KA_VPT_GETTER(bool, isGridFollow, p->isGridFollow())
KA_VPT_SETTER(bool, setGridFollow, p->setGridFollow(value))
KA_VPT_GETTER(KaInt16, gridMajor, p->gridMajor())
KA_VPT_SETTER(KaInt16, setGridMajor, p->setGridMajor(value))
KA_VPT_GETTER(bool, isUcsIconVisible, p->iconEnabled())
KA_VPT_SETTER(bool, setUcsIconVisible, p->setIconEnabled(value))
KA_VPT_GETTER(bool, isUcsIconAtOrigin, p->iconAtOrigin())
KA_VPT_SETTER(bool, setUcsIconAtOrigin, p->setIconAtOrigin(value))
KA_VPT_GETTER(bool, isSnapOn, p->snapEnabled())
KA_VPT_SETTER(bool, setSnapOn, p->setSnapEnabled(value))
KA_VPT_GETTER(bool, isSnapIsometric, p->isometricSnapEnabled())
KA_VPT_SETTER(bool, setSnapIsometric, p->setIsometricSnapEnabled(value))
KA_VPT_GETTER(double, snapAngle, p->snapAngle())
KA_VPT_SETTER(double, setSnapAngle, p->setSnapAngle(value))
KA_VPT_GETTER(KaGePoint2d, snapBase, p->snapBase())
KA_VPT_SETTER(const KaGePoint2d&, setSnapBase, p->setSnapBase(value))
KA_VPT_GETTER(KaGeVector2d, snapIncrement, vectorOf(p->snapIncrements()))
KA_VPT_SETTER(const KaGeVector2d&, setSnapIncrement, p->setSnapIncrements(pointOf(value)))
KA_VPT_GETTER(KaUInt16, snapIsoPair, static_cast<KaUInt16>(p->snapPair()))
KA_VPT_SETTER(KaUInt16, setSnapIsoPair, p->setSnapPair(static_cast<KaInt16>(value)))
KA_VPT_GETTER(KaGsView*, gsView, p->gsView())
KA_VPT_SETTER(KaGsView*, setGsView, p->setGsView(value))

KaDbObjectId Data::ucsName(const KaRxObject* pViewport) const
{
  const KaDbViewportTableRecord* p = rec(pViewport);
  // ucsName, getUcs and elevation all decide by ownUcs, so what they return describes one and the
  // same UCS. A new UCS query has to use the same test.
  return ownUcs(p) ? p->ucsName() : p->database()->getUCSNAME();
}

void Data::getUcs(const KaRxObject* pViewport, KaGePoint3d& origin, KaGeVector3d& xAxis, KaGeVector3d& yAxis) const
{
  const KaDbViewportTableRecord* p = rec(pViewport);
  if (ownUcs(p))
    return p->getUcs(origin, xAxis, yAxis);
  // The drawing's model space values are read here with no paper space case, unlike for viewport
  // entities.
  origin = p->database()->getUCSORG();
  xAxis = p->database()->getUCSXDIR();
  yAxis = p->database()->getUCSYDIR();
}

double Data::elevation(const KaRxObject* pViewport) const
{
  const KaDbViewportTableRecord* p = rec(pViewport);
  return ownUcs(p) ? p->elevation() : p->database()->getELEVATION();
}

KaDbObjectPtr Data::plotDataObject(const KaRxObject* pViewport, bool forWrite) const
{
  KaDbDatabase* pDb = rec(pViewport)->database();
  // A record in no drawing throws, since the layout is reached through the drawing's model space
  // block. The same query on a viewport entity returns null when its owner is no block.
  if (!pDb)
    throw KaError(eNoDatabase, KaString(L"the plot data of a viewport record"));
  // The block is opened for read whatever forWrite says, because it serves only to find the
  // layout; the mode asked for applies to the layout alone.
  KaDbBlockTableRecordPtr pModel =
      KaDbBlockTableRecord::cast(pDb->getModelSpaceId().safeOpenObject(KaDb::kForRead).get());
  if (pModel.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"the model-space block"));
  return pModel->getLayoutId().safeOpenObject(forWrite ? KaDb::kForWrite : KaDb::kForRead);
}
