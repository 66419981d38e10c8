/*
 * Answers view queries for named views: the view itself is left to the base class, and this level
 * supplies the drawing aids and the UCS questions. The drawing aids are generated as getter and
 * setter pairs by one macro, and each still checks the kind of the object before it answers or
 * ignores the call. The UCS methods depend on the UCS associated with the view.
 */
#include "KaDbAbstractViewportDataForDbViewTabRec.h"
#include "KaDbViewTableRecord.h"
#include "KaError.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbAbstractViewportDataForDbViewTabRec, KaDbAbstractViewportDataForAbstractViewTabRec,
                           KA_RX_NO_CONSTRUCTOR);

namespace
{
using Data = KaDbAbstractViewportDataForDbViewTabRec;

// Null fails the cast as well, so it throws just like an object of another class. The const is
// cast away here so that getters and setters can share one helper.
KaDbViewTableRecord* rec(const KaRxObject* pObject)
{
  auto* p = dynamic_cast<KaDbViewTableRecord*>(const_cast<KaRxObject*>(pObject));
  if (!p)
    throw KaError(eNotThatKindOfClass, KaString(L"not a view record"));
  return p;
}
} // namespace

// A named view keeps no drawing aids: fixed answers, and setters that change nothing.
#define KA_VWT_FIXED(Type, name, setName, value)                     \
  Type Data::name(const KaRxObject* pViewport) const                 \
  {                                                                  \
    rec(pViewport);                                                  \
    return value;                                                    \
  }                                                                  \
  void Data::setName(KaRxObject* pViewport, KA_VWT_ARG(Type)) const  \
  {                                                                  \
    rec(pViewport);                                                  \
  }
// This may follow KA_VWT_FIXED because the name is expanded only where that macro is invoked. It
// is redefined further down so that the setters of vectors and points take a const reference,
// which their overrides have to match.
#define KA_VWT_ARG(Type) Type

KA_VWT_FIXED(bool, isUcsFollowModeOn, setUcsFollowModeOn, false)
KA_VWT_FIXED(KaUInt16, circleSides, setCircleSides, 100)
KA_VWT_FIXED(bool, isGridOn, setGridOn, false)
KA_VWT_FIXED(bool, isGridBoundToLimits, setGridBoundToLimits, true)
KA_VWT_FIXED(bool, isGridAdaptive, setGridAdaptive, true)
KA_VWT_FIXED(bool, isGridSubdivisionRestricted, setGridSubdivisionRestricted, true)
KA_VWT_FIXED(bool, isGridFollow, setGridFollow, false)
KA_VWT_FIXED(KaInt16, gridMajor, setGridMajor, 5)
KA_VWT_FIXED(bool, isUcsIconVisible, setUcsIconVisible, true)
KA_VWT_FIXED(bool, isUcsIconAtOrigin, setUcsIconAtOrigin, true)
KA_VWT_FIXED(bool, isSnapOn, setSnapOn, false)
KA_VWT_FIXED(bool, isSnapIsometric, setSnapIsometric, false)
KA_VWT_FIXED(double, snapAngle, setSnapAngle, 0.0)
KA_VWT_FIXED(KaUInt16, snapIsoPair, setSnapIsoPair, 0)
KA_VWT_FIXED(KaGsView*, gsView, setGsView, nullptr)
#undef KA_VWT_ARG
#define KA_VWT_ARG(Type) const Type&
KA_VWT_FIXED(KaGeVector2d, gridIncrement, setGridIncrement, KaGeVector2d(0, 0))
KA_VWT_FIXED(KaGePoint2d, snapBase, setSnapBase, KaGePoint2d(0, 0))
KA_VWT_FIXED(KaGeVector2d, snapIncrement, setSnapIncrement, KaGeVector2d(1, 1))

bool Data::hasUcs(const KaRxObject* pViewport) const
{
  return rec(pViewport)->isUcsAssociatedToView();
}

bool Data::isUcsSavedWithViewport(const KaRxObject* pViewport) const
{
  return rec(pViewport)->isUcsAssociatedToView();
}

// Only false acts, by dropping the UCS associated with the view; with true the record stays as it
// is.
void Data::setUcsPerViewport(KaRxObject* pViewport, bool saved) const
{
  KaDbViewTableRecord* p = rec(pViewport);
  if (!saved)
    p->disassociateUcsFromView();
}
