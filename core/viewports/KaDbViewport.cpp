/*
 * Keeps a layout viewport's rectangle on the sheet and its view of the model, and holds the two in
 * step with the layout, the database variables and the clip outline. Accessors check the open mode
 * and then work on the implementation record. Effects on other objects mostly wait for subClose,
 * which registers the viewport first and then synchronises the active one's UCS, since that step
 * asks for its number. The outline reports back through modified and erased. Number 1 is the
 * sheet's own viewport, which several methods treat apart. Callbacks set once for the process
 * supply numbers where a layout exists.
 */
#include "KaDbViewport.h"
#include "KaDbViewportSceneObjects.h"
#include "KaDbViewportImpl.h"
#include "KaDbAbstractViewportData.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseUcs.h"
#include "KaDbDictionary.h"
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaDbHostAppServices.h"
#include "KaDbLayerTable.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbLayout.h"
#include "KaDbLayoutImpl.h"
#include "KaDbObjectIterator.h"
#include "KaDbSymbolTableIterator.h"
#include "KaDbUCSTableRecord.h"
#include "KaDbPlotSettings.h"
#include "KaDbAnnoScaleXrecord.h"
#include "KaDbAnnotationScaleReactorMgr.h"
#include "KaDbViewAnnotationScale.h"
#include "KaDbViewFields.h"
#include "KaDbViewTraits.h"
#include "KaGiViewportTraits.h"
#include "KaGiWorldDraw.h"
#include "KaError.h"
#include "KaDbToneOperatorParameters.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"
#include "KaResBuf.h"

#include <cmath>

KA_DB_DEFINE_FIXED_MEMBERS(KaDbViewport, KaDbEntity, 34);

namespace
{
using Impl = KaDbViewportImpl;
constexpr double kPi = 3.14159265358979323846;
constexpr KaResult eInvalidAxis = static_cast<KaResult>(148);
constexpr KaResult eCannotBeErased = static_cast<KaResult>(116);

Impl* impl(const KaDbViewport* p)
{
  return Impl::getImpl(p);
}

// The comparison is negated so that NaN fails along with zero, negative and tiny values. The size
// setters call this before they touch the record, so a bad size throws and changes nothing.
void checkSize(double value)
{
  if (!(value >= 1e-50))
    throw KaError(eInvalidInput, KaString().format(L"%g is no size", value));
}

// Paper height : view height of the standard scales, by type from 2.
constexpr double kStandardRatios[] = {
    1.0,       1.0 / 2,    1.0 / 4,   1.0 / 5,   1.0 / 8,   1.0 / 10,  1.0 / 16,  1.0 / 20,
    1.0 / 30,  1.0 / 40,   1.0 / 50,  1.0 / 100, 2.0,       4.0,       8.0,       10.0,
    100.0,     1.0 / 1536, 1.0 / 768, 1.0 / 384, 1.0 / 192, 1.0 / 128, 1.0 / 96,  1.0 / 64,
    1.0 / 48,  1.0 / 32,   1.0 / 24,  1.0 / 16,  1.0 / 12,  1.0 / 8,   1.0 / 4,   1.0 / 2,
    1.0};
// The scale methods count on 33 entries and on type = place + 2: place 24 holds 1/48, which is
// type 26. Adding or moving an entry shifts the types of those after it.
static_assert(std::size(kStandardRatios) == 33);

// Keeps customScale finite. A zero numerator gives 0 even over zero, and a zero denominator gives
// 1e300 with the numerator's sign: 5 over 0 is 1e300, -5 over 0 is -1e300.
double safeDivide(double numerator, double denominator)
{
  if (numerator == 0.0)
    return 0.0;
  if (denominator != 0.0)
  {
    int expN = 0;
    int expD = 0;
    std::frexp(numerator, &expN);
    std::frexp(denominator, &expD);
    // With binary exponents this close the quotient stays inside the range of a double, so the
    // plain division can neither overflow nor sink to zero.
    if (std::abs(expN - expD) <= 996)
      return numerator / denominator;
  }
  const bool negative = (numerator < 0.0) != (denominator < 0.0) && denominator != 0.0 ? true
                        : denominator == 0.0                                         ? numerator < 0.0
                                                                                     : false;
  return negative ? -1e300 : 1e300;
}

// A static inside the function is built on first use, so the callbacks can be set from another
// file's static initialisers without depending on their order. Until they are set, number and
// statusField use their own fallbacks.
Impl::LayoutLists& lists()
{
  static Impl::LayoutLists s;
  return s;
}
} // namespace

// ---- Implementation record ----

KaDbViewportImpl::KaDbViewportImpl()
{
  // A height below zero stands for a view that is not set yet: applyClipBoundary re-aims the view
  // only when the height is above zero, and standardScale finds no match for the negative ratio
  // and answers kCustomScale.
  m_height = -1.0;
}

KaDbViewportImpl* KaDbViewportImpl::getImpl(const KaDbViewport* pViewport)
{
  // The record comes back writable even from a const viewport, so checking the open mode is left
  // to whoever changes it.
  return static_cast<KaDbViewportImpl*>(KaDbObjectImpl::getImpl(pViewport));
}

void KaDbViewportImpl::setLayoutLists(const LayoutLists& l)
{
  lists() = l;
}

const KaDbViewportImpl::LayoutLists& KaDbViewportImpl::layoutLists()
{
  return lists();
}

// Null for a null viewport, for an owner that is not a block and for a block without a layout.
// number and statusField take a null answer as the sign to do without the layout's lists.
KaDbObjectId KaDbViewportImpl::layoutId(const KaDbViewport* pViewport)
{
  if (!pViewport)
    return KaDbObjectId();
  KaDbBlockTableRecordPtr pBlock =
      KaDbBlockTableRecord::cast(pViewport->ownerId().openObject(KaDb::kForRead).get());
  return pBlock.isNull() ? KaDbObjectId() : pBlock->getLayoutId();
}

// Erased viewports are counted here, so the number does not depend on the viewport being on. A
// viewport without an id or an owner is not the sheet's.
bool KaDbViewportImpl::isOverallVport(const KaDbViewport* pViewport)
{
  if (!pViewport || pViewport->objectId().isNull() || pViewport->ownerId().isNull())
    return false;
  KaDbDatabase* pDb = pViewport->database();
  // A viewport in model space can also come first in its block, and its number 1 would otherwise
  // make it look like the sheet's own.
  if (pDb && pViewport->ownerId() == pDb->getModelSpaceId())
    return false;
  return number(pViewport, true) == 1;
}

// The answer is a set of bits that fixOverallParams takes as it is: 1 for a view that does not
// look along +Z or is twisted, 2 for a render mode other than 0, 4 for perspective. A twisted
// sheet in perspective gives 5. A viewport that is not the sheet's gives 0, the same as a sheet in
// order.
int KaDbViewportImpl::isOverallInvalid(const KaDbViewport* pViewport)
{
  if (!pViewport || !isOverallVport(pViewport))
    return 0;
  const Impl* p = getImpl(pViewport);
  int flags = 0;
  const KaGeVector3d dir = p->m_direction;
  const bool codirectional = !dir.isZeroLength() && dir.normal().isEqualTo(KaGeVector3d::kZAxis);
  if (!codirectional || std::abs(p->m_twist) > 1e-10)
    flags |= 1;
  if (p->m_renderMode != 0)
    flags |= 2;
  if (p->statusBit(KaDbViewport::kPerspective))
    flags |= 4;
  return flags;
}

// The repair goes through the public setters, which need the viewport open for write; syncPsUcs
// upgrades it before the call.
void KaDbViewportImpl::fixOverallParams(KaDbViewport* pViewport, int flags)
{
  if (!pViewport || flags == 0)
    return;
  if (flags & 1)
  {
    pViewport->setViewDirection(KaGeVector3d::kZAxis);
    pViewport->setTwistAngle(0.0);
  }
  if (flags & 2)
    pViewport->setRenderMode(0);
  if (flags & 4)
    pViewport->setPerspectiveOff();
}

// Three sources are tried in order: the callback when the block has a layout, the number as read,
// and the place among the viewports of the block. -1 means no number. countErased decides whether
// erased viewports take up a place in the count, and also whether being off hides the number.
KaInt16 KaDbViewportImpl::number(const KaDbViewport* pViewport, bool countErased)
{
  if (!pViewport)
    return -1;
  const Impl* p = getImpl(pViewport);
  KaInt16 n = -1;
  if (lists().vpNumber && !layoutId(pViewport).isNull())
    n = lists().vpNumber(pViewport, countErased);
  else if (p->m_numberAsRead >= 0)
    n = p->m_numberAsRead;
  else
  {
    // The place among the viewports of the block, in list order.
    KaDbBlockTableRecordPtr pBlock =
        KaDbBlockTableRecord::cast(pViewport->ownerId().openObject(KaDb::kForRead).get());
    if (pBlock.isNull() || pViewport->objectId().isNull())
      return -1;
    KaInt16 at = 0;
    for (KaDbObjectIteratorPtr it = KaDbBlockTableRecordImpl::newEntityListIterator(pBlock.get(), true, !countErased); !it->done();
         it->step(true, !countErased))
    {
      const KaDbObjectId id = it->objectId();
      // The viewport itself is matched by id and not opened again, because the caller may hold it
      // open for write. The others have to be opened to learn whether they are viewports; lines,
      // texts and the like do not advance the count.
      KaDbObjectPtr pObject = id == pViewport->objectId() ? KaDbObjectPtr() : id.openObject(KaDb::kForRead, true);
      if (id == pViewport->objectId() || !KaDbViewport::cast(pObject.get()).isNull())
        ++at;
      if (id == pViewport->objectId())
      {
        n = at;
        break;
      }
    }
  }
  // An off viewport has a number only for callers that count erased ones: the third in the block,
  // once off, answers 3 with countErased and -1 without. Number 1 is exempt, so the sheet stays
  // recognisable when it is off.
  if (!countErased && n != -1 && n != 1 && p->statusBit(KaDbViewport::kOff))
    return -1;
  return n;
}

// The callback's answer comes first. Without it an off viewport gives 0, then the status as read
// stands until setOn drops it, and the number comes last.
KaInt16 KaDbViewportImpl::statusField(const KaDbViewport* pViewport)
{
  if (!pViewport)
    return -1;
  const Impl* p = getImpl(pViewport);
  if (lists().vpStatusField && !layoutId(pViewport).isNull())
    return lists().vpStatusField(pViewport);
  if (p->statusBit(KaDbViewport::kOff))
    return 0;
  // A viewport of a layout that is not current keeps its status 0 while it is on.
  if (p->m_statusAsRead >= 0)
    return p->m_statusAsRead;
  return number(pViewport, false);
}

// Each KaError ends as a null id, so that setting defaults or closing a viewport does not fail for
// want of a style; the viewport then just keeps a null style id.
KaDbObjectId KaDbViewportImpl::wireframeStyle(KaDbDatabase* pDb)
{
  try
  {
    KaDbDictionaryPtr pDict =
        KaDbDictionary::cast(pDb->getVisualStyleDictionaryId(true).openObject(KaDb::kForRead).get());
    return pDict.isNull() ? KaDbObjectId() : pDict->getAt(KaString(L"2dWireframe"));
  }
  catch (const KaError&)
  {
    // A drawing without its named-objects dictionary has no styles to name.
    return KaDbObjectId();
  }
}

void KaDbViewportImpl::setUcsFollow(KaDbViewport* pViewport, bool on)
{
  getImpl(pViewport)->setStatusBit(KaDbViewport::kUcsFollow, on);
}

void KaDbViewportImpl::ownedIds(KaDbObjectIdArray& owned) const
{
  KaDbEntityImpl::ownedIds(owned);
  // An erased sun is left out, so that code walking the owned objects does not reach it through
  // the viewport.
  if (!m_sunId.isNull() && !m_sunId.isErased())
    owned.append(m_sunId);
}

// ---- Class ----

KaDbViewport::KaDbViewport() : KaDbEntity(new KaDbViewportImpl) {}

KaDbViewport::KaDbViewport(KaDbViewportImpl* pImpl) : KaDbEntity(pImpl) {}

// These macros write most of the accessors. The expression or statement handed in works on the
// record under the name p, and the open mode is checked before p is fetched.
#define KA_VP_GET(Type, name, expr) \
  Type KaDbViewport::name() const   \
  {                                 \
    assertReadEnabled();            \
    const Impl* p = impl(this);     \
    return expr;                    \
  }
#define KA_VP_SET(Type, name, stmt)      \
  void KaDbViewport::name(Type value)    \
  {                                      \
    assertWriteEnabled();                \
    Impl* p = impl(this);                \
    stmt;                                \
  }
// onSets is the value of the bit that means on. For kFrontClipNotAtEye it is false:
// setFrontClipAtEyeOn clears the bit, and isFrontClipAtEyeOn answers true while it is clear. A
// wrong value here turns all three methods round together, so they still agree with each other but
// not with the stored flags.
#define KA_VP_BIT(isName, onName, offName, bit, onSets) \
  bool KaDbViewport::isName() const                     \
  {                                                     \
    assertReadEnabled();                                \
    return impl(this)->statusBit(bit) == onSets;        \
  }                                                     \
  void KaDbViewport::onName()                           \
  {                                                     \
    assertWriteEnabled();                               \
    impl(this)->setStatusBit(bit, onSets);              \
  }                                                     \
  void KaDbViewport::offName()                          \
  {                                                     \
    assertWriteEnabled();                               \
    impl(this)->setStatusBit(bit, !onSets);             \
  }

KA_VIEW_SHARED_ACCESSORS(KA_VP_GET, KA_VP_SET)
KA_VP_GET(KaGePoint3d, centerPoint, p->m_centerPoint)
KA_VP_SET(const KaGePoint3d&, setCenterPoint, p->m_centerPoint = value)
KA_VP_GET(double, width, p->m_paperWidth)
KA_VP_GET(double, height, p->m_paperHeight)

void KaDbViewport::setWidth(double value)
{
  checkSize(value);
  assertWriteEnabled();
  impl(this)->m_paperWidth = value;
}

void KaDbViewport::setHeight(double value)
{
  checkSize(value);
  assertWriteEnabled();
  impl(this)->m_paperHeight = value;
}

KA_VP_GET(KaGePoint3d, viewTarget, p->m_target)
KA_VP_SET(const KaGePoint3d&, setViewTarget, p->m_target = value)
KA_VP_GET(KaGeVector3d, viewDirection, p->m_direction)
KA_VP_SET(const KaGeVector3d&, setViewDirection, p->m_direction = value)
KA_VP_GET(double, viewHeight, p->m_height)

void KaDbViewport::setViewHeight(double value)
{
  checkSize(value);
  assertWriteEnabled();
  impl(this)->m_height = value;
}

KA_VP_GET(KaGePoint2d, viewCenter, p->m_center)
KA_VP_SET(const KaGePoint2d&, setViewCenter, p->m_center = value)
KA_VP_GET(double, twistAngle, p->m_twist)
KA_VP_SET(double, setTwistAngle, p->m_twist = value)
KA_VP_GET(double, lensLength, p->m_lensLength)
KA_VP_SET(double, setLensLength, p->m_lensLength = value)
KA_VP_GET(double, frontClipDistance, p->m_frontZ)
KA_VP_SET(double, setFrontClipDistance, p->m_frontZ = value)
KA_VP_GET(double, backClipDistance, p->m_backZ)
KA_VP_SET(double, setBackClipDistance, p->m_backZ = value)
KA_VP_GET(KaUInt8, renderMode, p->m_renderMode)
KA_VP_SET(int, setRenderMode, p->KaViInfo::setRenderMode(value))

KA_VP_GET(KaUInt32, statusFlags, p->m_status)
KA_VP_BIT(isPerspectiveOn, setPerspectiveOn, setPerspectiveOff, kPerspective, true)
KA_VP_BIT(isFrontClipOn, setFrontClipOn, setFrontClipOff, kFrontClip, true)
KA_VP_BIT(isBackClipOn, setBackClipOn, setBackClipOff, kBackClip, true)
KA_VP_BIT(isUcsFollowModeOn, setUcsFollowModeOn, setUcsFollowModeOff, kUcsFollow, true)
KA_VP_BIT(isFrontClipAtEyeOn, setFrontClipAtEyeOn, setFrontClipAtEyeOff, kFrontClipNotAtEye, false)
KA_VP_BIT(isUcsIconVisible, setUcsIconVisible, setUcsIconInvisible, kUcsIconVisible, true)
KA_VP_BIT(isUcsIconAtOrigin, setUcsIconAtOrigin, setUcsIconAtCorner, kUcsIconAtOrigin, true)
KA_VP_BIT(isFastZoomOn, setFastZoomOn, setFastZoomOff, kFastZoom, true)
KA_VP_BIT(isSnapOn, setSnapOn, setSnapOff, kSnap, true)
KA_VP_BIT(isGridOn, setGridOn, setGridOff, kGrid, true)
KA_VP_BIT(isSnapIsometric, setSnapIsometric, setSnapStandard, kIsometricSnap, true)
KA_VP_BIT(hiddenLinesRemoved, removeHiddenLines, showHiddenLines, kHideInPlot, true)
KA_VP_BIT(isLocked, setLocked, setUnlocked, kLocked, true)
KA_VP_BIT(isNonRectClipOn, setNonRectClipOn, setNonRectClipOff, kNonRectClip, true)

bool KaDbViewport::isTransparent() const
{
  assertReadEnabled();
  return impl(this)->statusBit(kTransparent);
}

void KaDbViewport::setTransparent() {}

void KaDbViewport::setOpaque() {}

// Like the macro above, but with one setter that takes the value. inverted marks bits that store
// the opposite: setGridBoundToLimits(true) works out true != true and so clears
// kGridNotBoundToLimits.
#define KA_VP_FLAG(isName, setName, bit, inverted)                \
  bool KaDbViewport::isName() const                               \
  {                                                               \
    assertReadEnabled();                                          \
    return impl(this)->statusBit(bit) != inverted;                \
  }                                                               \
  void KaDbViewport::setName(bool value)                          \
  {                                                               \
    assertWriteEnabled();                                         \
    impl(this)->setStatusBit(bit, value != inverted);             \
  }

KA_VP_FLAG(isGridBoundToLimits, setGridBoundToLimits, kGridNotBoundToLimits, true)
KA_VP_FLAG(isGridAdaptive, setGridAdaptive, kAdaptiveGrid, false)
KA_VP_FLAG(isGridSubdivisionRestricted, setGridSubdivisionRestricted, kGridSubdivisionNotRestricted, true)
KA_VP_FLAG(isGridFollow, setGridFollow, kGridFollow, false)

KA_VP_GET(KaUInt16, gridMajor, static_cast<KaUInt16>(p->m_gridMajor))
KA_VP_SET(KaUInt16, setGridMajor, p->m_gridMajor = static_cast<KaInt16>(value))

bool KaDbViewport::isOn() const
{
  assertReadEnabled();
  return !impl(this)->statusBit(kOff);
}

void KaDbViewport::setOn()
{
  // A viewport that is on already needs no write access, so the check for it comes after this
  // test.
  if (!impl(this)->statusBit(kOff))
    return;
  assertWriteEnabled();
  Impl* p = impl(this);
  p->setStatusBit(kOff, false);
  // The status as read may be the 0 of a layout that was not current. Dropping it lets statusField
  // work out the status from the number again.
  p->m_statusAsRead = -1;
  // -1 even with erased ones counted means that no list knows the viewport. The flag makes the
  // next subClose register it, although it is not a new object.
  if (Impl::number(this, true) == -1)
    p->m_pendingRegistration = true;
}

void KaDbViewport::setOff()
{
  if (impl(this)->statusBit(kOff))
    return;
  assertWriteEnabled();
  impl(this)->setStatusBit(kOff, true);
}

KA_VP_GET(double, snapAngle, p->m_snapAngle)
KA_VP_SET(double, setSnapAngle, p->m_snapAngle = value)
KA_VP_GET(KaGePoint2d, snapBasePoint, p->m_snapBase)
KA_VP_SET(const KaGePoint2d&, setSnapBasePoint, p->m_snapBase = value)
KA_VP_GET(KaGeVector2d, snapIncrement, p->m_snapIncrement)

void KaDbViewport::setSnapIncrement(const KaGeVector2d& value)
{
  // An increment below 1e-13 in either direction, or NaN, is passed over without an error, unlike
  // the sizes, which throw.
  if (!(value.x >= 1e-13) || !(value.y >= 1e-13))
    return;
  assertWriteEnabled();
  impl(this)->m_snapIncrement = value;
}

KA_VP_GET(KaInt16, snapIsoPair, p->m_snapIsoPair)
KA_VP_SET(KaInt16, setSnapIsoPair, p->m_snapIsoPair = value)
KA_VP_GET(KaGeVector2d, gridIncrement, p->m_gridIncrement)
KA_VP_SET(const KaGeVector2d&, setGridIncrement, p->m_gridIncrement = value)
KA_VP_GET(KaUInt16, circleSides, p->m_circleSides)
KA_VP_SET(KaUInt16, setCircleSides, p->m_circleSides = value)

bool KaDbViewport::isLayerFrozenInViewport(const KaDbObjectId& layerId) const
{
  // Erased layers still count here, while getFrozenLayerList leaves them out, so the two can
  // differ for the same id.
  assertReadEnabled();
  const KaDbObjectIdArray& ids = impl(this)->m_frozenLayers;
  for (KaUInt32 i = 0; i < ids.length(); ++i)
    if (ids[i] == layerId)
      return true;
  return false;
}

// The ids are added to what the array holds already; a caller that wants the frozen layers alone
// has to pass it empty.
void KaDbViewport::getFrozenLayerList(KaDbObjectIdArray& out) const
{
  assertReadEnabled();
  const KaDbObjectIdArray& ids = impl(this)->m_frozenLayers;
  for (KaUInt32 i = 0; i < ids.length(); ++i)
    if (!ids[i].isErased())
      out.append(ids[i]);
}

void KaDbViewport::freezeLayersInViewport(const KaDbObjectIdArray& layerIds)
{
  assertWriteEnabled();
  KaDbObjectIdArray& ids = impl(this)->m_frozenLayers;
  // Ids are kept once each. thawLayersInViewport relies on that, since it removes a single hit for
  // an id and a second copy would leave the layer frozen.
  for (KaUInt32 i = 0; i < layerIds.length(); ++i)
    if (!ids.contains(layerIds[i]))
      ids.append(layerIds[i]);
}

void KaDbViewport::thawLayersInViewport(const KaDbObjectIdArray& layerIds)
{
  assertWriteEnabled();
  KaDbObjectIdArray& ids = impl(this)->m_frozenLayers;
  for (KaUInt32 i = 0; i < layerIds.length(); ++i)
  {
    KaUInt32 at = 0;
    if (ids.find(layerIds[i], at))
      ids.removeAt(at);
  }
}

void KaDbViewport::thawAllLayersInViewport()
{
  assertWriteEnabled();
  impl(this)->m_frozenLayers.clear();
}

KA_VP_GET(KaString, plotStyleSheet, p->m_plotStyleSheet)
KA_VP_GET(KaString, effectivePlotStyleSheet, p->m_effectivePlotStyleSheet)
KA_VP_SET(const KaString&, setPlotStyleSheet, p->m_plotStyleSheet = value)

void KaDbViewport::getUcs(KaGePoint3d& origin, KaGeVector3d& xAxis, KaGeVector3d& yAxis) const
{
  assertReadEnabled();
  kadbViewGetUcs(impl(this), origin, xAxis, yAxis);
}

KA_VP_GET(bool, isUcsSavedWithViewport, p->m_ucsPerViewport)
KA_VP_SET(bool, setUcsPerViewport, p->m_ucsPerViewport = value)
KA_VP_GET(KaDb::OrthographicView, ucsOrthographicType, p->m_orthoView)
KA_VP_GET(KaDbObjectId, ucsBaseId, p->m_baseUcsId)

namespace
{
// The viewport's own database wins, and the one passed in serves a viewport that is in none. Null
// comes back when there is neither, and both callers then throw eNoDatabase.
const KaDbDatabase* ucsDatabase(const KaDbViewport* pViewport, const KaDbDatabase* pDb)
{
  if (pViewport->database() || !pDb)
    return pViewport->database();
  return pDb;
}
} // namespace

bool KaDbViewport::isUcsOrthographic(KaDb::OrthographicView& view, const KaDbDatabase* pDb) const
{
  assertReadEnabled();
  const Impl* p = impl(this);
  // view receives the stored value even when the answer turns out to be false, so callers must go
  // by the return value.
  view = p->m_orthoView;
  if (view < KaDb::kTopView || view > KaDb::kRightView)
    return false;
  const KaDbDatabase* pUse = ucsDatabase(this, pDb);
  if (!pUse)
    throw KaError(eNoDatabase, KaString(L"the base UCS of an orthographic UCS"));
  const KaDbObjectId base = number() < 2 ? pUse->getPUCSBASE() : pUse->getUCSBASE();
  // A stored orthographic view holds relative to its base UCS. Once the database has another base,
  // the same record is no longer orthographic.
  return p->m_baseUcsId == base;
}

void KaDbViewport::setUcs(const KaGePoint3d& origin, const KaGeVector3d& xAxis, const KaGeVector3d& yAxis)
{
  // Only the directions count: (2,0,0) and (0,5,0) give the unit X and Y axes. Axes without length
  // or not at right angles throw before anything is written. The other overloads and setUcsToWorld
  // come through here, so they get the same check.
  const KaGeVector3d x = xAxis.normal();
  const KaGeVector3d y = yAxis.normal();
  if (x.isZeroLength() || y.isZeroLength() || !x.isPerpendicularTo(y))
    throw KaError(eInvalidAxis);
  assertWriteEnabled();
  kadbViewSetUcs(impl(this), origin, x, y);
}

void KaDbViewport::setUcs(KaDb::OrthographicView view, const KaDbDatabase* pDb)
{
  const KaDbDatabase* pUse = ucsDatabase(this, pDb);
  if (!pUse)
    throw KaError(eNoDatabase, KaString(L"the base UCS of an orthographic UCS"));
  const bool paper = Impl::isOverallVport(this);
  const KaGePoint3d origin = paper ? pUse->getPUCSBASEORG(view) : pUse->getUCSBASEORG(view);
  // The axes of the six orthographic views, of the world when no base UCS says otherwise.
  static const KaGeVector3d kX[] = {KaGeVector3d::kXAxis, KaGeVector3d::kXAxis, KaGeVector3d::kXAxis,
                                    KaGeVector3d::kXAxis, -KaGeVector3d::kXAxis, KaGeVector3d::kYAxis,
                                    -KaGeVector3d::kYAxis};
  static const KaGeVector3d kY[] = {KaGeVector3d::kYAxis, KaGeVector3d::kYAxis, -KaGeVector3d::kYAxis,
                                    KaGeVector3d::kZAxis, KaGeVector3d::kZAxis, KaGeVector3d::kZAxis,
                                    KaGeVector3d::kZAxis};
  // A view outside the range from top to right takes row 0, the world X and Y axes, so the tables
  // are not read past their ends.
  const int at = view >= KaDb::kTopView && view <= KaDb::kRightView ? view : 0;
  setUcs(origin, kX[at], kY[at]);
  // The view and its base are written after the plain setUcs, so that nothing it stores can
  // replace them.
  Impl* p = impl(this);
  p->m_orthoView = view;
  p->m_baseUcsId = paper ? pUse->getPUCSBASE() : pUse->getUCSBASE();
}

void KaDbViewport::setUcs(const KaDbObjectId& ucsId)
{
  KaDbUCSTableRecordPtr pUcs = KaDbUCSTableRecord::cast(ucsId.safeOpenObject(KaDb::kForRead).get());
  if (pUcs.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"not a UCS record"));
  setUcs(pUcs->origin(), pUcs->xAxis(), pUcs->yAxis());
  Impl* p = impl(this);
  // These follow the plain setUcs for the same reason. The named UCS stands on its own, so the
  // base id is cleared.
  p->m_namedUcsId = ucsId;
  p->m_baseUcsId = KaDbObjectId();
}

void KaDbViewport::setUcsToWorld()
{
  setUcs(KaGePoint3d::kOrigin, KaGeVector3d::kXAxis, KaGeVector3d::kYAxis);
}

KA_VP_GET(KaDbObjectId, nonRectClipEntityId, p->m_clipEntityId)

void KaDbViewport::setNonRectClipEntityId(const KaDbObjectId& clipEntityId)
{
  Impl* p = impl(this);
  if (clipEntityId == p->m_clipEntityId)
    return;
  assertWriteEnabled();
  // A reactor is registered by object id, so a viewport that has none yet just keeps the outline's
  // id and the bit. Otherwise the old outline lets go before the new one takes hold, and a change
  // to the old one no longer reaches this viewport.
  if (!objectId().isNull())
  {
    if (KaDbObjectPtr pOld = p->m_clipEntityId.openObject(KaDb::kForWrite, true); !pOld.isNull())
      pOld->removePersistentReactor(objectId());
    if (KaDbObjectPtr pNew = clipEntityId.openObject(KaDb::kForWrite, true); !pNew.isNull())
    {
      // This registration is what brings later changes of the outline to modified and erased
      // below.
      pNew->addPersistentReactor(objectId());
      if (KaDbEntityPtr pEntity = KaDbEntity::cast(pNew.get()); !pEntity.isNull())
        applyClipBoundary(pEntity.get());
    }
  }
  p->m_clipEntityId = clipEntityId;
  p->setStatusBit(kNonRectClip, !clipEntityId.isNull());
}

// Fits the rectangle to the box around the outline. It leaves the viewport alone without a
// database, while one is loading or converting, and when the outline has no valid box or one that
// is flat in X or Y, since such a box would give a width or height of zero.
void KaDbViewport::applyClipBoundary(const KaDbEntity* pClip)
{
  KaDbDatabase* pDb = database();
  if (!pClip || !pDb || pDb->isDatabaseLoading() || pDb->isDatabaseConverting())
    return;
  KaGeExtents3d ext;
  if (pClip->getGeomExtents(ext) != eOk || !ext.isValid())
    return;
  const KaGePoint3d lo = ext.minPoint();
  const KaGePoint3d hi = ext.maxPoint();
  const double w = hi.x - lo.x;
  const double h = hi.y - lo.y;
  if (std::abs(w) <= 1e-10 || std::abs(h) <= 1e-10)
    return;
  Impl* p = impl(this);
  const KaGePoint3d c((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2);
  const bool sameSize = std::abs(w - p->m_paperWidth) <= 1e-6 && std::abs(h - p->m_paperHeight) <= 1e-6;
  // Already fitted (an outline opened and closed unchanged): nothing to follow.
  if (sameSize && c.distanceTo(p->m_centerPoint) <= 1e-6)
    return;
  assertWriteEnabled();
  // With a box that has merely moved, the view stays as it is and the model travels with the
  // rectangle. The same goes for perspective views and for views without a height.
  if (!isPerspectiveOn() && !sameSize && p->m_height > 0.0)
  {
    // Re-aimed so that the model keeps its scale and its place on the sheet.
    const bool noWidth = std::abs(p->m_paperWidth) <= 1e-10;
    const bool noHeight = std::abs(p->m_paperHeight) <= 1e-10;
    if (noWidth != noHeight)
      throw KaError(eInvalidInput, KaString(L"a viewport of no width or no height cannot take a clip boundary"));
    // With both sizes zero the box's size is taken at once. The divisions below then have a
    // divisor, and the field height comes out unchanged.
    if (noWidth)
    {
      p->m_paperHeight = h;
      p->m_paperWidth = w;
    }
    // queryX hands over a reference that is already counted, and kKaRxObjAttach takes it on
    // without counting it again.
    KaSmartPtr<KaDbAbstractViewportData> pData(queryX(KaDbAbstractViewportData::desc()), kKaRxObjAttach);
    if (pData.isNull())
      throw KaError(eNotThatKindOfClass, KaString(L"the viewport has no view data"));
    const KaGePoint3d target = pData->target(this);
    const KaGeVector3d direction = pData->direction(this);
    const KaGeVector3d up = pData->upVector(this);
    const KaGeVector3d x = up.crossProduct(direction).normal();
    // Drawing units per paper unit stay the same. With a paper height of 10, a field height of 50
    // and a box 20 high, the new field height is 50 / 10 * 20 = 100. If the centre moves 5 to the
    // right, the target moves 5 / 20 * 100 = 25 along the view's x axis, so the model keeps its
    // place on the sheet.
    const double fieldHeight = pData->fieldHeight(this) / p->m_paperHeight * h;
    const double fieldWidth = p->m_paperWidth * fieldHeight / p->m_paperHeight;
    const KaGeVector3d d = (c - p->m_centerPoint) / h * fieldHeight;
    pData->setView(this, target + x * d.x + up * d.y, direction, up, fieldWidth, fieldHeight, false,
                   KaGeVector2d(0.0, 0.0));
  }
  // The rectangle is written last because the sums above still need the old centre and size.
  setCenterPoint(c);
  setHeight(h);
  setWidth(w);
}

// Called through the reactor that setNonRectClipEntityId registers. Steps of an undo, other
// objects than the current outline and an erased viewport are passed over.
void KaDbViewport::modified(const KaDbObject* pObject)
{
  Impl* p = impl(this);
  if (!pObject || pObject->isUndoing() || pObject->objectId() != p->m_clipEntityId || isErased())
    return;
  applyClipBoundary(KaDbEntity::cast(pObject));
}

// The comparison with isErased ends the round trip between the two objects: subClose passes the
// viewport's erasing on to the outline, and the outline's message then finds both in the same
// state.
void KaDbViewport::erased(const KaDbObject* pObject, bool erasing)
{
  // The viewport goes and comes back with its outline.
  if (!pObject || pObject->isUndoing() || pObject->objectId() != impl(this)->m_clipEntityId ||
      isErased() == erasing)
    return;
  if (erase(erasing) == eOk || !erasing)
    return;
  // A viewport that must stay (the sheet's own) lets go of its outline rather than keep a dead one.
  assertWriteEnabled();
  Impl* p = impl(this);
  p->m_clipEntityId = KaDbObjectId();
  p->setStatusBit(kNonRectClip, false);
}

double KaDbViewport::customScale() const
{
  assertReadEnabled();
  const Impl* p = impl(this);
  // Paper height over view height, so below 1 the model is shown reduced: 10 on the sheet for 480
  // in the drawing is 1/48.
  return safeDivide(p->m_paperHeight, p->m_height);
}

void KaDbViewport::setCustomScale(double scale)
{
  // The negated test also refuses NaN. The rectangle stays and the view height gives way: a paper
  // height of 10 at scale 0.5 shows a height of 20.
  if (!(scale > 1e-10))
    throw KaError(eInvalidInput, KaString().format(L"scale %g", scale));
  assertWriteEnabled();
  Impl* p = impl(this);
  p->m_height = p->m_paperHeight / scale;
}

KaDbViewport::StandardScaleType KaDbViewport::standardScale() const
{
  assertReadEnabled();
  const Impl* p = impl(this);
  const double ratio = p->m_paperHeight / p->m_height;
  // The first match counts, and some ratios stand in the table twice. 1/4 is at places 2 and 30,
  // so a viewport set with type 32 reads back as type 4.
  for (int i = 0; i < 33; ++i)
    if (std::abs(ratio - kStandardRatios[i]) <= 1e-10)
      return static_cast<StandardScaleType>(i + 2);
  return kCustomScale;
}

void KaDbViewport::setStandardScale(StandardScaleType type)
{
  assertWriteEnabled();
  // Fitting is done once, at this call. It is not remembered, and standardScale afterwards goes by
  // the ratio that results.
  if (type == kScaleToFit)
  {
    zoomExtents();
    return;
  }
  if (type == kCustomScale)
    return;
  if (type < k1_1 || type > k1and1_2in_1ft)
    throw KaError(eInvalidInput, KaString().format(L"standard scale %d", static_cast<int>(type)));
  Impl* p = impl(this);
  // The place in the table is the type less 2: type 26 finds 1/48, and a paper height of 5 gives a
  // view height of 240. The range check above keeps the place within the table.
  p->m_height = p->m_paperHeight / kStandardRatios[type - 2];
}

KaInt16 KaDbViewport::number() const
{
  assertReadEnabled();
  return Impl::number(this, false);
}

KaDbObjectId KaDbViewport::setSun(KaDbObject* pSun)
{
  KaDbDatabase* pDb = database();
  if (!pDb)
    throw KaError(eNoDatabase, KaString(L"a sun needs the viewport in a drawing"));
  if (!pSun)
    throw KaError(eNullObjectPointer, KaString(L"no sun given"));
  assertWriteEnabled();
  KaDbObjectId id = pSun->objectId();
  // A sun without an id is added to the drawing with this viewport as its owner; one that has an
  // id just changes owner. Either way ownedIds reports it from now on.
  if (id.isNull())
    id = pDb->addKaDbObject(pSun, objectId());
  else
    pSun->setOwnerId(objectId());
  impl(this)->m_sunId = id;
  return id;
}

void KaDbViewport::toneOperatorParameters(KaGiToneOperatorParameters& params) const
{
  assertReadEnabled();
  kadbGetToneOperatorParameters(this, params);
}

void KaDbViewport::setToneOperatorParameters(const KaGiToneOperatorParameters& params)
{
  assertWriteEnabled();
  kadbSetToneOperatorParameters(this, params);
}

KA_VP_GET(KaDbViewport::ShadePlotType, shadePlot, static_cast<ShadePlotType>(p->m_shadePlotMode))
KA_VP_GET(KaDbObjectId, shadePlotId, p->m_shadePlotId)

void KaDbViewport::setShadePlot(ShadePlotType mode)
{
  assertWriteEnabled();
  Impl* p = impl(this);
  p->m_shadePlotMode = static_cast<KaInt16>(mode);
  // The bit follows the mode: kHidden sets it and other modes clear it, so an earlier
  // removeHiddenLines does not outlast this call.
  p->setStatusBit(kHideInPlot, mode == kHidden);
}

void KaDbViewport::setShadePlot(ShadePlotType mode, const KaDbObjectId& id)
{
  setShadePlot(mode);
  impl(this)->m_shadePlotId = id;
}

bool KaDbViewport::plotWireframe() const
{
  assertReadEnabled();
  const Impl* p = impl(this);
  // Without a shade plot object the render mode decides, and 0 and 1 count as wireframe.
  // plotAsRaster is the plain opposite.
  if (!p->m_shadePlotId.isValid())
    return p->m_renderMode <= 1;
  return kadbShadePlotsWireframe(p->m_shadePlotId);
}

bool KaDbViewport::plotAsRaster() const
{
  return !plotWireframe();
}

KaGsView* KaDbViewport::gsView() const
{
  assertReadEnabled();
  return impl(this)->m_pGsView;
}

void KaDbViewport::setGsView(KaGsView* pView)
{
  // Read access is enough, so a viewport that is open for read can be tied to its graphics view.
  // The pointer is kept as given, and nothing here deletes it.
  assertReadEnabled();
  impl(this)->m_pGsView = pView;
}

void KaDbViewport::updateDisplay() const
{
  assertReadEnabled();
  throw KaError(eNotImplementedYet, KaString(L"updateDisplay waits for the graphics views"));
}

KaResult KaDbViewport::subGetClassID(KaString*) const
{
  return eNotImplementedYet;
}

void KaDbViewport::subSetDatabaseDefaults(KaDbDatabase* pDb, bool withSubentities)
{
  KaDbEntity::subSetDatabaseDefaults(pDb, withSubentities);
  if (!pDb)
    pDb = database();
  if (!pDb)
    throw KaError(eNoDatabase, KaString(L"viewport defaults"));
  Impl* p = impl(this);
  // Snap and grid both start at half a unit in an English drawing and at 10 units otherwise. A
  // visual style chosen earlier is kept.
  const double increment = pDb->getMEASUREMENT() == KaDb::kEnglish ? 0.5 : 10.0;
  p->m_snapIncrement = KaGeVector2d(increment, increment);
  p->m_gridIncrement = KaGeVector2d(increment, increment);
  if (p->m_visualStyleId.isNull())
    p->m_visualStyleId = Impl::wireframeStyle(pDb);
}

KaResult KaDbViewport::subClose()
{
  const KaResult res = KaDbEntity::subClose();
  KaDbDatabase* pDb = database();
  // While a drawing loads, its lists and variables are not ready to be changed from here.
  // Viewports of model space have no part in a layout's lists.
  if (!pDb || pDb->isDatabaseLoading() || ownerId().isNull() || ownerId() == pDb->getModelSpaceId())
    return res;
  Impl* p = impl(this);
  // Three cases lead into the lists: a new viewport, one that an undo has brought back from
  // erasing, and one that setOn found without a number. The flag is cleared once the callback has
  // run.
  const bool enter = isNewObject() || (isUndoing() && !isErased()) || (isModified() && p->m_pendingRegistration);
  if (enter && Impl::layoutLists().onViewportAdded)
  {
    Impl::layoutLists().onViewportAdded(this);
    p->m_pendingRegistration = false;
  }
  // The database variables follow the layout that is current, so viewports of other layouts are
  // left out. Status 1 marks the active viewport, and its number decides whether the paper or the
  // model UCS is set.
  if (isModified() && !isUndoing() && !pDb->getTILEMODE() && ownerId() == pDb->getPaperSpaceId())
  {
    if (Impl::statusField(this) == 1)
    {
      if (Impl::number(this, true) == 1)
        Impl::syncPs(this, false);
      else
        Impl::syncMs(this, false);
    }
    else if (isNewObject())
      kadbSyncViewportSceneEnablerObjects(this);
  }
  if (isNewObject() && p->m_visualStyleId.isNull())
    p->m_visualStyleId = Impl::wireframeStyle(pDb);
  // The outline shares the viewport's erasing and its return. Comparing the two states keeps the
  // outline from being erased twice when it was the one that started.
  if (isModified() && !isUndoing() && isEraseStatusToggled() && !p->m_clipEntityId.isNull())
  {
    KaDbObjectPtr pClip = p->m_clipEntityId.openObject(KaDb::kForWrite, true);
    if (!pClip.isNull() && pClip->isErased() != isErased())
      pClip->erase(isErased());
  }
  return res;
}

KaResult KaDbViewport::subErase(bool erasing)
{
  KaDbDatabase* pDb = database();
  if (erasing && pDb)
  {
    // The sheet's own viewport cannot go while its layout is current. The error makes erased drop
    // the outline instead.
    if (Impl::isOverallVport(this) && ownerId() == pDb->getPaperSpaceId() && !pDb->getTILEMODE())
      return eCannotBeErased;
    // Layers hold overrides under the viewport's id, and these would otherwise stay behind for a
    // viewport that is gone.
    KaDbLayerTablePtr pLayers = KaDbLayerTable::cast(pDb->getLayerTableId().openObject(KaDb::kForRead).get());
    if (!pLayers.isNull() && !objectId().isNull())
      for (KaDbSymbolTableIteratorPtr it = pLayers->newIterator(); !it->done(); it->step())
      {
        KaDbLayerTableRecordPtr pLayer =
            KaDbLayerTableRecord::cast(it->getRecordId().openObject(KaDb::kForRead).get());
        if (pLayer.isNull() || !pLayer->hasOverrides(objectId()))
          continue;
        // Layers are opened for read and raised to write only when they hold overrides, so the
        // others are not touched.
        pLayer->upgradeOpen();
        pLayer->removeViewportOverrides(objectId());
      }
  }
  return KaDbEntity::subErase(erasing);
}

KaResult KaDbViewport::subTransformBy(const KaGeMatrix3d& xform)
{
  // The rectangle moves and resizes; the view of model space stays, so the model scales with it.
  Impl* p = impl(this);
  KaGePoint3d center = p->m_centerPoint;
  center.transformBy(xform);
  // The size is measured on the edges as vectors, so a shift does not enter into it: a scaling by
  // 2 makes 10 by 5 into 20 by 10. Only lengths are taken, so a rotation moves the centre and
  // leaves the size.
  KaGeVector3d across(p->m_paperWidth, 0.0, 0.0);
  KaGeVector3d up(0.0, p->m_paperHeight, 0.0);
  across.transformBy(xform);
  up.transformBy(xform);
  const double width = across.length();
  const double height = up.length();
  // Checked before the first write, so a matrix that flattens the rectangle leaves the viewport
  // unchanged.
  if (width <= 1e-10 || height <= 1e-10)
    return eInvalidInput;
  assertWriteEnabled();
  p->m_centerPoint = center;
  p->m_paperHeight = height;
  p->m_paperWidth = width;
  xDataTransformBy(xform);
  return eOk;
}

KaResult KaDbViewport::subGetGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  // The sheet's own viewport is as large as what its block holds: while the block sums its entities it
  // adds nothing, so the block's extents come from the rest.
  if (Impl::isOverallVport(this))
  {
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(ownerId().openObject(KaDb::kForRead).get());
    if (pBlock.isNull() ||
        KaDbBlockTableRecordImpl::getImpl(pBlock.get())->getFlags(KaDbBlockTableRecordImpl::kExtentsReentered))
      return eNullExtents;
  }
  const Impl* p = impl(this);
  // The box is flat, at the height of the centre, and covers the whole rectangle; a clip outline
  // is not asked.
  const KaGePoint3d c = p->m_centerPoint;
  extents = KaGeExtents3d(KaGePoint3d(c.x - p->m_paperWidth / 2, c.y - p->m_paperHeight / 2, c.z),
                          KaGePoint3d(c.x + p->m_paperWidth / 2, c.y + p->m_paperHeight / 2, c.z));
  return extents.isValid() ? eOk : eNullExtents;
}

void KaDbViewport::zoomExtents()
{
  assertWriteEnabled();
  KaSmartPtr<KaDbAbstractViewportData> pData(queryX(KaDbAbstractViewportData::desc()), kKaRxObjAttach);
  if (pData.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"the viewport has no view data"));
  pData->zoomExtents(this, nullptr, 1.02);
}

void KaDbViewportImpl::syncPs(KaDbViewport* pViewport, bool)
{
  if (!pViewport || !pViewport->database())
    return;
  syncPsUcs(pViewport);
  kadbSyncViewportSceneEnablerObjects(pViewport);
}

void KaDbViewportImpl::syncMs(KaDbViewport* pViewport, bool noFollow)
{
  if (!pViewport || !pViewport->database())
    return;
  syncMsUcs(pViewport, noFollow);
  kadbSyncViewportSceneEnablerObjects(pViewport);
}

void KaDbViewportImpl::syncPsUcs(KaDbViewport* pViewport)
{
  KaDbDatabase* pDb = pViewport->database();
  // The sheet's view is put right before its UCS is passed on. A viewport that was open for read
  // returns to that state, while one the caller holds for write stays so.
  if (const int flags = isOverallInvalid(pViewport); flags != 0)
  {
    const bool upgraded = !pViewport->isWriteEnabled();
    if (upgraded)
      pViewport->upgradeOpen();
    fixOverallParams(pViewport, flags);
    if (upgraded)
      pViewport->downgradeOpen();
  }
  const Impl* p = getImpl(pViewport);
  if (!p->m_ucsPerViewport)
    return;
  pDb->setPELEVATION(p->m_elevation);
  // The orthographic view is passed on only if its base is still the database's own; otherwise the
  // UCS goes in as an ordinary one.
  const KaDb::OrthographicView view = p->m_baseUcsId == pDb->getPUCSBASE() ? p->m_orthoView : KaDb::kNonOrthoView;
  if (!kadbSetPUCS(pDb, p->m_origin, p->m_xAxis, p->m_yAxis, p->m_namedUcsId, view))
    return;
  const KaDbObjectId layoutId = Impl::layoutId(pViewport);
  if (layoutId.isNull())
    return;
  KaDbLayoutPtr pLayout = KaDbLayout::cast(layoutId.safeOpenObject(KaDb::kForWrite).get());
  if (pLayout.isNull())
    return;
  // Bound as KaUCSInfo, the assignment copies the UCS part of the record and leaves the rest of
  // the layout as it is.
  KaUCSInfo& ucs = *KaDbLayoutImpl::getImpl(pLayout.get());
  ucs = static_cast<const KaUCSInfo&>(*p);
}

void KaDbViewportImpl::syncMsUcs(KaDbViewport* pViewport, bool noFollow)
{
  KaDbDatabase* pDb = pViewport->database();
  const Impl* p = getImpl(pViewport);
  pDb->setELEVATION(p->m_elevation);
  const KaDb::OrthographicView view = p->m_baseUcsId == pDb->getUCSBASE() ? p->m_orthoView : KaDb::kNonOrthoView;
  const KaGeVector3d xAxis = p->m_xAxis;
  const KaGeVector3d yAxis = p->m_yAxis;
  // noFollow stops here, with the variables set and the other viewports unturned. subClose passes
  // false and so lets them follow.
  if (!kadbSetUCS(pDb, p->m_origin, xAxis, yAxis, p->m_namedUcsId, view) || noFollow)
    return;
  const KaGeVector3d direction = xAxis.crossProduct(yAxis);
  if (direction.isZeroLength())
    return;
  const KaDbObjectId layoutId = Impl::layoutId(pViewport);
  if (layoutId.isNull())
    return;
  KaDbLayoutPtr pLayout = KaDbLayout::cast(layoutId.safeOpenObject(KaDb::kForRead).get());
  if (pLayout.isNull())
    return;
  const std::vector<KaDbObjectId> viewports = pLayout->getViewportArray();
  // The first place belongs to the sheet's own viewport, which has to keep looking straight down
  // and must not be turned.
  for (std::size_t i = 1; i < viewports.size(); ++i)
  {
    // The viewport being closed is already open for write.
    KaDbViewportPtr pOther;
    if (viewports[i] == pViewport->objectId())
      pOther = pViewport;
    else
      pOther = KaDbViewport::cast(viewports[i].safeOpenObject(KaDb::kForWrite).get());
    // Only viewports with UCS follow on are turned, and a locked one keeps its view even then.
    if (pOther.isNull() || !pOther->isUcsFollowModeOn() || pOther->isLocked())
      continue;
    const bool upgraded = !pOther->isWriteEnabled();
    if (upgraded)
      pOther->upgradeOpen();
    pOther->setViewTarget(KaGePoint3d::kOrigin);
    pOther->setViewCenter(KaGePoint2d(0.0, 0.0));
    pOther->setViewDirection(direction);
    // The twist runs from the UCS X axis to the perpendicular of the new direction, so that the X
    // axis lies level in the view. With the UCS along the world axes both are the same vector and
    // the twist is 0.
    pOther->setTwistAngle(xAxis.angleTo(direction.perpVector(), direction));
    pOther->zoomExtents();
    if (upgraded)
      pOther->downgradeOpen();
  }
}

// Without a scale of its own, the drawing's unit scale answers (null outside a drawing).
KaSmartPtr<KaDbAnnotationScale> KaDbViewport::annotationScale() const
{
  assertReadEnabled();
  return kadbGetViewportAnnoScale(this, kKaDbViewportAnnoScaleKey);
}

KaResult KaDbViewport::setAnnotationScale(const KaDbAnnotationScale* pScale)
{
  assertWriteEnabled();
  // The scale it keeps already: nothing written, nobody told.
  // The unit scale it answers without keeping one counts as its scale too.
  KaSmartPtr<KaDbAnnotationScale> pBefore = annotationScale();
  if (pScale && !pBefore.isNull() && pBefore->getName() == pScale->getName())
    return eOk;
  // Asked before the store, because afterwards a scale is kept in any case. The reactors learn
  // from it whether this is the viewport's first scale of its own.
  const bool first = kadbStoredAnnoScale(this, kKaDbViewportAnnoScaleKey).isNull();
  const KaResult result = kadbStoreAnnoScale(this, kKaDbViewportAnnoScaleKey, pScale, true);
  // The reactors hear of the change after it is written, and not at all when the scale was
  // refused. A null scale is refused by the store too.
  if (result == eOk)
    if (KaDbAnnotationScaleReactorMgr* pManager = kadbGetAnnotationScaleReactorMgr())
      pManager->fire_AnnotationScaleChanged(database(), this, pScale, first);
  return result;
}

unsigned KaDbViewport::subSetAttributes(KaGiDrawableTraits* pTraits) const
{
  const unsigned flags = KaDbEntity::subSetAttributes(pTraits);
  if (KaGiViewportTraits* pViewTraits = KaGiViewportTraits::cast(pTraits))
  {
    KaDbViewTraitsValues values = kadbViewTraitsValuesOf(this);
    // The shade plot object is put in from the viewport itself, over whatever the shared view
    // values hold.
    values.shadePlot = shadePlotId();
    kadbSetViewportTraits(this, values, pViewTraits);
  }
  return flags;
}

bool KaDbViewport::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  // The sheet's own viewport shows no frame, and a viewport with a valid clip outline leaves the
  // frame to that entity.
  if (!pWd || KaDbViewportImpl::isOverallVport(this) || (isNonRectClipOn() && nonRectClipEntityId().isValid()))
    return true;
  KaDbDatabase* pDb = dynamic_cast<KaDbDatabase*>(pWd->context());
  if (!pDb)
    pDb = database();
  KaGiSubEntityTraits& traits = pWd->subEntityTraits();
  // The traits apply to what is drawn after them, so they come before the polygon: a continuous
  // line of weight 0 without filling, as a filled frame would cover the model behind it.
  traits.setLineType(pDb ? pDb->getLinetypeContinuousId() : KaDbObjectId());
  traits.setLineWeight(static_cast<KaDb::LineWeight>(0));
  traits.setFillType(KaGiSubEntityTraits::kGiFillNever);
  const KaGePoint3d c = centerPoint();
  const double w = width() / 2.0, h = height() / 2.0;
  const KaGePoint3d corners[4] = {KaGePoint3d(c.x - w, c.y - h, 0.0), KaGePoint3d(c.x - w, c.y + h, 0.0),
                                  KaGePoint3d(c.x + w, c.y + h, 0.0), KaGePoint3d(c.x + w, c.y - h, 0.0)};
  pWd->geometry().polygon(4, corners);
  return true;
}

