/*
 * Moves a viewport's data between its members and DWG, DXF and the "ACAD" extended data of older
 * versions. The DWG pair handles untagged values in a fixed order that depends on the version,
 * while the DXF pair goes by group codes and has separate methods for R12. Up to R14 the fields
 * hold little more than centre and size, so saving adds the view as an MVIEW block, and loading
 * applies that block and removes it. The save and load hooks at the end set the order of these
 * steps with the frozen layers, the round-trip data and the sun.
 */
#include "KaDbViewport.h"
#include "KaDbViewportImpl.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaDbHostAppServices.h"
#include "KaDbLayerTable.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbObjectConversion.h"
#include "KaDbAnnotationScale.h"
#include "KaDbAnnoScaleXrecord.h"
#include "KaDbViewAnnotationScale.h"
#include "KaDbBlockReference.h"
#include "KaDbDictionary.h"
#include "KaDbSymbolTableIterator.h"
#include "KaError.h"
#include "KaResBuf.h"

#include <cmath>
#include <vector>

namespace
{
using Impl = KaDbViewportImpl;
constexpr double kPi = 3.14159265358979323846;
// DXF angles are in degrees, the members in radians: a twist of pi/2 is written as 90, and reading
// divides by the same factor.
constexpr double kToDegrees = 180.0 / kPi;

Impl* impl(const KaDbViewport* p)
{
  return Impl::getImpl(p);
}

// The VX record is filed only for a viewport of the paper-space block.
KaDbObjectId filedVxId(const KaDbViewport* pViewport)
{
  // Any other viewport, or one outside a database, gives a null id. The callers still write it, so
  // the stream keeps its layout.
  KaDbDatabase* pDb = pViewport->database();
  if (!pDb || pViewport->ownerId() != pDb->getPaperSpaceId())
    return KaDbObjectId();
  return impl(pViewport)->m_vxId;
}

void warn(const KaDbViewport* pViewport, const KaString& what)
{
  KaDbDatabase* pDb = pViewport->database();
  if (pDb && pDb->appServices())
    pDb->appServices()->warning(pViewport->warningName() + L": " + what);
}
} // namespace

// ---- DWG ----

KaResult KaDbViewport::dwgInFields(KaDbDwgFiler* pFiler)
{
  // The stream has no tags, so each read here must match a write in dwgOutFields in type, order
  // and version test. One value too many or too few shifts everything after it.
  KaDbEntity::dwgInFields(pFiler);
  Impl* p = impl(this);
  const int ver = pFiler->dwgVersion();
  p->m_centerPoint = pFiler->rdPoint3d();
  p->m_paperWidth = pFiler->rdDouble();
  p->m_paperHeight = pFiler->rdDouble();
  // Up to R14 the stream ends with this id. The view itself comes from the extended data, through
  // applyMviewXdata.
  if (ver <= KaDb::kDHL_R14)
  {
    p->m_vxId = pFiler->rdHardPointerId();
    return eOk;
  }
  p->m_target = pFiler->rdPoint3d();
  p->m_direction = pFiler->rdVector3d();
  p->m_twist = pFiler->rdDouble();
  p->m_height = pFiler->rdDouble();
  p->m_lensLength = pFiler->rdDouble();
  p->m_frontZ = pFiler->rdDouble();
  p->m_backZ = pFiler->rdDouble();
  // Version 26 streams carry neither the snap angle nor, below, the snap base; both members keep
  // the values they had.
  if (ver != 26)
    p->m_snapAngle = pFiler->rdDouble();
  p->m_center = pFiler->rdPoint2d();
  if (ver != 26)
    p->m_snapBase = pFiler->rdPoint2d();
  p->m_snapIncrement = pFiler->rdVector2d();
  p->m_gridIncrement = pFiler->rdVector2d();
  p->m_circleSides = static_cast<KaUInt16>(pFiler->rdInt16());
  if (ver > KaDb::kDHL_2004)
    p->m_gridMajor = pFiler->rdInt16();
  const KaInt32 count = pFiler->rdInt32();
  // A negative count stops the read with an error, and the fields read up to here stay set.
  if (count < 0)
    return eInvalidInput;
  const bool fromFile = pFiler->filerType() == KaDb::kFileFiler;
  p->m_frozenLayers.clear();
  // A damaged count ends with the stream: reading past its end throws.
  for (KaInt32 i = 0; i < count; ++i)
  {
    // The kind of reference changes after 2000, as on writing. Null ids are dropped only when they
    // come from a file; the other filers give back the list entry for entry. The id is read in
    // both cases, so the stream position stays right.
    const KaDbObjectId id = ver <= KaDb::kDHL_2000 ? pFiler->rdHardPointerId() : pFiler->rdSoftPointerId();
    if (!fromFile || !id.isNull())
      p->m_frozenLayers.append(id);
  }
  p->m_clipEntityId = pFiler->rdHardPointerId();
  if (ver <= KaDb::kDHL_2000)
    p->m_vxId = pFiler->rdHardPointerId();
  p->m_namedUcsId = pFiler->rdHardPointerId();
  p->m_baseUcsId = pFiler->rdHardPointerId();
  p->m_status = static_cast<KaUInt32>(pFiler->rdInt32());
  p->m_plotStyleSheet = pFiler->rdString();
  p->KaViInfo::setRenderMode(pFiler->rdUInt8());
  p->m_ucsIconAtOriginFiled = pFiler->rdBool();
  p->m_ucsPerViewport = pFiler->rdBool();
  p->m_origin = pFiler->rdPoint3d();
  p->m_xAxis = pFiler->rdVector3d();
  p->m_yAxis = pFiler->rdVector3d();
  p->m_elevation = pFiler->rdDouble();
  p->m_orthoView = static_cast<KaDb::OrthographicView>(pFiler->rdInt16());
  if (ver > KaDb::kDHL_2000)
    p->m_shadePlotMode = pFiler->rdInt16();
  if (ver > KaDb::kDHL_2004)
  {
    p->m_backgroundId = pFiler->rdSoftPointerId();
    p->m_visualStyleId = pFiler->rdHardPointerId();
    p->m_shadePlotId = pFiler->rdSoftPointerId();
    p->m_defaultLightingOn = pFiler->rdBool();
    p->m_defaultLightingType = pFiler->rdUInt8();
    p->m_brightness = pFiler->rdDouble();
    p->m_contrast = pFiler->rdDouble();
    p->m_ambientColor.dwgIn(pFiler);
    p->m_sunId = pFiler->rdHardOwnershipId();
  }
  // A raw address means something only inside the running process, so it goes through the page
  // filer alone and stays out of files.
  if (pFiler->filerType() == KaDb::kPageFiler)
    p->m_pGsView = static_cast<KaGsView*>(pFiler->rdAddress());
  return eOk;
}

void KaDbViewport::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  KaDbEntity::dwgOutFields(pFiler);
  const Impl* p = impl(this);
  const int ver = pFiler->dwgVersion();
  pFiler->wrPoint3d(p->m_centerPoint);
  pFiler->wrDouble(p->m_paperWidth);
  pFiler->wrDouble(p->m_paperHeight);
  if (ver <= KaDb::kDHL_R14)
  {
    pFiler->wrHardPointerId(filedVxId(this));
    return;
  }
  pFiler->wrPoint3d(p->m_target);
  pFiler->wrVector3d(p->m_direction);
  pFiler->wrDouble(p->m_twist);
  pFiler->wrDouble(p->m_height);
  pFiler->wrDouble(p->m_lensLength);
  pFiler->wrDouble(p->m_frontZ);
  pFiler->wrDouble(p->m_backZ);
  if (ver != 26)
    pFiler->wrDouble(p->m_snapAngle);
  pFiler->wrPoint2d(p->m_center);
  if (ver != 26)
    pFiler->wrPoint2d(p->m_snapBase);
  pFiler->wrVector2d(p->m_snapIncrement);
  pFiler->wrVector2d(p->m_gridIncrement);
  pFiler->wrInt16(static_cast<KaInt16>(p->m_circleSides));
  if (ver > KaDb::kDHL_2004)
    pFiler->wrInt16(p->m_gridMajor);
  // Files keep the layers that still exist; the other filers keep the list as it is.
  const bool toFile = pFiler->filerType() == KaDb::kFileFiler;
  // The count is written ahead of the ids, so the list is filtered first: three layers with one
  // erased give a 2 and then two ids.
  KaDbObjectIdArray frozen;
  for (KaUInt32 i = 0; i < p->m_frozenLayers.length(); ++i)
    if (!toFile || !p->m_frozenLayers[i].isErased())
      frozen.append(p->m_frozenLayers[i]);
  pFiler->wrInt32(static_cast<KaInt32>(frozen.length()));
  for (KaUInt32 i = 0; i < frozen.length(); ++i)
    if (ver <= KaDb::kDHL_2000)
      pFiler->wrHardPointerId(frozen[i]);
    else
      pFiler->wrSoftPointerId(frozen[i]);
  pFiler->wrHardPointerId(p->m_clipEntityId);
  if (ver <= KaDb::kDHL_2000)
    pFiler->wrHardPointerId(filedVxId(this));
  pFiler->wrHardPointerId(p->m_namedUcsId);
  pFiler->wrHardPointerId(p->m_baseUcsId);
  pFiler->wrInt32(static_cast<KaInt32>(p->m_status));
  pFiler->wrString(p->m_plotStyleSheet);
  pFiler->wrUInt8(p->m_renderMode);
  pFiler->wrBool(p->m_ucsIconAtOriginFiled);
  pFiler->wrBool(p->m_ucsPerViewport);
  pFiler->wrPoint3d(p->m_origin);
  pFiler->wrVector3d(p->m_xAxis);
  pFiler->wrVector3d(p->m_yAxis);
  pFiler->wrDouble(p->m_elevation);
  pFiler->wrInt16(static_cast<KaInt16>(p->m_orthoView));
  if (ver > KaDb::kDHL_2000)
    pFiler->wrInt16(p->m_shadePlotMode);
  // Older streams have no place for these fields. For versions from 17 up to 2004 a sun is only
  // named to the filer as a hard-owned reference and is not written among the values.
  if (ver > KaDb::kDHL_2004)
  {
    pFiler->wrSoftPointerId(p->m_backgroundId);
    pFiler->wrHardPointerId(p->m_visualStyleId);
    pFiler->wrSoftPointerId(p->m_shadePlotId);
    pFiler->wrBool(p->m_defaultLightingOn);
    pFiler->wrUInt8(p->m_defaultLightingType);
    pFiler->wrDouble(p->m_brightness);
    pFiler->wrDouble(p->m_contrast);
    p->m_ambientColor.dwgOut(pFiler);
    pFiler->wrHardOwnershipId(p->m_sunId);
  }
  else if (ver >= 17 && !p->m_sunId.isNull())
    pFiler->addReference(p->m_sunId, KaDb::kHardOwnershipRef);
  if (pFiler->filerType() == KaDb::kPageFiler)
    pFiler->wrAddress(p->m_pGsView);
}

// ---- DXF ----

bool KaDbViewportImpl::readGroup(KaDbDxfFiler* pFiler, int code)
{
  // Returns true when the code belongs to the viewport and its value has been read. False means
  // the value is still unread, so the caller can pass the group on to the entity level. Groups may
  // come in any order, since each sets its own member.
  switch (code)
  {
  case 1:
    pFiler->rdString(m_plotStyleSheet);
    return true;
  case 10:
    pFiler->rdPoint3d(m_centerPoint);
    return true;
  case 12:
    pFiler->rdPoint2d(m_center);
    return true;
  case 13:
    pFiler->rdPoint2d(m_snapBase);
    return true;
  case 14:
    pFiler->rdVector2d(m_snapIncrement);
    return true;
  case 15:
    pFiler->rdVector2d(m_gridIncrement);
    return true;
  case 16:
    pFiler->rdVector3d(m_direction);
    return true;
  case 17:
    pFiler->rdPoint3d(m_target);
    return true;
  case 40:
    m_paperWidth = pFiler->rdDouble();
    return true;
  case 41:
    m_paperHeight = pFiler->rdDouble();
    return true;
  case 42:
    m_lensLength = pFiler->rdDouble();
    return true;
  case 43:
    m_frontZ = pFiler->rdDouble();
    return true;
  case 44:
    m_backZ = pFiler->rdDouble();
    return true;
  case 45:
    m_height = pFiler->rdDouble();
    return true;
  case 50:
    m_snapAngle = pFiler->rdAngle() / (180.0 / kPi);
    return true;
  case 51:
    m_twist = pFiler->rdAngle() / (180.0 / kPi);
    return true;
  case 61:
    m_gridMajor = pFiler->rdInt16();
    return true;
  case 68:
    // Kept aside, not applied at once: the off rule needs the owner and the database as well, and
    // runs when all groups are read. A -1 means that the file gave no status.
    m_statusAsRead = pFiler->rdInt16();
    return true;
  case 69:
    m_numberAsRead = pFiler->rdInt16();
    return true;
  case 71:
    m_ucsPerViewport = pFiler->rdInt16() != 0;
    return true;
  case 72:
    m_circleSides = static_cast<KaUInt16>(pFiler->rdInt16());
    return true;
  case 74:
    m_ucsIconAtOriginFiled = pFiler->rdInt16() != 0;
    return true;
  case 79:
    m_orthoView = static_cast<KaDb::OrthographicView>(pFiler->rdInt16());
    return true;
  case 90:
    m_status = static_cast<KaUInt32>(pFiler->rdInt32());
    return true;
  case 110:
    pFiler->rdPoint3d(m_origin);
    return true;
  case 111:
    pFiler->rdVector3d(m_xAxis);
    return true;
  case 112:
    pFiler->rdVector3d(m_yAxis);
    return true;
  case 141:
    m_brightness = pFiler->rdDouble();
    return true;
  case 142:
    m_contrast = pFiler->rdDouble();
    return true;
  case 146:
    m_elevation = pFiler->rdDouble();
    return true;
  case 170:
    m_shadePlotMode = pFiler->rdInt16();
    return true;
  case 281:
    setRenderMode(pFiler->rdUInt8());
    return true;
  case 282:
    m_defaultLightingType = pFiler->rdUInt8();
    return true;
  case 292:
    m_defaultLightingOn = pFiler->rdBool();
    return true;
  // Frozen layers are written as 341 up to 2000 and as 331 after it; both are taken whatever the
  // version. Each group adds one layer, so the list must be empty before reading starts.
  case 331:
  case 341:
  {
    const KaDbObjectId id = pFiler->rdObjectId();
    if (!id.isNull())
      m_frozenLayers.append(id);
    return true;
  }
  case 332:
    m_backgroundId = pFiler->rdObjectId();
    return true;
  case 333:
    m_shadePlotId = pFiler->rdObjectId();
    return true;
  case 340:
    m_clipEntityId = pFiler->rdObjectId();
    return true;
  case 345:
    m_namedUcsId = pFiler->rdObjectId();
    return true;
  case 346:
    m_baseUcsId = pFiler->rdObjectId();
    return true;
  case 348:
    m_visualStyleId = pFiler->rdObjectId();
    return true;
  case 361:
    m_sunId = pFiler->rdObjectId();
    return true;
  // The colour reads its groups itself, so the item just taken is put back; otherwise it would
  // start one group too late.
  case 63:
    pFiler->pushBackItem();
    m_ambientColor.dxfIn(pFiler, 1);
    return true;
  default:
    return false;
  }
}

int KaDbViewportImpl::dxfReadData(void* pFilerData, int groupCode, void* pData)
{
  auto* pFiler = static_cast<KaDbDxfFiler*>(pFilerData);
  // Codes are claimed for the viewport only after its marker. Before it, a group 40 goes to the
  // entity level; after it, the same code sets the paper width. Codes that readGroup does not know
  // go down to the entity level in either case.
  if (groupCode == 100)
  {
    KaString read;
    const KaString* pMarker = &pFiler->rdMarker(pData, read);
    if (*pMarker == L"AcDbViewport")
    {
      m_inOwnData = true;
      return 0;
    }
    // The entity's marker starts the common groups (layer, colour, linetype) the entity level reads.
    return KaDbEntityImpl::dxfReadData(pFilerData, groupCode, const_cast<KaString*>(pMarker));
  }
  if (m_inOwnData && readGroup(pFiler, groupCode))
    return 0;
  return KaDbEntityImpl::dxfReadData(pFilerData, groupCode, pData);
}

namespace
{
// A viewport of the current paper space that a file lists with status 0 is off.
void applyOffRule(KaDbViewport* pViewport, KaDbDxfFiler* pFiler)
{
  Impl* p = impl(pViewport);
  KaDbDatabase* pDb = pViewport->database();
  if (!pDb)
    pDb = pFiler->database();
  // Only a status of 0 that the file really gave counts; a missing one is still -1 here. The rule
  // can switch a viewport off but never on. The filer's database stands in when the viewport has
  // none of its own.
  if (pFiler->filerType() == KaDb::kFileFiler && p->m_statusAsRead == 0 && pDb &&
      !pViewport->ownerId().isNull() && pViewport->ownerId() == pDb->getPaperSpaceId())
    p->setStatusBit(KaDbViewport::kOff, true);
}
} // namespace

KaResult KaDbViewport::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  Impl* p = impl(this);
  p->m_inOwnData = false;
  p->m_statusAsRead = -1;
  p->m_numberAsRead = -1;
  // Reading appends layers one by one, so the list is emptied first, or a second read would add to
  // the old one. The copy goes back when the data held no viewport section.
  KaDbObjectIdArray before = p->m_frozenLayers;
  p->m_frozenLayers.clear();
  const KaResult res = KaDbEntity::dxfInFields(pFiler);
  const bool own = p->m_inOwnData;
  p->m_inOwnData = false;
  if (!own)
    p->m_frozenLayers = before;
  if (res != eOk || !own)
    return res;
  // This must come before a missing status is turned into 0. The other way round, a viewport of
  // the current paper space whose file leaves out group 68 would be switched off.
  applyOffRule(this, pFiler);
  // Files from 2000 on leave out a status of 0 (the off rule wants it given).
  if (p->m_statusAsRead == -1 && pFiler->dwgVersion() > KaDb::kDHL_R14)
    p->m_statusAsRead = 0;
  return eOk;
}

void KaDbViewport::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  const int ver = pFiler->dwgVersion();
  if (ver < 14)
    return;
  KaDbEntity::dxfOutFields(pFiler);
  const Impl* p = impl(this);
  // Null references are left out unless the filer asks for defaults; a reader that meets no such
  // group leaves its member alone.
  const bool defaults = pFiler->includesDefaultValues();
  const KaInt16 status = Impl::statusField(this);
  pFiler->wrSubclassMarker(L"AcDbViewport");
  if (ver <= KaDb::kDHL_R13)
    pFiler->wrInt16(68, status);
  pFiler->wrPoint3d(10, p->m_centerPoint);
  pFiler->wrDouble(40, p->m_paperWidth);
  pFiler->wrDouble(41, p->m_paperHeight);
  if (ver >= 17)
    pFiler->wrInt16(68, status);
  pFiler->wrInt16(69, Impl::number(this, false));
  // Up to R14 nothing more is written as groups; decomposeObject has put the view into the MVIEW
  // extended data.
  if (ver <= KaDb::kDHL_R14)
    return;
  pFiler->wrPoint2d(12, p->m_center);
  pFiler->wrPoint2d(13, p->m_snapBase);
  pFiler->wrVector2d(14, p->m_snapIncrement);
  pFiler->wrVector2d(15, p->m_gridIncrement);
  pFiler->wrVector3d(16, p->m_direction);
  pFiler->wrPoint3d(17, p->m_target);
  pFiler->wrDouble(42, p->m_lensLength);
  pFiler->wrDouble(43, p->m_frontZ);
  pFiler->wrDouble(44, p->m_backZ);
  pFiler->wrDouble(45, p->m_height);
  pFiler->wrAngle(50, p->m_snapAngle * kToDegrees);
  pFiler->wrAngle(51, p->m_twist * kToDegrees);
  pFiler->wrInt16(72, static_cast<KaInt16>(p->m_circleSides));
  const int frozenCode = ver <= KaDb::kDHL_2000 ? 341 : 331;
  // No count goes ahead of the groups, so erased layers can be skipped on the way, without the
  // filtered copy that DWG needs.
  for (KaUInt32 i = 0; i < p->m_frozenLayers.length(); ++i)
    if (!p->m_frozenLayers[i].isErased())
      pFiler->wrObjectId(frozenCode, p->m_frozenLayers[i]);
  pFiler->wrInt32(90, static_cast<KaInt32>(p->m_status));
  if (!p->m_clipEntityId.isNull() || defaults)
    pFiler->wrObjectId(340, p->m_clipEntityId);
  pFiler->wrString(1, p->m_plotStyleSheet);
  pFiler->wrUInt8(281, p->m_renderMode);
  pFiler->wrInt16(71, p->m_ucsPerViewport ? 1 : 0);
  pFiler->wrInt16(74, p->m_ucsIconAtOriginFiled ? 1 : 0);
  pFiler->wrPoint3d(110, p->m_origin, 16);
  pFiler->wrVector3d(111, p->m_xAxis, 16);
  pFiler->wrVector3d(112, p->m_yAxis, 16);
  if (!p->m_namedUcsId.isNull() || defaults)
    pFiler->wrObjectId(345, p->m_namedUcsId);
  if (!p->m_baseUcsId.isNull() || defaults)
    pFiler->wrObjectId(346, p->m_baseUcsId);
  pFiler->wrInt16(79, static_cast<KaInt16>(p->m_orthoView));
  pFiler->wrDouble(146, p->m_elevation, 16);
  if (ver > KaDb::kDHL_2000)
    pFiler->wrInt16(170, p->m_shadePlotMode);
  if (ver <= KaDb::kDHL_2004)
    return;
  pFiler->wrInt16(61, p->m_gridMajor);
  if (!p->m_backgroundId.isNull() || defaults)
    pFiler->wrObjectId(332, p->m_backgroundId);
  if (!p->m_shadePlotId.isNull() || defaults)
    pFiler->wrObjectId(333, p->m_shadePlotId);
  if (!p->m_visualStyleId.isNull() || defaults)
    pFiler->wrObjectId(348, p->m_visualStyleId);
  pFiler->wrBool(292, p->m_defaultLightingOn);
  pFiler->wrUInt8(282, p->m_defaultLightingType);
  pFiler->wrDouble(141, p->m_brightness);
  pFiler->wrDouble(142, p->m_contrast);
  p->m_ambientColor.dxfOut(pFiler, 1);
  if (!p->m_sunId.isNull() || defaults)
    pFiler->wrObjectId(361, p->m_sunId);
}

KaResult KaDbViewport::dxfInFields_R12(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  Impl* p = impl(this);
  // None of the groups read here sets this flag, so a file read clears it and no earlier value
  // survives.
  if (pFiler->filerType() == KaDb::kFileFiler)
    p->m_ucsPerViewport = false;
  p->m_statusAsRead = -1;
  p->m_numberAsRead = -1;
  // The loop must leave extended data untouched. A 1001 that is met as an ordinary item is put
  // back, so that whoever reads the extended data next finds its start.
  while (!pFiler->atEOF() && !pFiler->atEndOfObject() && !pFiler->atExtendedData())
  {
    const int code = pFiler->nextItem();
    if (code == 1001)
    {
      pFiler->pushBackItem();
      break;
    }
    switch (code)
    {
    case 10:
      pFiler->rdPoint3d(p->m_centerPoint);
      break;
    case 20:
      p->m_centerPoint.y = pFiler->rdDouble();
      break;
    case 30:
      p->m_centerPoint.z = pFiler->rdDouble();
      break;
    case 40:
      p->m_paperWidth = pFiler->rdDouble();
      break;
    case 41:
      p->m_paperHeight = pFiler->rdDouble();
      break;
    case 68:
      p->m_statusAsRead = pFiler->rdInt16();
      break;
    case 69:
      p->m_numberAsRead = pFiler->rdInt16();
      break;
    default:
      p->dxfReadCommon(pFiler, code, nullptr);
    }
  }
  applyOffRule(this, pFiler);
  return eOk;
}

void KaDbViewport::dxfOutFields_R12(KaDbDxfFiler* pFiler) const
{
  KaDbEntity::dxfOutFields_R12(pFiler);
  const Impl* p = impl(this);
  const int ver = pFiler->dwgVersion();
  if (ver <= 11)
    pFiler->wrPoint2d(10, KaGePoint2d(p->m_centerPoint.x, p->m_centerPoint.y));
  else
    pFiler->wrPoint3d(10, p->m_centerPoint);
  pFiler->wrDouble(40, p->m_paperWidth);
  pFiler->wrDouble(41, p->m_paperHeight);
  if (ver > 13)
    pFiler->wrInt16(68, Impl::statusField(this));
  pFiler->wrInt16(69, Impl::number(this, false));
}

// ---- Older versions: the MVIEW block of "ACAD" extended data ----

namespace
{
// The tail moves on with each call, so a caller has to keep the head in a pointer of its own.
void append(KaResBufPtr& pTail, KaResBufPtr pNew)
{
  pTail->setNext(pNew.get());
  pTail = pNew;
}

// Packs status bits into one item: with perspective (1) and back clipping (4) on and the other
// bits off, the first flag item is 5.
KaInt16 bitsOf(const Impl* p, std::initializer_list<std::pair<KaUInt32, KaInt16>> bits)
{
  KaInt16 value = 0;
  for (const auto& [status, flag] : bits)
    if (p->statusBit(status))
      value = static_cast<KaInt16>(value | flag);
  return value;
}

// The item with 1000 "MVIEW" and the one before it (null when first).
bool findMview(const KaResBufPtr& pChain, KaResBufPtr& pBefore, KaResBufPtr& pStart)
{
  KaResBufPtr pPrev;
  for (KaResBufPtr p = pChain; !p.isNull(); pPrev = p, p = p->next())
    if (p->restype() == 1000 && p->getString() == L"MVIEW")
    {
      pBefore = pPrev;
      pStart = p;
      return true;
    }
  return false;
}

// Thrown only while applyMviewXdata walks the block, and caught there, so a damaged block never
// stops a load. It carries no detail because the handler treats every break alike.
struct BadBlock
{
};

// Steps to the following item and insists on its group code. The end of the chain counts as damage
// too, so callers can use the result without a null check.
KaResBufPtr expect(const KaResBufPtr& p, int code)
{
  KaResBufPtr next = p.isNull() ? KaResBufPtr() : p->next();
  if (next.isNull() || next->restype() != code)
    throw BadBlock();
  return next;
}
} // namespace

// Builds a whole chain, from the 1001 name to the closing brace. applyMviewXdata takes the items
// by position and code, so an item added, moved or retyped here must change there too. With
// layerHandles the layers are given by handle, which that reader, looking up names, does not
// resolve.
KaSmartPtr<KaResBuf> KaDbViewportImpl::getAcadMviewXdata(bool layerHandles) const
{
  KaResBufPtr pHead = KaResBuf::newRb(1001, L"ACAD");
  KaResBufPtr t = pHead;
  append(t, KaResBuf::newRb(1000, L"MVIEW"));
  append(t, KaResBuf::newRb(1002, L"{"));
  append(t, KaResBuf::newRb(1070, KaInt16(16)));
  append(t, KaResBuf::newRb(1010, m_target));
  append(t, KaResBuf::newRb(1010, KaGePoint3d(m_direction.x, m_direction.y, m_direction.z)));
  for (double v : {m_twist, m_height, m_center.x, m_center.y, m_lensLength, m_frontZ, m_backZ})
    append(t, KaResBuf::newRb(1040, v));
  using V = KaDbViewport;
  append(t, KaResBuf::newRb(1070, bitsOf(this, {{V::kPerspective, 1}, {V::kFrontClip, 2}, {V::kBackClip, 4},
                                                {V::kUcsFollow, 8}, {V::kFrontClipNotAtEye, 16}})));
  append(t, KaResBuf::newRb(1070, static_cast<KaInt16>(m_circleSides)));
  append(t, KaResBuf::newRb(1070, bitsOf(this, {{V::kFastZoom, 1}})));
  append(t, KaResBuf::newRb(1070, bitsOf(this, {{V::kUcsIconVisible, 1}, {V::kUcsIconAtOrigin, 2}})));
  append(t, KaResBuf::newRb(1070, bitsOf(this, {{V::kSnap, 1}})));
  append(t, KaResBuf::newRb(1070, bitsOf(this, {{V::kGrid, 1}})));
  append(t, KaResBuf::newRb(1070, bitsOf(this, {{V::kIsometricSnap, 1}})));
  append(t, KaResBuf::newRb(1070, m_snapIsoPair));
  for (double v : {m_snapAngle, m_snapBase.x, m_snapBase.y, m_snapIncrement.x, m_snapIncrement.y,
                   m_gridIncrement.x, m_gridIncrement.y})
    append(t, KaResBuf::newRb(1040, v));
  append(t, KaResBuf::newRb(1070, bitsOf(this, {{V::kHideInPlot, 1}})));
  append(t, KaResBuf::newRb(1002, L"{"));
  for (KaUInt32 i = 0; i < m_frozenLayers.length(); ++i)
  {
    // The block needs the layer's name or handle, so a layer that cannot be opened for reading is
    // left out.
    KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::cast(m_frozenLayers[i].openObject(KaDb::kForRead).get());
    if (pLayer.isNull())
      continue;
    if (layerHandles)
      append(t, KaResBuf::newRb(1003, pLayer->objectId().getHandle().ascii()));
    else
      append(t, KaResBuf::newRb(1003, pLayer->getName()));
  }
  append(t, KaResBuf::newRb(1002, L"}"));
  append(t, KaResBuf::newRb(1002, L"}"));
  return pHead;
}

void KaDbViewportImpl::removeMviewXdata()
{
  // Takes out the MVIEW block alone and links the items before and after it, so other "ACAD" data
  // stays.
  KaResBufPtr pChain = KaDbObjectImpl::xData(L"ACAD", false);
  KaResBufPtr pBefore;
  KaResBufPtr pStart;
  if (pChain.isNull() || !findMview(pChain, pBefore, pStart))
    return;
  // Up to the brace that closes the block, or to the end of the data.
  KaResBufPtr pAfter = pStart->next();
  int depth = 0;
  // Counts braces so that the inner layer group does not end the block: its first brace gives 1,
  // the layer group's 2, its close 1 and the block's own close 0. The walk stops there and steps
  // past that brace. A closing brace that comes first gives -1 and stops it as well.
  for (; !pAfter.isNull(); pAfter = pAfter->next())
    if (pAfter->restype() == 1002 && (pAfter->getString() == L"{" ? ++depth : --depth) <= 0)
    {
      pAfter = pAfter->next();
      break;
    }
  if (pBefore.isNull())
    pChain = pAfter;
  else
    pBefore->setNext(pAfter.get());
  KaDbObjectImpl::setXData(pChain.get(), false, 32768, false, false);
}

// Applies the block and then removes it from the stored data. The result tells whether there was a
// block, not whether it was sound: a damaged one gives true as well. Values are set as they are
// read, so those ahead of a break stay in force.
bool KaDbViewportImpl::applyMviewXdata(KaDbViewport* pViewport)
{
  KaResBufPtr pChain = KaDbObjectImpl::xData(L"ACAD", false);
  KaResBufPtr pBefore;
  KaResBufPtr pStart;
  if (pChain.isNull() || !findMview(pChain, pBefore, pStart))
    return false;
  KaResBufPtr pAfter;
  try
  {
    KaResBufPtr r = expect(pStart, 1002);
    r = expect(r, 1070);
    r = expect(r, 1010);
    pViewport->setViewTarget(r->getPoint3d());
    r = expect(r, 1010);
    pViewport->setViewDirection(r->getVector3d());
    r = expect(r, 1040);
    pViewport->setTwistAngle(r->getDouble());
    r = expect(r, 1040);
    // A height of zero or below would leave no visible view, so the viewport keeps the one it has.
    if (r->getDouble() > 1e-10)
      pViewport->setViewHeight(r->getDouble());
    r = expect(r, 1040);
    const double cx = r->getDouble();
    r = expect(r, 1040);
    pViewport->setViewCenter(KaGePoint2d(cx, r->getDouble()));
    r = expect(r, 1040);
    pViewport->setLensLength(r->getDouble());
    r = expect(r, 1040);
    pViewport->setFrontClipDistance(r->getDouble());
    r = expect(r, 1040);
    pViewport->setBackClipDistance(r->getDouble());
    r = expect(r, 1070);
    const KaInt16 mode = r->getInt16();
    // Each bit is set or cleared, so earlier flags do not linger: mode 17 turns on perspective and
    // kFrontClipNotAtEye and turns the other three off.
    setStatusBit(KaDbViewport::kPerspective, mode & 1);
    setStatusBit(KaDbViewport::kFrontClip, mode & 2);
    setStatusBit(KaDbViewport::kBackClip, mode & 4);
    setStatusBit(KaDbViewport::kUcsFollow, mode & 8);
    setStatusBit(KaDbViewport::kFrontClipNotAtEye, mode & 16);
    r = expect(r, 1070);
    pViewport->setCircleSides(static_cast<KaUInt16>(r->getInt16()));
    r = expect(r, 1070);
    setStatusBit(KaDbViewport::kFastZoom, r->getInt16() != 0);
    r = expect(r, 1070);
    setStatusBit(KaDbViewport::kUcsIconVisible, r->getInt16() & 1);
    setStatusBit(KaDbViewport::kUcsIconAtOrigin, r->getInt16() & 2);
    r = expect(r, 1070);
    setStatusBit(KaDbViewport::kSnap, r->getInt16() != 0);
    r = expect(r, 1070);
    setStatusBit(KaDbViewport::kGrid, r->getInt16() != 0);
    r = expect(r, 1070);
    setStatusBit(KaDbViewport::kIsometricSnap, r->getInt16() != 0);
    r = expect(r, 1070);
    pViewport->setSnapIsoPair(r->getInt16());
    r = expect(r, 1040);
    pViewport->setSnapAngle(r->getDouble());
    r = expect(r, 1040);
    const double bx = r->getDouble();
    r = expect(r, 1040);
    pViewport->setSnapBasePoint(KaGePoint2d(bx, r->getDouble()));
    r = expect(r, 1040);
    const double sx = r->getDouble();
    r = expect(r, 1040);
    const double sy = r->getDouble();
    // The pair is taken only when both spacings differ from zero; with 0 and 5 the viewport keeps
    // its earlier pair.
    if (std::abs(sx) > 1e-10 && std::abs(sy) > 1e-10)
      pViewport->setSnapIncrement(KaGeVector2d(sx, sy));
    r = expect(r, 1040);
    const double gx = r->getDouble();
    r = expect(r, 1040);
    pViewport->setGridIncrement(KaGeVector2d(gx, r->getDouble()));
    r = expect(r, 1070);
    setStatusBit(KaDbViewport::kHideInPlot, r->getInt16() != 0);
    r = expect(r, 1002);
    KaDbObjectIdArray layers;
    KaDbLayerTablePtr pLayers =
        database() ? KaDbLayerTable::cast(database()->getLayerTableId().openObject(KaDb::kForRead).get())
                    : KaDbLayerTablePtr();
    std::vector<KaString> missing;
    // Names run until the first item of another code. Names the layer table does not have, or all
    // of them when there is no table, are collected for the warnings. Running out of items means
    // that the closing braces are gone.
    for (r = r->next(); !r.isNull() && r->restype() == 1003; r = r->next())
    {
      const KaDbObjectId id = pLayers.isNull() ? KaDbObjectId() : pLayers->getAt(r->getString());
      if (!id.isNull())
        layers.append(id);
      else
        missing.push_back(r->getString());
    }
    if (r.isNull())
      throw BadBlock();
    // The layers are frozen before the closing braces are checked, so a block that breaks only at
    // its end still has its layers applied.
    pViewport->freezeLayersInViewport(layers);
    for (KaUInt32 i = 0; i < missing.size(); ++i)
      warn(pViewport, L"frozen layer \"" + missing[i] + L"\" left out, the drawing has no such layer");
    // The frozen-layer group's close, then the block's.
    while (!r.isNull() && r->restype() != 1002)
      r = r->next();
    if (r.isNull() || r->getString() != L"}")
      throw BadBlock();
    // Steps off the first closing brace; without this the next search would find the same one
    // again.
    r = r->next();
    while (!r.isNull() && r->restype() != 1002)
      r = r->next();
    if (r.isNull() || r->getString() != L"}")
      throw BadBlock();
    pAfter = r->next();
  }
  catch (const BadBlock&)
  {
    warn(pViewport, L"MVIEW extended data damaged, left out from where it breaks");
    // After a break the end of the block is unknown, so everything from MVIEW to the end of the
    // chain goes, including other "ACAD" items behind it.
    pAfter = KaResBufPtr();
  }
  if (pBefore.isNull())
    pChain = pAfter;
  else
    pBefore->setNext(pAfter.get());
  // An "ACAD" block that is left with its name alone goes.
  if (!pChain.isNull() && pChain->restype() == 1001 && pChain->next().isNull())
    pChain = KaResBuf::newRb(1001, L"ACAD");
  KaDbObjectImpl::setXData(pChain.get(), false, 32768, false, false);
  return true;
}

void KaDbViewportImpl::freezeOtherScaleLayers(KaDbViewport* pViewport, KaDb::SaveType saveType,
                                              KaDb::DwgVersion version)
{
  KaDbDatabase* pDb = pViewport->database();
  // Versions 22 to 28 qualify in either format, 17 to 21 only as DWG: 18 saved as DXF gives false.
  const bool annotative = version <= 28 && (version >= 22 || (version >= 17 && saveType == KaDb::kDwg));
  if (!pDb || !annotative || isOverallVport(pViewport))
    return;
  if (const KaDbHostAppServices* pHost = pDb->appServices(); pHost && pHost->getSAVEFIDELITY() == 0)
    return;
  // Only a scale the viewport keeps: the unit scale it answers without one is no choice of the user's,
  // and freezing by it would change every older save of every viewport.
  KaSmartPtr<KaDbAnnotationScale> pScale = kadbStoredAnnoScale(pViewport, kKaDbViewportAnnoScaleKey);
  if (pScale.isNull())
    return;
  KaDbLayerTablePtr pLayers = KaDbLayerTable::cast(pDb->getLayerTableId().openObject(KaDb::kForRead).get());
  if (pLayers.isNull())
    return;
  for (KaDbSymbolTableIteratorPtr it = pLayers->newIterator(); !it->done(); it->step())
  {
    KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::cast(it->getRecordId().openObject(KaDb::kForRead).get());
    if (pLayer.isNull())
      continue;
    KaDbDictionaryPtr pDict = KaDbDictionary::cast(pLayer->extensionDictionary().openObject(KaDb::kForRead).get());
    if (pDict.isNull() || !pDict->has(KaString(L"ASDK_XREC_ANNO_SCALE_INFO")))
      continue;
    // The layer of another scale's copies is not shown in this viewport.
    KaSmartPtr<KaDbAnnotationScale> pLayerScale = kadbGetAnnotationScaleFromLayer(pLayer->objectId());
    // Layers of the viewport's own scale are left as they are. The last test keeps a layer from
    // entering the list twice when it is frozen already or the drawing is saved again.
    if (!pLayerScale.isNull() && pLayerScale->uniqueIdentifier() != pScale->uniqueIdentifier() &&
        !m_frozenLayers.contains(pLayer->objectId()))
      m_frozenLayers.append(pLayer->objectId());
  }
}

bool KaDbViewportImpl::decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  auto* pViewport = static_cast<KaDbViewport*>(pObject);
  KaDbDatabase* pDb = pViewport->database();
  // Those versions have one paper space and hold viewports there only: the blocks of other layouts
  // become ordinary blocks, where a viewport means nothing.
  if (version <= KaDb::kDHL_R12 && pDb && pViewport->ownerId() != pDb->getPaperSpaceId())
  {
    warn(pViewport, KaString(L"left out, ") + (saveType == KaDb::kDwg ? L"DWG" : L"DXF") +
                        L" of this version holds viewports of the one paper-space layout only");
    // The erased viewport gets none of the steps below, neither an MVIEW block nor round-trip
    // data.
    pViewport->erase(true);
    return false;
  }
  const bool result = KaDbEntityImpl::decomposeObject(pObject, saveType, version);
  // The sun is converted where it stands, before a version without a place for it hands it to the
  // round-trip record; the save's walk then finds it converted.
  if (KaDbObjectPtr pSun = KaDbObjectId(m_sunId).openObject(KaDb::kForWrite); !pSun.isNull())
    KaDbObjectImpl::getImpl(pSun.get())->decomposeForSave(pSun.get(), saveType, version);
  // Has to run before the MVIEW block is built, since that block lists the frozen layers as they
  // stand at that moment.
  freezeOtherScaleLayers(pViewport, saveType, version);
  if (version <= KaDb::kDHL_R14)
  {
    // A block an earlier save left is replaced, never repeated.
    removeMviewXdata();
    KaResBufPtr pBlock = getAcadMviewXdata(false);
    KaResBufPtr pStored = KaDbObjectImpl::xData(L"ACAD", false);
    KaResBufPtr pChain;
    if (pStored.isNull())
      pChain = pBlock;
    else
    {
      // The new block joins the stored chain without its own 1001 item, as the application name
      // may stand only once. A stored chain of "ACAD" and one item X becomes "ACAD", X, "MVIEW"
      // and the rest of the block.
      pChain = pStored;
      pStored->last()->setNext(pBlock->next().get());
    }
    KaDbObjectImpl::setXData(pChain.get(), false, 32768, false, false);
  }
  writeRoundTrip(pViewport, saveType, version);
  return result;
}

void KaDbViewportImpl::composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  auto* pViewport = static_cast<KaDbViewport*>(pObject);
  // The view from the extended data goes in before the round-trip data is read. A viewport without
  // an MVIEW block passes through unchanged, so the result is not needed here.
  applyMviewXdata(pViewport);
  KaDbEntityImpl::composeForLoad(pObject, saveType, version);
  readRoundTrip(pViewport);
  // The sun, perhaps just taken back from the round-trip record; once per load, the walk skips it then.
  if (KaDbObjectPtr pSun = KaDbObjectId(m_sunId).openObject(KaDb::kForWrite); !pSun.isNull())
    kadbComposeWithOwned(pSun.get(), saveType, version, nullptr);
  composeForLoadRenderMode(pObject, saveType, version);
}
