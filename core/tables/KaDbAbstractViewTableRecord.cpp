/*
 * Keeps the camera, UCS and display state that view records share, and gives access to it. The
 * public methods check read or write access and then work on the Impl object, which holds the
 * values. The UCS setters all pass through setUcs(origin, xAxis, yAxis), which checks the axes;
 * the named and orthographic forms add their ids after it. The Impl side reads and writes the UCS
 * for DWG, lists the groups in use for save warnings, and audits the width.
 */
#include "KaDbAbstractViewTableRecord.h"
#include "KaDbViewTraits.h"
#include "KaGiViewportTraits.h"
#include "KaDbToneOperatorParameters.h"
#include "KaDbAbstractViewTableRecordImpl.h"
#include "KaDbAuditInfo.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbHostAppServices.h"
#include "KaDbDwgFiler.h"
#include "KaDbDwgVersionNames.h"
#include "KaDbObjectNames.h"
#include "KaDbUCSTableRecord.h"
#include "KaDbViewFields.h"
#include "KaDbXrecord.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbAbstractViewTableRecord, KaDbSymbolTableRecord, KA_RX_NO_CONSTRUCTOR);

namespace
{
using Impl = KaDbAbstractViewTableRecordImpl;

constexpr KaResult eInvalidAxis = static_cast<KaResult>(148);
constexpr KaResult eBadUcs = static_cast<KaResult>(162);

// The axes of an orthographic view from the base axes.
void orthographicAxes(KaDb::OrthographicView view, const KaGeVector3d& x, const KaGeVector3d& y,
                      KaGeVector3d& xAxis, KaGeVector3d& yAxis)
{
  // z is the normal of the base. With world axes it is (0,0,1), so the front view gets x (1,0,0)
  // and y (0,0,1), whose own normal is (0,-1,0); the left view gets x (0,-1,0) and y (0,0,1), with
  // normal (-1,0,0).
  const KaGeVector3d z = x.crossProduct(y);
  switch (view)
  {
  case KaDb::kTopView:
    xAxis = x, yAxis = y;
    break;
  case KaDb::kBottomView:
    xAxis = -x, yAxis = y;
    break;
  case KaDb::kFrontView:
    xAxis = x, yAxis = z;
    break;
  case KaDb::kBackView:
    xAxis = -x, yAxis = z;
    break;
  case KaDb::kLeftView:
    xAxis = -y, yAxis = z;
    break;
  case KaDb::kRightView:
    xAxis = y, yAxis = z;
    break;
  default:
    throw KaError(eInvalidInput);
  }
}

// Works out the UCS of an orthographic view relative to the drawing's base UCS, for model or paper
// space. The database and the view are checked before any output is written.
void ucsBase(const KaDbDatabase* pDb, KaDb::OrthographicView view, bool paper, KaGePoint3d& origin,
             KaGeVector3d& xAxis, KaGeVector3d& yAxis)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  if (view < KaDb::kTopView || view > KaDb::kRightView)
    throw KaError(eInvalidInput);
  const KaDbObjectId baseId = paper ? pDb->getPUCSBASE() : pDb->getUCSBASE();
  KaDbUCSTableRecordPtr pBase = KaDbUCSTableRecord::cast(baseId.openObject(KaDb::kForRead).get());
  KaGeVector3d x = KaGeVector3d::kXAxis, y = KaGeVector3d::kYAxis;
  // A base record supplies both its origin for this view and its axes. Without one the origin
  // comes from the database's own setting for the view, and the axes stay those of the world.
  if (!pBase.isNull())
  {
    origin = pBase->ucsBaseOrigin(view);
    x = pBase->xAxis();
    y = pBase->yAxis();
  }
  else
    origin = paper ? pDb->getPUCSBASEORG(view) : pDb->getUCSBASEORG(view);
  orthographicAxes(view, x, y, xAxis, yAxis);
}
} // namespace

void kadbUCSBASE(const KaDbDatabase* pDb, KaDb::OrthographicView view, KaGePoint3d& origin, KaGeVector3d& xAxis,
                 KaGeVector3d& yAxis)
{
  ucsBase(pDb, view, false, origin, xAxis, yAxis);
}

void kadbPUCSBASE(const KaDbDatabase* pDb, KaDb::OrthographicView view, KaGePoint3d& origin, KaGeVector3d& xAxis,
                  KaGeVector3d& yAxis)
{
  ucsBase(pDb, view, true, origin, xAxis, yAxis);
}

// The cast is unchecked; it holds because the record's constructor takes only an Impl of this
// type.
KaDbAbstractViewTableRecordImpl* KaDbAbstractViewTableRecordImpl::getImpl(const KaDbAbstractViewTableRecord* pRecord)
{
  return static_cast<KaDbAbstractViewTableRecordImpl*>(KaDbObjectImpl::getImpl(pRecord));
}

// Sends the host one warning for all the codes. For {281, 79} it ends with "groups 281, 79 left
// out", the format and version, and "cannot hold them"; a single code takes the singular wording.
// With no codes, no database or no host, nothing is sent.
void KaDbAbstractViewTableRecordImpl::warnGroupsLeftOut(KaDbObject* pObject, const std::vector<int>& codes,
                                                         KaDb::DwgVersion version, KaDb::SaveType saveType)
{
  KaDbDatabase* pDb = pObject->database();
  KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr;
  if (codes.empty() || !pHost)
    return;
  KaString list;
  for (int code : codes)
    list += (list.isEmpty() ? KaString() : KaString(L", ")) + KaString().format(L"%d", code);
  const bool one = codes.size() == 1;
  pHost->warning(kaDbGetWarningName(pObject->objectId()) + (one ? L": group " : L": groups ") + list +
                 L" left out, " + (saveType == KaDb::kDwg ? L"DWG " : L"DXF ") + KaDb::DwgVersionToStr(version) +
                 (one ? L" cannot hold it" : L" cannot hold them"));
}

// Appends the codes of the UCS and render mode values that differ from their neutral state, in the
// form warnGroupsLeftOut takes. Codes already in the list are kept.
void KaDbAbstractViewTableRecordImpl::ucsGroupsInUse(std::vector<int>& codes) const
{
  const KaDbObjectId none;
  const bool worldUcs = m_origin == KaGePoint3d() && m_xAxis.isEqualTo(KaGeVector3d::kXAxis) &&
                        m_yAxis.isEqualTo(KaGeVector3d::kYAxis);
  if (m_renderMode != 0)
    codes.push_back(281);
  // Origin and axes count as one: an origin of (0,0,5) with world axes still adds all three codes.
  if (!worldUcs)
    codes.insert(codes.end(), {110, 111, 112});
  if (m_orthoView != KaDb::kNonOrthoView)
    codes.push_back(79);
  if (m_elevation != 0.0)
    codes.push_back(146);
  if (KaDbObjectId(m_namedUcsId) != none)
    codes.push_back(345);
  if (KaDbObjectId(m_baseUcsId) != none)
    codes.push_back(346);
}

// The order and types must match dwgOutUcs exactly, as each read takes the next value in the
// stream: a change to one method needs the same change in the other.
void KaDbAbstractViewTableRecordImpl::dwgInUcs(KaDbDwgFiler* pFiler)
{
  m_origin = pFiler->rdPoint3d();
  m_xAxis = pFiler->rdVector3d();
  m_yAxis = pFiler->rdVector3d();
  m_elevation = pFiler->rdDouble();
  m_orthoView = static_cast<KaDb::OrthographicView>(pFiler->rdInt16());
  m_namedUcsId = pFiler->rdHardPointerId();
  m_baseUcsId = pFiler->rdHardPointerId();
}

void KaDbAbstractViewTableRecordImpl::dwgOutUcs(KaDbDwgFiler* pFiler) const
{
  pFiler->wrPoint3d(m_origin);
  pFiler->wrVector3d(m_xAxis);
  pFiler->wrVector3d(m_yAxis);
  pFiler->wrDouble(m_elevation);
  pFiler->wrInt16(static_cast<KaInt16>(m_orthoView));
  pFiler->wrHardPointerId(m_namedUcsId);
  pFiler->wrHardPointerId(m_baseUcsId);
}

// Stores what remains of the round-trip record in pRest. Null means nothing remains, so the record
// is erased and its key is taken out of the dictionary; otherwise the chain becomes the record's
// content.
void KaDbAbstractViewTableRecordImpl::keepRoundTripRest(KaDbObject* pObject, KaSmartPtr<KaDbDictionary>& pDict,
                                                        KaSmartPtr<KaDbXrecord>& pRecord, const KaResBuf* pRest,
                                                        KaDbDatabase* pDb)
{
  if (!pRest)
  {
    pRecord->erase(true);
    pDict->remove(KaString(L"ACAD_XREC_ROUNDTRIP"));
  }
  else
    pRecord->setFromRbChain(pRest, pDb);
  // The record and the dictionary are let go before the extension dictionary is released, so this
  // method no longer holds them open. Both were passed by reference, so the caller's pointers are
  // released too.
  pRecord.release();
  pDict.release();
  pObject->releaseExtensionDictionary();
}

// Appends the codes of display properties that are set or differ from default lighting on,
// lighting type 1, and zero brightness and contrast. The ambient colour adds at most one code, 421
// for a true colour or 63 for an index, and only when the caller asks for it.
void KaDbAbstractViewTableRecordImpl::viewPropertyGroupsInUse(std::vector<int>& codes, bool withAmbientColor) const
{
  const KaDbObjectId none;
  if (KaDbObjectId(m_backgroundId) != none)
    codes.push_back(332);
  if (KaDbObjectId(m_visualStyleId) != none)
    codes.push_back(348);
  if (KaDbObjectId(m_sunId) != none)
    codes.push_back(361);
  if (!m_defaultLightingOn)
    codes.push_back(292);
  if (m_defaultLightingType != 1)
    codes.push_back(282);
  if (m_brightness != 0.0)
    codes.push_back(141);
  if (m_contrast != 0.0)
    codes.push_back(142);
  // Index 250 is what a viewport of an older file takes when saved as 2007 again.
  if (withAmbientColor && !(m_ambientColor == KaCmColor()) &&
      (m_ambientColor.isByColor() || m_ambientColor.colorIndex() != 250))
    codes.push_back(m_ambientColor.isByColor() ? 421 : 63);
}

void KaDbAbstractViewTableRecordImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbSymbolTableRecordImpl::audit(pAudit);
  if (!pAudit)
    return;
  // The audit calls take the database object rather than this Impl, so the record is opened
  // through its own id.
  KaDbObjectPtr pSelf = m_id.openObject(KaDb::kForRead, true);
  auditViInfo(pAudit, pSelf.get());
  // A width of 1e-10 or less is an error. Written this way round, the test also catches a width
  // that is not a number.
  if (m_width > 1e-10)
    return;
  KaDbHostAppServices* pHost = database() ? database()->appServices() : nullptr;
  // Without a host the texts are empty, but the error is still counted and can still be fixed.
  const auto text = [&](unsigned id, auto... args) { return pHost ? pHost->formatMessage(id, args...) : KaString(); };
  pAudit->errorsFound(1);
  pAudit->printError(pSelf.get(), text(659, m_width), text(553), text(568, 1.0));
  // The width changes only when the audit is allowed to fix; otherwise the error is just reported.
  // A width of 0 becomes 1.0.
  if (pAudit->fixErrors())
  {
    m_width = 1.0;
    pAudit->errorsFixed(1);
  }
}

bool KaDbAbstractViewTableRecordImpl::decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType,
                                                      KaDb::DwgVersion version)
{
  return KaDbSymbolTableRecordImpl::decomposeObject(pObject, saveType, version);
}

void KaDbAbstractViewTableRecordImpl::composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType,
                                                     KaDb::DwgVersion version)
{
  KaDbSymbolTableRecordImpl::composeForLoad(pObject, saveType, version);
}

void KaDbAbstractViewTableRecordImpl::ownedIds(KaDbObjectIdArray& owned) const
{
  KaDbSymbolTableRecordImpl::ownedIds(owned);
  // The sun converts with the view that owns it.
  const KaDbObjectId sun(m_sunId);
  // A null or erased sun is left out, so the list then holds just what the base class gave.
  if (!sun.isNull() && !sun.isErased())
    owned.append(sun);
}

KaDbAbstractViewTableRecord::KaDbAbstractViewTableRecord(KaDbAbstractViewTableRecordImpl* pImpl)
    : KaDbSymbolTableRecord(pImpl)
{
}

// The expression is evaluated with p as the Impl, after the read check. The setter macro below
// works the same way with p and value, after the write check, and tests no ranges itself.
#define KA_VIEW_GETTER(Type, name, expr) \
  Type KaDbAbstractViewTableRecord::name() const \
  { \
    assertReadEnabled(); \
    const Impl* p = Impl::getImpl(this); \
    return expr; \
  }
#define KA_VIEW_SETTER(Type, name, stmt) \
  void KaDbAbstractViewTableRecord::name(Type value) \
  { \
    assertWriteEnabled(); \
    Impl* p = Impl::getImpl(this); \
    stmt; \
  }

// The shared list expands through the two macros above, so it has to stand between their
// definitions and the #undef lines. Switches such as perspective and clipping go through Impl
// methods rather than a field.
KA_VIEW_SHARED_ACCESSORS(KA_VIEW_GETTER, KA_VIEW_SETTER)
KA_VIEW_GETTER(KaGePoint2d, centerPoint, p->m_center)
KA_VIEW_SETTER(const KaGePoint2d&, setCenterPoint, p->m_center = value)
KA_VIEW_GETTER(double, height, p->m_height)
KA_VIEW_GETTER(double, width, p->m_width)
KA_VIEW_GETTER(KaGePoint3d, target, p->m_target)
KA_VIEW_SETTER(const KaGePoint3d&, setTarget, p->m_target = value)
KA_VIEW_GETTER(KaGeVector3d, viewDirection, p->m_direction)
KA_VIEW_SETTER(const KaGeVector3d&, setViewDirection, p->m_direction = value)
KA_VIEW_GETTER(double, viewTwist, p->m_twist)
KA_VIEW_SETTER(double, setViewTwist, p->m_twist = value)
KA_VIEW_GETTER(double, lensLength, p->m_lensLength)
KA_VIEW_SETTER(double, setLensLength, p->m_lensLength = value)
KA_VIEW_GETTER(double, frontClipDistance, p->m_frontZ)
KA_VIEW_SETTER(double, setFrontClipDistance, p->m_frontZ = value)
KA_VIEW_GETTER(double, backClipDistance, p->m_backZ)
KA_VIEW_SETTER(double, setBackClipDistance, p->m_backZ = value)
KA_VIEW_GETTER(bool, perspectiveEnabled, p->isPerspective())
KA_VIEW_SETTER(bool, setPerspectiveEnabled, p->setPerspective(value))
KA_VIEW_GETTER(bool, frontClipEnabled, p->isFrontClipEnabled())
KA_VIEW_SETTER(bool, setFrontClipEnabled, p->setFrontClipEnabled(value))
KA_VIEW_GETTER(bool, backClipEnabled, p->isBackClipEnabled())
KA_VIEW_SETTER(bool, setBackClipEnabled, p->setBackClipEnabled(value))
KA_VIEW_GETTER(bool, frontClipAtEye, p->isFrontClipAtEyeOn())
KA_VIEW_SETTER(bool, setFrontClipAtEye, p->setFrontClipAtEyeOn(value))
KA_VIEW_GETTER(KaUInt8, renderMode, p->m_renderMode)
KA_VIEW_SETTER(int, setRenderMode, p->setRenderMode(value))

#undef KA_VIEW_GETTER
#undef KA_VIEW_SETTER

void KaDbAbstractViewTableRecord::setHeight(double height)
{
  // The value is tested before write access is asked for, so a refused height leaves the record
  // untouched. Zero is accepted.
  if (height < 0.0)
    throw KaError(eInvalidInput);
  assertWriteEnabled();
  Impl::getImpl(this)->m_height = height;
}

void KaDbAbstractViewTableRecord::setWidth(double width)
{
  // Zero passes here as well, though audit reports such a width and may replace it with 1.0.
  if (width < 0.0)
    throw KaError(eInvalidInput);
  assertWriteEnabled();
  Impl::getImpl(this)->m_width = width;
}

// Adds the sun to this record's database and remembers its id. The record must already be in a
// database, because the sun is added there with this record's id as its owner.
KaDbObjectId KaDbAbstractViewTableRecord::setSun(KaDbObject* pSun)
{
  KaDbDatabase* pDb = database();
  if (!pDb)
    throw KaError(eNoDatabase);
  if (!pSun)
    throw KaError(eNullObjectPointer);
  assertWriteEnabled();
  const KaDbObjectId id = pDb->addKaDbObject(pSun, objectId());
  // The id is stored only after the add succeeds; if that throws, the former sun id stays.
  Impl::getImpl(this)->m_sunId = id;
  return id;
}

void KaDbAbstractViewTableRecord::getUcs(KaGePoint3d& origin, KaGeVector3d& xAxis, KaGeVector3d& yAxis) const
{
  assertReadEnabled();
  const Impl* p = Impl::getImpl(this);
  // A VIEW record may have no UCS saved with it, and then there is nothing to return; records of
  // other kinds skip this test.
  if (p->isViewTableRecord() && !p->m_ucsSaved)
    throw KaError(eBadUcs);
  kadbViewGetUcs(p, origin, xAxis, yAxis);
}

// The view is handed out even when the result is false. True needs one of the six orthographic
// views and a base id equal to the database's current base for model or paper space, so changing
// that base later to another UCS turns the answer to false.
bool KaDbAbstractViewTableRecord::isUcsOrthographic(KaDb::OrthographicView& view, const KaDbDatabase* pDb) const
{
  // The argument counts only for a record that has no id yet; a record with an id uses its own
  // database.
  if (!objectId().isNull() || !pDb)
    pDb = database();
  assertReadEnabled();
  const Impl* p = Impl::getImpl(this);
  view = p->m_orthoView;
  if ((p->isViewTableRecord() && !p->m_ucsSaved) || view < KaDb::kTopView || view > KaDb::kRightView || !pDb)
    return false;
  const KaDbObjectId base = p->isModelView() ? pDb->getUCSBASE() : pDb->getPUCSBASE();
  return KaDbObjectId(p->m_baseUcsId) == base;
}

void KaDbAbstractViewTableRecord::setUcs(const KaGePoint3d& origin, const KaGeVector3d& xAxis,
                                         const KaGeVector3d& yAxis)
{
  // Lengths do not matter, only directions: (2,0,0) and (0,3,0) become the unit X and Y axes,
  // while (1,0,0) with (1,1,0) is refused as not perpendicular. This happens before the write
  // check, so refused axes change nothing.
  const KaGeVector3d x = xAxis.normal(KaGeContext::gZeroTol);
  const KaGeVector3d y = yAxis.normal(KaGeContext::gZeroTol);
  if (!x.isPerpendicularTo(y))
    throw KaError(eInvalidAxis);
  assertWriteEnabled();
  Impl* p = Impl::getImpl(this);
  kadbViewSetUcs(p, origin, x, y);
  p->enableUcsSavedWithViewportForDbViewTableRecord();
}

void KaDbAbstractViewTableRecord::setUcsToWorld()
{
  setUcs(KaGePoint3d(), KaGeVector3d::kXAxis, KaGeVector3d::kYAxis);
}

void KaDbAbstractViewTableRecord::setUcs(const KaDbObjectId& ucsId)
{
  KaDbUCSTableRecordPtr pUcs = KaDbUCSTableRecord::cast(ucsId.safeOpenObject(KaDb::kForRead).get());
  if (pUcs.isNull())
    throw KaError(eNotThatKindOfClass);
  // The general form runs first because it makes the write check that the direct assignments below
  // rely on. The base id is cleared, since this UCS comes from a named record and not from an
  // orthographic base.
  setUcs(pUcs->origin(), pUcs->xAxis(), pUcs->yAxis());
  Impl* p = Impl::getImpl(this);
  p->m_namedUcsId = ucsId;
  p->m_baseUcsId = KaDbObjectId();
}

void KaDbAbstractViewTableRecord::setUcs(KaDb::OrthographicView view, const KaDbDatabase* pDb)
{
  if (!objectId().isNull() || !pDb)
    pDb = database();
  assertReadEnabled();
  // The same flag picks the axes here and the base id at the end, so both come from one space, as
  // isUcsOrthographic expects when it compares them.
  const bool model = Impl::getImpl(this)->isModelView();
  KaGePoint3d origin;
  KaGeVector3d x, y;
  if (model)
    kadbUCSBASE(pDb, view, origin, x, y);
  else
    kadbPUCSBASE(pDb, view, origin, x, y);
  // A null database has already been refused by the base lookup above, so pDb can be used below.
  // The view and base id are written once setUcs has checked write access.
  setUcs(origin, x, y);
  Impl* p = Impl::getImpl(this);
  p->m_orthoView = view;
  p->m_baseUcsId = model ? pDb->getUCSBASE() : pDb->getPUCSBASE();
}

void KaDbAbstractViewTableRecord::toneOperatorParameters(KaGiToneOperatorParameters& params) const
{
  assertReadEnabled();
  kadbGetToneOperatorParameters(this, params);
}

void KaDbAbstractViewTableRecord::setToneOperatorParameters(const KaGiToneOperatorParameters& params)
{
  assertWriteEnabled();
  kadbSetToneOperatorParameters(this, params);
}

unsigned KaDbAbstractViewTableRecord::setAttributes(KaGiDrawableTraits* pTraits) const
{
  const unsigned flags = KaDbSymbolTableRecord::setAttributes(pTraits);
  // Only traits that support viewports receive the view's values; for others the base class result
  // is all there is. The flags come from the base class in both cases.
  if (KaGiViewportTraits* pViewTraits = KaGiViewportTraits::cast(pTraits))
  {
    kadbSetViewportTraits(this, kadbViewTraitsValuesOf(this), pViewTraits);
  }
  return flags;
}
