/*
 * Files tiled viewport records to DWG and DXF, gives access to their settings and keeps the
 * drawing's UCS in step with the active one. A class description joins the symbol record, view and
 * viewport parts: dwgInOwn, dwgOutOwn and dxfOutOwn serve the last part, while DXF reading reaches
 * dxfReadData group by group. Corners read from a file pass through checkTileModeCorners, which
 * replaces unusable ones. Closing a modified active viewport in TILEMODE leads to sync, which sets
 * the drawing's UCS, may turn other viewports that follow it to plan view, and then calls the
 * scene hook.
 */
#include "KaDbViewportTableRecord.h"
#include "KaAbstractViewPE.h"
#include "KaDbDatabaseUcs.h"
#include "KaDbSymbolTableIterator.h"
#include "KaDbViewportTable.h"
#include "KaDbAbstractViewTableRecordDescription.h"
#include "KaDbAuditInfo.h"
#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaDbSymUtil.h"
#include "KaDbSymbolTable.h"
#include "KaDbSymbolTableImpl.h"
#include "KaDbViewportTableRecordImpl.h"
#include "KaError_DuplicateRecordName.h"

#include <climits>

namespace
{
using Impl = KaDbViewportTableRecordImpl;
using Record = KaDbViewportTableRecord;

// For exactly this version the snap angle and snap base are absent from the DWG data; dwgInOwn and
// dwgOutOwn both test for it.
constexpr KaDb::DwgVersion kVersion26 = static_cast<KaDb::DwgVersion>(26);

// Reads the fields in the very order dwgOutOwn writes them, under the same version tests. The
// values carry no tags, so a field added, moved or made conditional in one function alone would
// shift everything read after it.
KaResult dwgInOwn(Record* pRecord, KaDbDwgFiler* pFiler)
{
  Impl* p = Impl::getImpl(pRecord);
  const KaDb::DwgVersion version = pFiler->dwgVersion();
  p->m_lowerLeft = pFiler->rdPoint2d();
  p->m_upperRight = pFiler->rdPoint2d();
  p->setUcsFollowMode(pFiler->rdBool());
  p->m_circleSides = static_cast<KaUInt16>(pFiler->rdInt16());
  p->m_fastZoom = pFiler->rdBool();
  p->m_iconOn = pFiler->rdBool();
  p->m_iconAtOrigin = pFiler->rdBool();
  p->m_gridOn = pFiler->rdBool();
  p->m_gridSpacing = pFiler->rdPoint2d();
  p->m_snapOn = pFiler->rdBool();
  p->m_isometricSnap = pFiler->rdBool();
  p->m_snapPair = pFiler->rdInt16();
  if (version != kVersion26)
  {
    p->m_snapAngle = pFiler->rdDouble();
    p->m_snapBase = pFiler->rdPoint2d();
  }
  p->m_snapSpacing = pFiler->rdPoint2d();
  if (version > KaDb::kDHL_R14)
  {
    p->m_extraIconFlag = pFiler->rdBool();
    p->m_ucsSaved = pFiler->rdBool();
    p->dwgInUcs(pFiler);
  }
  // The corners are mended as soon as they are known. The check takes only the database and the
  // audit from the filer and reads no data, so the grid fields that follow are still next in the
  // stream.
  Impl::checkTileModeCorners(pRecord, pFiler);
  if (version > KaDb::kDHL_2004)
  {
    p->m_gridFlags = static_cast<KaUInt16>(pFiler->rdInt16());
    p->m_gridMajor = pFiler->rdInt16();
  }
  // The graphics view is a bare memory address, which has meaning only inside the running process.
  // It therefore travels through the page filer alone and is not written to a drawing file.
  if (pFiler->filerType() == KaDb::kPageFiler)
    p->m_pGsView = static_cast<KaGsView*>(pFiler->rdAddress());
  return eOk;
}

void dwgOutOwn(const Record* pRecord, KaDbDwgFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pRecord);
  const KaDb::DwgVersion version = pFiler->dwgVersion();
  pFiler->wrPoint2d(p->m_lowerLeft);
  pFiler->wrPoint2d(p->m_upperRight);
  pFiler->wrBool(p->isUcsFollowMode());
  // The count is unsigned in memory and signed in the file. The casts keep the bits both ways:
  // 40000 is written as -25536 and read back as 40000.
  pFiler->wrInt16(static_cast<KaInt16>(p->m_circleSides));
  pFiler->wrBool(p->m_fastZoom);
  pFiler->wrBool(p->m_iconOn);
  pFiler->wrBool(p->m_iconAtOrigin);
  pFiler->wrBool(p->m_gridOn);
  pFiler->wrPoint2d(p->m_gridSpacing);
  pFiler->wrBool(p->m_snapOn);
  pFiler->wrBool(p->m_isometricSnap);
  pFiler->wrInt16(p->m_snapPair);
  if (version != kVersion26)
  {
    pFiler->wrDouble(p->m_snapAngle);
    pFiler->wrPoint2d(p->m_snapBase);
  }
  pFiler->wrPoint2d(p->m_snapSpacing);
  if (version > KaDb::kDHL_R14)
  {
    pFiler->wrBool(p->m_extraIconFlag);
    pFiler->wrBool(p->m_ucsSaved);
    p->dwgOutUcs(pFiler);
  }
  if (version > KaDb::kDHL_2004)
  {
    pFiler->wrInt16(static_cast<KaInt16>(p->m_gridFlags));
    pFiler->wrInt16(p->m_gridMajor);
  }
  if (pFiler->filerType() == KaDb::kPageFiler)
    pFiler->wrAddress(p->m_pGsView);
}

// The groups both DXF forms have; R12 holds the first two icon bits only.
void dxfOutView(const Record* pRecord, KaDbDxfFiler* pFiler, bool r12)
{
  const Impl* p = Impl::getImpl(pRecord);
  pFiler->wrPoint2d(10, p->m_lowerLeft);
  pFiler->wrPoint2d(11, p->m_upperRight);
  pFiler->wrPoint2d(12, p->m_center);
  pFiler->wrPoint2d(13, p->m_snapBase);
  pFiler->wrPoint2d(14, p->m_snapSpacing);
  pFiler->wrPoint2d(15, p->m_gridSpacing);
  pFiler->wrVector3d(16, p->m_direction);
  pFiler->wrPoint3d(17, p->m_target);
  pFiler->wrDouble(40, p->m_height);
  // The width is filed as a ratio to the height: a view 18 wide and 9 high gives 2. A zero height
  // gives 0 instead of a division by zero. Group 40 has to stay ahead of 41, because dxfReadData
  // multiplies the ratio by the height it holds at that moment.
  pFiler->wrDouble(41, p->m_height == 0.0 ? 0.0 : p->m_width / p->m_height);
  pFiler->wrDouble(42, p->m_lensLength);
  pFiler->wrDouble(43, p->m_frontZ);
  pFiler->wrDouble(44, p->m_backZ);
  pFiler->wrAngle(50, p->m_snapAngle);
  pFiler->wrAngle(51, p->m_twist);
  pFiler->wrInt16(71, p->getViewMode());
  pFiler->wrInt16(72, static_cast<KaInt16>(p->m_circleSides));
  pFiler->wrInt16(73, p->m_fastZoom ? 1 : 0);
  // The icon settings share one number: 1 for shown, 2 for at the origin, 4 for the extra flag.
  // All three set give 7, and the same record gives 3 in R12.
  pFiler->wrInt16(74, static_cast<KaInt16>((p->m_iconOn ? 1 : 0) | (p->m_iconAtOrigin ? 2 : 0) |
                                           (!r12 && p->m_extraIconFlag ? 4 : 0)));
  pFiler->wrInt16(75, p->m_snapOn ? 1 : 0);
  pFiler->wrInt16(76, p->m_gridOn ? 1 : 0);
  pFiler->wrInt16(77, p->m_isometricSnap ? 1 : 0);
  pFiler->wrInt16(78, p->m_snapPair);
}

void dxfOutOwn(const Record* pRecord, KaDbDxfFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pRecord);
  const KaDb::DwgVersion version = pFiler->dwgVersion();
  dxfOutView(pRecord, pFiler, false);
  // Each version test ends the output early, so a group placed below it is written for newer
  // versions only. The groups after this one need a version above R14, those after the next one a
  // version above 2004.
  if (version <= KaDb::kDHL_R14)
    return;
  pFiler->wrUInt8(281, p->m_renderMode);
  pFiler->wrInt16(65, p->m_ucsSaved ? 1 : 0);
  pFiler->wrPoint3d(110, p->m_origin);
  pFiler->wrVector3d(111, p->m_xAxis);
  pFiler->wrVector3d(112, p->m_yAxis);
  const bool defaults = pFiler->includesDefaultValues();
  // A null id is normally left out; a filer that asks for default values gets it written all the
  // same.
  const auto optional = [&](int code, const KaDbObjectId& id) {
    if (!id.isNull() || defaults)
      pFiler->wrObjectId(code, id);
  };
  optional(345, p->m_namedUcsId);
  // The base UCS is written only for an orthographic view with an id present. A request for
  // default values does not change that.
  if (p->m_orthoView != KaDb::kNonOrthoView && !KaDbObjectId(p->m_baseUcsId).isNull())
    pFiler->wrObjectId(346, p->m_baseUcsId);
  pFiler->wrInt16(79, static_cast<KaInt16>(p->m_orthoView));
  pFiler->wrDouble(146, p->m_elevation);
  if (version <= KaDb::kDHL_2004)
    return;
  optional(332, p->m_backgroundId);
  optional(348, p->m_visualStyleId);
  pFiler->wrInt16(60, static_cast<KaInt16>(p->m_gridFlags));
  pFiler->wrInt16(61, p->m_gridMajor);
  pFiler->wrBool(292, p->m_defaultLightingOn);
  pFiler->wrUInt8(282, p->m_defaultLightingType);
  pFiler->wrDouble(141, p->m_brightness);
  pFiler->wrDouble(142, p->m_contrast);
  // The offset 1 moves the colour's groups up by one, so its index comes under 63 instead of 62;
  // dxfReadData looks for 63 and passes the same offset.
  p->m_ambientColor.dxfOut(pFiler, 1);
  optional(361, p->m_sunId);
}
} // namespace

template <>
struct KaDbClassDescription<KaDbViewportTableRecord>
{
  using Base = KaDbSymbolTableRecord;
  using Impl = KaDbViewportTableRecordImpl;
  using ImplBase = KaDbSymbolTableRecordImpl;
  // Points at the read state whose section number dxfReadData tests before it handles a group
  // itself.
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_classDxfRead;
  // The view's groups and the viewport's come in one order of their own: custom steps write them, and
  // the implementation's dxfReadData reads them.
  static constexpr auto kSteps =
      std::tuple_cat(kaSymbolRecordSteps<KaDbViewportTableRecord>(L"AcDbViewportTableRecord"),
                     kaAbstractViewSteps<KaDbViewportTableRecord>(),
                     std::tuple(kaCustom<Record>("viewport", &dwgInOwn, &dwgOutOwn, nullptr, &dxfOutOwn)));
  // A description that fails the soundness test stops the compilation, so a wrong step does not
  // get as far as reading a file.
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_DB_DEFINE_FIXED_MEMBERS(KaDbViewportTableRecord, KaDbAbstractViewTableRecord, 65);

// A new record starts with a plan view along the Z axis. The centre's y is half the height, 4.5 of
// 9, so the view reaches from y 0 to 9; the width follows from the height through kAspectDivisor.
KaDbViewportTableRecordImpl::KaDbViewportTableRecordImpl()
{
  m_height = 9.0;
  m_width = 9.0 / kAspectDivisor;
  m_lensLength = 50.0;
  m_ucsSaved = true;
  m_center = KaGePoint2d(10.42990654205607, 4.5);
  m_direction = KaGeVector3d::kZAxis;
}

KaDbViewportTableRecordImpl* KaDbViewportTableRecordImpl::getImpl(const KaDbViewportTableRecord* pRecord)
{
  return static_cast<KaDbViewportTableRecordImpl*>(KaDbObjectImpl::getImpl(pRecord));
}

void KaDbViewportTableRecordImpl::setDefaultVar(KaDbViewportTableRecord* pRecord, int measurement)
{
  pRecord->assertWriteEnabled();
  Impl* p = getImpl(pRecord);
  p->m_upperRight = KaGePoint2d(1.0, 1.0);
  p->m_snapAngle = 0.0;
  p->m_circleSides = 100;
  p->m_snapPair = 0;
  p->m_gridOn = p->m_snapOn = p->m_isometricSnap = p->m_extraIconFlag = false;
  p->m_fastZoom = p->m_iconOn = p->m_iconAtOrigin = p->m_ucsSaved = true;
  p->m_lensLength = 50.0;
  p->m_xAxis = KaGeVector3d::kXAxis;
  p->m_yAxis = KaGeVector3d::kYAxis;
  p->m_direction = KaGeVector3d::kZAxis;
  // Zero selects a view 9 high with spacings of 0.5, and any other value one 297 high with
  // spacings of 10. The centre's y is half the height in both cases, 4.5 and 148.5, so the lower
  // edge lies at y 0.
  if (measurement == 0)
  {
    p->m_center = KaGePoint2d(10.42990654205607, 4.5);
    p->m_snapSpacing = p->m_gridSpacing = KaGePoint2d(0.5, 0.5);
    p->m_height = 9.0;
  }
  else
  {
    p->m_center = KaGePoint2d(344.1869158878504, 148.5);
    p->m_snapSpacing = p->m_gridSpacing = KaGePoint2d(10.0, 10.0);
    p->m_height = 297.0;
  }
  // This must follow the branch above, which sets the height the width is worked out from.
  p->m_width = p->m_height / kAspectDivisor;
  p->m_ambientColor.setColorIndex(250);
}

// Accepts corners only when all four coordinates lie in 0 to 1 and the lower left is strictly
// below and to the left of the upper right. Otherwise both corners are replaced, so the viewport
// fills the whole area. Corners (0.5, 0) and (0.5, 1) have no width and become (0, 0) and (1, 1).
// A NaN fails the comparisons and is replaced too.
void KaDbViewportTableRecordImpl::checkTileModeCorners(KaDbViewportTableRecord* pRecord, KaDbFiler* pFiler)
{
  Impl* p = getImpl(pRecord);
  const auto unit = [](double v) { return v >= 0.0 && v <= 1.0; };
  const KaGePoint2d& a = p->m_lowerLeft;
  const KaGePoint2d& b = p->m_upperRight;
  if (unit(a.x) && unit(a.y) && unit(b.x) && unit(b.y) && a.x < b.x && a.y < b.y)
    return;
  // The filer's database comes first and the record's own is the fallback. It serves only to find
  // the host that formats the messages; without a host they are empty.
  KaDbDatabase* pDb = pFiler && pFiler->database() ? pFiler->database() : pRecord->database();
  KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr;
  // The audit only decides whether the problem is counted and reported; the corners are reset with
  // or without one. The report has to come before the reset, because a and b refer to the record's
  // own fields and the message shows the old values.
  if (KaDbAuditInfo* pAudit = pFiler ? pFiler->getAuditInfo() : nullptr)
  {
    const auto text = [&](unsigned id, auto... args) { return pHost ? pHost->formatMessage(id, args...) : KaString(); };
    pAudit->errorsFound(1);
    pAudit->errorsFixed(1);
    pAudit->printError(pRecord, text(652, a.x, a.y, b.x, b.y), text(653), text(654));
  }
  p->m_lowerLeft = KaGePoint2d(0.0, 0.0);
  p->m_upperRight = KaGePoint2d(1.0, 1.0);
}

int KaDbViewportTableRecordImpl::dxfReadData(void* pFilerData, int groupCode, void* pData)
{
  // While the section number is negative, and for each group 100, which marks a subclass, the
  // described reader is in charge. The groups below are handled here only after it has set the
  // section.
  if (m_classDxfRead.section < 0 || groupCode == 100)
    return kadbDescribedDxfReadData<KaDbViewportTableRecord>(this, pFilerData, groupCode, pData);
  auto* pFiler = static_cast<KaDbDxfFiler*>(pFilerData);
  // Only the value 1 counts as true; 2 or -1 reads as false.
  const auto flag = [&] { return pFiler->rdInt16() == 1; };
  switch (groupCode)
  {
  case 10:
    pFiler->rdPoint2d(m_lowerLeft);
    break;
  case 11:
    pFiler->rdPoint2d(m_upperRight);
    break;
  case 12:
    pFiler->rdPoint2d(m_center);
    break;
  case 13:
    pFiler->rdPoint2d(m_snapBase);
    break;
  case 14:
    pFiler->rdPoint2d(m_snapSpacing);
    break;
  case 15:
    pFiler->rdPoint2d(m_gridSpacing);
    break;
  case 16:
    pFiler->rdVector3d(m_direction);
    break;
  case 17:
    pFiler->rdPoint3d(m_target);
    break;
  case 40:
    m_height = pFiler->rdDouble();
    break;
  case 41:
    // An aspect ratio of the height the record holds now.
    m_width = pFiler->rdDouble() * m_height;
    break;
  case 42:
    m_lensLength = pFiler->rdDouble();
    break;
  case 43:
    m_frontZ = pFiler->rdDouble();
    break;
  case 44:
    m_backZ = pFiler->rdDouble();
    break;
  case 50:
    m_snapAngle = pFiler->rdAngle();
    break;
  case 51:
    m_twist = pFiler->rdAngle();
    break;
  case 71:
    setViewMode(pFiler->rdInt16());
    break;
  case 72:
    m_circleSides = static_cast<KaUInt16>(pFiler->rdInt16());
    break;
  case 73:
    m_fastZoom = flag();
    break;
  case 74:
  {
    const KaInt16 bits = pFiler->rdInt16();
    m_iconOn = (bits & 1) != 0;
    m_iconAtOrigin = (bits & 2) != 0;
    // R12 files hold just the first two bits, so the extra flag keeps its present value.
    if (!m_r12)
      m_extraIconFlag = (bits & 4) != 0;
    break;
  }
  case 75:
    m_snapOn = flag();
    break;
  case 76:
    m_gridOn = flag();
    break;
  case 77:
    m_isometricSnap = flag();
    break;
  case 78:
    m_snapPair = pFiler->rdInt16();
    break;
  default:
    // The groups below do not belong to R12. While such a file is read they go to the described
    // reader instead of changing fields of newer versions.
    if (m_r12)
      return kadbDescribedDxfReadData<KaDbViewportTableRecord>(this, pFilerData, groupCode, pData);
    switch (groupCode)
    {
    case 65:
      m_ucsSaved = flag();
      break;
    case 281:
      setRenderMode(pFiler->rdUInt8());
      break;
    case 110:
      pFiler->rdPoint3d(m_origin);
      break;
    case 111:
      pFiler->rdVector3d(m_xAxis);
      break;
    case 112:
      pFiler->rdVector3d(m_yAxis);
      break;
    case 146:
      m_elevation = pFiler->rdDouble();
      break;
    case 79:
      m_orthoView = static_cast<KaDb::OrthographicView>(pFiler->rdInt16());
      break;
    case 345:
      m_namedUcsId = pFiler->rdObjectId();
      break;
    case 346:
      m_baseUcsId = pFiler->rdObjectId();
      break;
    case 332:
      m_backgroundId = pFiler->rdObjectId();
      break;
    case 348:
      m_visualStyleId = pFiler->rdObjectId();
      break;
    case 361:
      m_sunId = pFiler->rdObjectId();
      break;
    case 292:
      m_defaultLightingOn = pFiler->rdBool();
      break;
    case 282:
      m_defaultLightingType = pFiler->rdUInt8();
      break;
    case 141:
      m_brightness = pFiler->rdDouble();
      break;
    case 142:
      m_contrast = pFiler->rdDouble();
      break;
    case 63:
      // The colour reads its own groups, starting with this one. The item is pushed back so that
      // dxfIn finds 63 still ahead of it.
      pFiler->pushBackItem();
      m_ambientColor.dxfIn(pFiler, 1);
      break;
    case 60:
      m_gridFlags = static_cast<KaUInt16>(pFiler->rdInt16());
      break;
    case 61:
      m_gridMajor = pFiler->rdInt16();
      break;
    default:
      return kadbDescribedDxfReadData<KaDbViewportTableRecord>(this, pFilerData, groupCode, pData);
    }
  }
  // Zero is the answer for a group consumed here; for the rest, the described reader's result is
  // passed on.
  return 0;
}

// The active configuration's name begins with an asterisk, which ordinary symbol names may not
// contain. It is accepted before the base check, in line with setName.
void KaDbViewportTableRecordImpl::verifyName(KaDbAuditInfo* pAudit)
{
  if (KaDbSymUtil::isViewportActiveName(m_name))
    return;
  KaDbAbstractViewTableRecordImpl::verifyName(pAudit);
}

KaDbViewportTableRecord::KaDbViewportTableRecord() : KaDbAbstractViewTableRecord(new KaDbViewportTableRecordImpl) {}

// Takes an implementation made by the caller. It has to be a KaDbViewportTableRecordImpl or
// derived from it, since getImpl casts to that type without a check.
KaDbViewportTableRecord::KaDbViewportTableRecord(KaDbAbstractViewTableRecordImpl* pImpl)
    : KaDbAbstractViewTableRecord(pImpl)
{
}

namespace
{
// The bounds themselves are allowed. The test is written as four refusals on purpose: turned into
// a negated range test, it would refuse NaN as well.
void checkCorner(const KaGePoint2d& corner)
{
  // A NaN coordinate passes: only values known to lie outside are refused.
  if (corner.x < 0.0 || corner.x > 1.0 || corner.y < 0.0 || corner.y > 1.0)
    throw KaError(eInvalidInput);
}
} // namespace

// The expression sees the implementation as p, after read access has been asserted.
#define KA_VPORT_GETTER(Type, name, expr) \
  Type KaDbViewportTableRecord::name() const \
  { \
    assertReadEnabled(); \
    const Impl* p = Impl::getImpl(this); \
    return expr; \
  }
// The statement sees p and value and runs after the write assertion. It is a single macro
// argument, so a comma outside parentheses would split it.
#define KA_VPORT_SETTER(Type, name, stmt) \
  void KaDbViewportTableRecord::name(Type value) \
  { \
    assertWriteEnabled(); \
    Impl* p = Impl::getImpl(this); \
    stmt; \
  }

// Two of the grid properties below are stored inverted: a set kGridBeyondLimits bit means not
// bound to the limits, and a set kGridSubdivideBelowSpacing bit means not restricted. Flags of 0
// therefore read as bound, restricted, not adaptive and not following. Each setter changes its own
// bit and keeps the others.
KA_VPORT_GETTER(KaGePoint2d, lowerLeftCorner, p->m_lowerLeft)
KA_VPORT_GETTER(KaGePoint2d, upperRightCorner, p->m_upperRight)
KA_VPORT_GETTER(bool, ucsFollowMode, p->isUcsFollowMode())
KA_VPORT_SETTER(bool, setUcsFollowMode, p->setUcsFollowMode(value))
KA_VPORT_GETTER(KaUInt16, circleSides, p->m_circleSides)
KA_VPORT_SETTER(KaUInt16, setCircleSides, p->m_circleSides = value)
KA_VPORT_GETTER(bool, fastZoomsEnabled, p->m_fastZoom)
KA_VPORT_SETTER(bool, setFastZoomsEnabled, p->m_fastZoom = value)
KA_VPORT_GETTER(bool, iconEnabled, p->m_iconOn)
KA_VPORT_SETTER(bool, setIconEnabled, p->m_iconOn = value)
KA_VPORT_GETTER(bool, iconAtOrigin, p->m_iconAtOrigin)
KA_VPORT_SETTER(bool, setIconAtOrigin, p->m_iconAtOrigin = value)
KA_VPORT_GETTER(bool, gridEnabled, p->m_gridOn)
KA_VPORT_SETTER(bool, setGridEnabled, p->m_gridOn = value)
KA_VPORT_GETTER(KaGePoint2d, gridIncrements, p->m_gridSpacing)
KA_VPORT_SETTER(const KaGePoint2d&, setGridIncrements, p->m_gridSpacing = value)
KA_VPORT_GETTER(bool, snapEnabled, p->m_snapOn)
KA_VPORT_SETTER(bool, setSnapEnabled, p->m_snapOn = value)
KA_VPORT_GETTER(bool, isometricSnapEnabled, p->m_isometricSnap)
KA_VPORT_SETTER(bool, setIsometricSnapEnabled, p->m_isometricSnap = value)
KA_VPORT_GETTER(KaInt16, snapPair, p->m_snapPair)
KA_VPORT_SETTER(KaInt16, setSnapPair, p->m_snapPair = value)
KA_VPORT_GETTER(double, snapAngle, p->m_snapAngle)
KA_VPORT_SETTER(double, setSnapAngle, p->m_snapAngle = value)
KA_VPORT_GETTER(KaGePoint2d, snapBase, p->m_snapBase)
KA_VPORT_SETTER(const KaGePoint2d&, setSnapBase, p->m_snapBase = value)
KA_VPORT_GETTER(KaGePoint2d, snapIncrements, p->m_snapSpacing)
KA_VPORT_SETTER(const KaGePoint2d&, setSnapIncrements, p->m_snapSpacing = value)
KA_VPORT_GETTER(bool, isUcsSavedWithViewport, p->m_ucsSaved)
KA_VPORT_SETTER(bool, setUcsPerViewport, p->m_ucsSaved = value)
KA_VPORT_GETTER(bool, isGridBoundToLimits, (p->m_gridFlags & Impl::kGridBeyondLimits) == 0)
KA_VPORT_SETTER(bool, setGridBoundToLimits,
                p->m_gridFlags = value ? (p->m_gridFlags & ~Impl::kGridBeyondLimits)
                                       : (p->m_gridFlags | Impl::kGridBeyondLimits))
KA_VPORT_GETTER(bool, isGridAdaptive, (p->m_gridFlags & Impl::kGridAdaptive) != 0)
KA_VPORT_SETTER(bool, setGridAdaptive,
                p->m_gridFlags = value ? (p->m_gridFlags | Impl::kGridAdaptive)
                                       : (p->m_gridFlags & ~Impl::kGridAdaptive))
KA_VPORT_GETTER(bool, isGridSubdivisionRestricted, (p->m_gridFlags & Impl::kGridSubdivideBelowSpacing) == 0)
KA_VPORT_SETTER(bool, setGridSubdivisionRestricted,
                p->m_gridFlags = value ? (p->m_gridFlags & ~Impl::kGridSubdivideBelowSpacing)
                                       : (p->m_gridFlags | Impl::kGridSubdivideBelowSpacing))
KA_VPORT_GETTER(bool, isGridFollow, (p->m_gridFlags & Impl::kGridFollowsDynamicUcs) != 0)
KA_VPORT_SETTER(bool, setGridFollow,
                p->m_gridFlags = value ? (p->m_gridFlags | Impl::kGridFollowsDynamicUcs)
                                       : (p->m_gridFlags & ~Impl::kGridFollowsDynamicUcs))
KA_VPORT_GETTER(KaInt16, gridMajor, p->m_gridMajor)
KA_VPORT_SETTER(KaInt16, setGridMajor, p->m_gridMajor = value)

#undef KA_VPORT_GETTER
#undef KA_VPORT_SETTER

void KaDbViewportTableRecord::setLowerLeftCorner(const KaGePoint2d& corner)
{
  // The corner is tested before write access is asserted, so a refused value throws with the
  // record untouched. The upper right corner is handled in the same order.
  checkCorner(corner);
  assertWriteEnabled();
  Impl::getImpl(this)->m_lowerLeft = corner;
}

void KaDbViewportTableRecord::setUpperRightCorner(const KaGePoint2d& corner)
{
  checkCorner(corner);
  assertWriteEnabled();
  Impl::getImpl(this)->m_upperRight = corner;
}

KaGsView* KaDbViewportTableRecord::gsView() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_pGsView;
}

void KaDbViewportTableRecord::setGsView(KaGsView* pView)
{
  // A transient link: no undo, no modification.
  assertReadEnabled();
  Impl::getImpl(this)->m_pGsView = pView;
}

void KaDbViewportTableRecord::setName(const KaString& name)
{
  assertWriteEnabled();
  if (!KaDbSymUtil::isViewportActiveName(name))
  {
    // The result is the position of the first character refused, or a negative number for a good
    // name. The active name skips this test.
    const int bad = Impl::verifyName(name, false);
    if (bad >= 0)
      throw KaError(eInvalidSymbolTableName, KaString().format(L"character %d of the name", bad));
  }
  // Configurations share names: no uniqueness, the index re-sorted lazily.
  Impl* p = Impl::getImpl(this);
  p->setKeyName(name);
  // A record that is not in a table yet has no owner to notify. Otherwise the table's order by
  // name may be out of date after the change, so it is marked for sorting.
  if (KaSmartPtr<KaDbSymbolTable> pTable = p->ownerTable(KaDb::kForWrite); !pTable.isNull())
    KaDbSymbolTableImpl::getImpl(pTable.get())->needSorting();
}

void KaDbViewportTableRecord::copyFrom(const KaRxObject* pSource)
{
  KaDbAbstractViewTableRecord::copyFrom(pSource);
  const KaDbViewportTableRecord* pOther = KaDbViewportTableRecord::cast(pSource).get();
  // A source of another class has given what the base class could copy, and the viewport's own
  // fields stay as they are.
  if (!pOther)
    return;
  const Impl* from = Impl::getImpl(pOther);
  Impl* to = Impl::getImpl(this);
  // The graphics view belongs to this record's own display, so it is kept and the source's link is
  // not taken over.
  KaGsView* pView = to->m_pGsView;
  to->m_fastZoom = from->m_fastZoom;
  to->m_iconOn = from->m_iconOn;
  to->m_iconAtOrigin = from->m_iconAtOrigin;
  to->m_gridOn = from->m_gridOn;
  to->m_snapOn = from->m_snapOn;
  to->m_isometricSnap = from->m_isometricSnap;
  to->m_extraIconFlag = from->m_extraIconFlag;
  to->m_lowerLeft = from->m_lowerLeft;
  to->m_upperRight = from->m_upperRight;
  to->m_snapBase = from->m_snapBase;
  to->m_snapSpacing = from->m_snapSpacing;
  to->m_gridSpacing = from->m_gridSpacing;
  to->m_snapAngle = from->m_snapAngle;
  to->m_circleSides = from->m_circleSides;
  to->m_snapPair = from->m_snapPair;
  to->m_gridFlags = from->m_gridFlags;
  to->m_pGsView = pView;
}

KaResult KaDbViewportTableRecord::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbViewportTableRecord::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbViewportTableRecord::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  const KaResult res = kadbDescribedDxfIn(this, pFiler);
  // DXF groups are assigned one by one as they arrive, so the corners can be judged only after the
  // whole record has been read. For DWG the check is made inside dwgInOwn.
  if (res == eOk)
    Impl::checkTileModeCorners(this, pFiler);
  return res;
}

void KaDbViewportTableRecord::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}

KaResult KaDbViewportTableRecord::dxfInFields_R12(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  Impl* p = Impl::getImpl(this);
  // R12 has no saved UCS.
  p->m_ucsSaved = false;
  // Tells dxfReadData to read by R12 rules. The flag must be cleared on every way out, including
  // an exception, or a later read of this record in a newer format would lose its newer groups;
  // that is why the catch block resets it and throws again.
  p->m_r12 = true;
  KaResult res = eOk;
  try
  {
    res = KaDbSymbolTableRecord::dxfInFields_R12(pFiler);
  }
  catch (...)
  {
    p->m_r12 = false;
    throw;
  }
  p->m_r12 = false;
  // Runs whatever the result was, so the corners are usable after a failed read too, unless an
  // exception left the function.
  Impl::checkTileModeCorners(this, pFiler);
  return res;
}

void KaDbViewportTableRecord::dxfOutFields_R12(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  KaDbSymbolTableRecord::dxfOutFields_R12(pFiler);
  dxfOutView(this, pFiler, true);
}

void KaDbViewportTableRecord::zoomExtents()
{
  assertWriteEnabled();
  // The view operations come from an extension object found through queryX. Attaching makes the
  // smart pointer take over the returned reference without adding another.
  KaRxObjectPtr pX(queryX(KaAbstractViewPE::desc()), kKaRxObjAttach);
  auto* pView = dynamic_cast<KaAbstractViewPE*>(pX.get());
  if (!pView)
    throw KaError(eNotThatKindOfClass, KaString(L"the viewport record has no view data"));
  pView->zoomExtents(this, nullptr, 1.02);
}

KaResult KaDbViewportTableRecord::subClose()
{
  const KaResult res = KaDbAbstractViewTableRecord::subClose();
  KaDbDatabase* pDb = database();
  // While a database is loading, closing a record must not alter the drawing's UCS, and a record
  // without a database has nothing to update.
  if (!pDb || pDb->isDatabaseLoading())
    return res;
  // Only a record that was changed, outside undo and with TILEMODE on, can affect the current UCS.
  // The table is searched after these cheaper tests, and viewports other than the active one close
  // without further effect.
  if (isModified() && !isUndoing() && pDb->getTILEMODE())
  {
    KaSmartPtr<KaDbViewportTable> pTable = KaDbViewportTable::cast(ownerId().openObject(KaDb::kForRead).get());
    if (!pTable.isNull() && pTable->getActiveViewportId() == objectId())
      KaDbViewportTableRecordImpl::sync(this, false);
  }
  return res;
}

namespace
{
// One hook serves the whole process and is null until set. Setting another replaces it, and
// setting null turns the call in sync off.
KaDbViewportTableRecordImpl::SceneObjectsHook g_sceneObjects = nullptr;

void syncUcs(KaDbViewportTableRecord* pRecord, bool keepFollowers);
} // namespace

void KaDbViewportTableRecordImpl::setSceneObjectsHook(SceneObjectsHook hook)
{
  g_sceneObjects = hook;
}

void KaDbViewportTableRecordImpl::sync(KaDbViewportTableRecord* pRecord, bool keepFollowers)
{
  if (!pRecord || !pRecord->database())
    return;
  // The UCS is set first, so the hook runs with the drawing's UCS variables already up to date.
  syncUcs(pRecord, keepFollowers);
  if (g_sceneObjects)
    g_sceneObjects(pRecord);
}

namespace
{
void syncUcs(KaDbViewportTableRecord* pRecord, bool keepFollowers)
{
  KaDbDatabase* pDb = pRecord->database();
  const KaDbAbstractViewTableRecordImpl* p = KaDbAbstractViewTableRecordImpl::getImpl(pRecord);
  pDb->setELEVATION(p->m_elevation);
  // An orthographic view is meant relative to a base UCS. It is passed on only when the record's
  // base is the drawing's current one; otherwise the UCS is set as not orthographic.
  const KaDb::OrthographicView view = p->m_baseUcsId == pDb->getUCSBASE() ? p->m_orthoView : KaDb::kNonOrthoView;
  const KaGeVector3d xAxis = p->m_xAxis;
  const KaGeVector3d yAxis = p->m_yAxis;
  // A false result from kadbSetUCS ends the work, and so does a caller who wants the other
  // viewports left as they are.
  if (!kadbSetUCS(pDb, p->m_origin, xAxis, yAxis, p->m_namedUcsId, view) || keepFollowers)
    return;
  // The normal of the new UCS becomes the viewing direction: axes (1, 0, 0) and (0, 1, 0) give (0,
  // 0, 1). Parallel or zero axes have no normal, so no viewport is turned.
  const KaGeVector3d z = xAxis.crossProduct(yAxis);
  if (z.isZeroLength())
    return;
  KaSmartPtr<KaDbViewportTable> pTable = KaDbViewportTable::cast(pRecord->ownerId().openObject(KaDb::kForRead).get());
  if (pTable.isNull())
    return;
  for (KaDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
  {
    const KaDbObjectId id = it->getRecordId();
    // The record being closed is open for write already.
    KaDbViewportTableRecordPtr pOther;
    if (id == pRecord->objectId())
      pOther = pRecord;
    else
      pOther = KaDbViewportTableRecord::cast(id.safeOpenObject(KaDb::kForWrite).get());
    if (pOther.isNull() || !pOther->ucsFollowMode())
      continue;
    // A record found without write access is upgraded for the changes and downgraded afterwards,
    // which leaves it in the mode it was found in.
    const bool upgraded = !pOther->isWriteEnabled();
    if (upgraded)
      pOther->upgradeOpen();
    // Target, centre, direction and twist are set before the zoom, so that the extents are fitted
    // to the new plan view and not to the old one.
    pOther->setTarget(KaGePoint3d::kOrigin);
    pOther->setCenterPoint(KaGePoint2d(0.0, 0.0));
    pOther->setViewDirection(z);
    // The twist is the angle about z from the UCS x axis to the perpendicular vector of z, which
    // brings the x axis level on screen. It is 0 when the two already coincide.
    pOther->setViewTwist(xAxis.angleTo(z.perpVector(), z));
    pOther->zoomExtents();
    if (upgraded)
      pOther->downgradeOpen();
  }
}
} // namespace
