/*
 * Answers a drawing context's questions from the bound drawing and its host at the moment of the
 * call, and falls back to fixed or inherited answers when none is bound. setDatabase makes the
 * binding, and its holder, registered as a reactor, clears the pointer when the drawing goes.
 * Switches such as plotting and hatch mode share one flag word. Contextual colours take a path of
 * their own: fillGsClientViewInfo creates the object for a view, and updateContextualColors
 * refills it when the view's kind changes.
 */
#include "KaGiContextForDbDatabase.h"
#include "KaGiContextualColors.h"
#include "KaGsView.h"

#include "KaDbBaseDatabasePE.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbHostAppServices.h"
#include "KaDbMaterial.h"
#include "KaDbTextStyleTableRecord.h"
#include "KaDbViewportTableRecord.h"
#include "KaRxDictionary.h"
#include "KaRxInit.h"
#include "KaRxObjectImpl.h"

#include <algorithm>

KA_RX_DEFINE_TABLE_MEMBERS(KaGiContextForDbDatabase, KaGiDefaultContext,
                           return KaRxObjectPtr(KaRxObjectImpl<KaGiContextForDbDatabase>::createObject().get()););

namespace
{
const KaDbHostAppServices* hostOf(const KaDbDatabase* pDb)
{
  return pDb ? pDb->appServices() : nullptr;
}

// A null object means the bound database, but an object that is no database gives null, not the
// bound one. The result carries no reference, so the caller must keep the database alive.
KaDbDatabase* databaseOrBound(KaRxObject* pDbObject, KaDbDatabase* pBound)
{
  if (!pDbObject)
    return pBound;
  return KaDbDatabase::cast(pDbObject).get();
}
} // namespace

void KaGiContextForDbDatabase::DatabaseHolder::goodbye(const KaDbDatabase* pDb)
{
  if (pDb == m_pDb)
    m_pDb = nullptr;
}

KaGiContextForDbDatabase::~KaGiContextForDbDatabase()
{
  // The holder is a member of this context, so it must leave the database's reactors before it is
  // destroyed.
  setDatabase(nullptr, true);
}

void KaGiContextForDbDatabase::setDatabase(KaDbDatabase* pDb, bool watch)
{
  // Must run before the pointer and the flag change, since both tell whether the holder is
  // registered and where. Binding the same database again therefore does not register it twice,
  // and after goodbye the pointer is null, so a destroyed database is not touched.
  if (isWatchingDatabase() && m_holder.m_pDb)
    m_holder.m_pDb->removeReactor(&m_holder);
  m_holder.m_pDb = pDb;
  if (watch && pDb)
    pDb->addReactor(&m_holder);
  setFlag(kWatching, watch);
}

KaRxObject* KaGiContextForDbDatabase::database() const
{
  return m_holder.m_pDb;
}

KaRxObjectPtr KaGiContextForDbDatabase::openDrawable(KaDbStub* pId)
{
  KaDbObjectId id(pId);
  KaDbDatabase* pOwner = id.isNull() ? nullptr : id.database();
  if (!pOwner)
    return KaRxObjectPtr();
  // An object of the bound drawing is opened directly; one of another database goes through the
  // extension of the database that owns it.
  if (pOwner == getDatabase())
    return KaRxObjectPtr(id.openObject(KaDb::kForRead).get());
  KaDbBaseDatabasePE* pPE = static_cast<KaDbBaseDatabasePE*>(pOwner->queryX(KaDbBaseDatabasePE::desc()));
  if (!pPE)
    return KaRxObjectPtr();
  KaRxObjectPtr pDrawable = pPE->openObject(pId);
  // Gives back the reference queryX returned, as the pointer here is a raw one.
  pPE->release();
  return pDrawable;
}

int KaGiContextForDbDatabase::defaultLineWeight() const
{
  const KaDbHostAppServices* pHost = hostOf(getDatabase());
  return pHost ? int(pHost->getLWDEFAULT()) : KaGiDefaultContext::defaultLineWeight();
}

double KaGiContextForDbDatabase::commonLinetypeScale() const
{
  return getDatabase() ? getDatabase()->getLTSCALE() : KaGiDefaultContext::commonLinetypeScale();
}

void KaGiContextForDbDatabase::getDefaultTextStyle(KaGiTextStyle& style)
{
  if (!getDatabase())
    return;
  // A drawing still without its style table or standard style leaves the style as it was.
  if (getDatabase()->getTextStyleTableId().isNull())
    return;
  const KaDbObjectId standard = getDatabase()->getTextStyleStandardId();
  if (!standard.isNull())
    giFromDbTextStyle(standard, style);
}

std::uint32_t KaGiContextForDbDatabase::circleZoomPercent(KaDbStub* pViewportId) const
{
  KaDbObjectPtr pObject = KaDbObjectId(pViewportId).openObject(KaDb::kForRead);
  if (pObject.isNull())
    return 100;
  // Viewport entities answer through their own extension once the viewport helpers reach this layer.
  KaSmartPtr<KaDbViewportTableRecord> pRecord = KaDbViewportTableRecord::cast(pObject.get());
  // 100 also stands for an id that does not open, so callers get a usable percentage in either
  // case.
  return pRecord.isNull() ? 100 : pRecord->circleSides();
}

bool KaGiContextForDbDatabase::fillTtf() const
{
  const KaDbHostAppServices* pHost = hostOf(getDatabase());
  return pHost ? pHost->getTEXTFILL() : KaGiDefaultContext::fillTtf();
}

std::uint32_t KaGiContextForDbDatabase::numberOfIsolines() const
{
  // The cast keeps the value within 16 bits: -1 would come out as 65535 instead of 4294967295.
  return getDatabase() ? KaUInt16(getDatabase()->getISOLINES()) : KaGiDefaultContext::numberOfIsolines();
}

bool KaGiContextForDbDatabase::fillMode() const
{
  return getDatabase() ? getDatabase()->getFILLMODE() : KaGiDefaultContext::fillMode();
}

bool KaGiContextForDbDatabase::quickTextMode() const
{
  return getDatabase() ? getDatabase()->getQTEXTMODE() : KaGiDefaultContext::quickTextMode();
}

std::uint32_t KaGiContextForDbDatabase::textQuality() const
{
  return getDatabase() ? KaUInt16(getDatabase()->getTEXTQLTY()) : KaGiDefaultContext::textQuality();
}

std::uint32_t KaGiContextForDbDatabase::imageSelectionBehavior() const
{
  const KaDbHostAppServices* pHost = hostOf(getDatabase());
  return pHost ? std::uint32_t(KaInt32(pHost->getIMAGEHLT())) : KaGiDefaultContext::imageSelectionBehavior();
}

std::uint32_t KaGiContextForDbDatabase::fadingIntensityPercentage(int type) const
{
  const KaDbHostAppServices* pHost = hostOf(getDatabase());
  if (!pHost)
    return 0;
  int value = 0;
  switch (type)
  {
  case kLockedLayerFade:
    value = pHost->getLAYLOCKFADECTL();
    break;
  case kXrefFade:
    value = pHost->getXDWGFADECTL();
    break;
  case kRefEditFade:
    value = pHost->getXFADECTL();
    break;
  default:
    return 0;
  }
  // A negative setting counts as no fading: 50 gives 50, and -50 gives 0.
  return std::uint32_t(std::max(value, 0));
}

bool KaGiContextForDbDatabase::customViewportGeometryCS(int system) const
{
  // The compatibility flag answers for all coordinate systems before the default context is asked.
  if (m_flags & kViewportGeomCS)
    return false;
  return KaGiDefaultContext::customViewportGeometryCS(system);
}

// The result is a bit mask for drawableFilterFunction: bit 0 is set for an object with this
// extended data, and without it that function keeps the drawable.
std::uint32_t KaGiContextForDbDatabase::drawableFilterFunctionId(KaDbStub* pId) const
{
  KaDbObjectPtr pObject = KaDbObjectId(pId).openObject(KaDb::kForRead);
  return !pObject.isNull() && pObject->hasXData(L"AcSynergy") ? 1 : 0;
}

bool KaGiContextForDbDatabase::drawableFilterFunction(std::uint32_t functionId, KaDbStub* pDrawableId,
                                                      std::uint32_t flags)
{
  if (!(functionId & 1) || (flags & 0x1000000))
    return false;
  KaDbObjectPtr pDrawable = KaDbObject::cast(openDrawable(pDrawableId).get());
  if (pDrawable.isNull() || pDrawable->objectId().isNull())
    return false;
  // Leaves the drawable out unless its class belongs to this application. Drawables that do not
  // open or have no object id were kept above.
  return pDrawable->isA()->appName() != KaString(L"AcModelDocObj");
}

int KaGiContextForDbDatabase::plotStyleType() const
{
  if (!m_hasPlotStyleTable)
    return kPsNone;
  // With a table loaded, an unbound context counts as colour-dependent.
  if (!getDatabase() || getDatabase()->getPSTYLEMODE())
    return kPsByColor;
  return kPsNamed;
}

KaDbStub* KaGiContextForDbDatabase::getStubByID(std::uint64_t handle) const
{
  if (!getDatabase())
    return nullptr;
  return getDatabase()->getKaDbObjectId(KaDbHandle(handle), false);
}

KaDbStub* KaGiContextForDbDatabase::getStubByMatName(KaRxObject* pDbObject, const KaString& name) const
{
  KaDbDatabase* pDb = databaseOrBound(pDbObject, getDatabase());
  if (!pDb)
    return nullptr;
  KaSmartPtr<KaDbDictionary> pMaterials =
      KaDbDictionary::cast(pDb->getMaterialDictionaryId(false).openObject(KaDb::kForRead).get());
  if (pMaterials.isNull())
    return nullptr;
  return pMaterials->getAt(name);
}

KaDbStub* KaGiContextForDbDatabase::getStubByMaterialId(KaRxObject* pDbObject, std::uint64_t handle) const
{
  if (handle == 0)
    return nullptr;
  KaDbDatabase* pDb = databaseOrBound(pDbObject, getDatabase());
  if (!pDb)
    return nullptr;
  KaDbObjectId id = pDb->getKaDbObjectId(KaDbHandle(handle), false);
  // The handle may belong to an object of another kind, so it is opened and checked; the handle of
  // a layer, for example, gives null.
  if (id.isNull() || KaDbMaterial::cast(id.openObject(KaDb::kForRead).get()).isNull())
    return nullptr;
  return id;
}

std::uint8_t KaGiContextForDbDatabase::displaySilhouettes() const
{
  std::uint8_t bits = KaGiDefaultContext::displaySilhouettes();
  if (!getDatabase())
    return bits;
  // Bit 1 follows DISPSILH; when silhouettes are forced or a plot is made, bit 0 is made equal to
  // it. With default bits 0 and DISPSILH on, the result is 2 on screen and 3 in a plot; with
  // default bits 1 and DISPSILH off, a plot gives 0.
  bits = getDatabase()->getDISPSILH() ? (bits | 2) : (bits & ~2);
  if ((m_flags & kForceSilhouettes) || isPlotGeneration())
    bits = (bits & 2) ? (bits | 1) : (bits & ~1);
  return bits;
}

KaRxObjectPtr KaGiContextForDbDatabase::getSectionGeometryManager()
{
  // The class is found by name at run time, and while it is not registered the caller gets an
  // empty pointer and no exception.
  KaRxDictionary* pClasses = karxClassDictionary();
  KaRxClass* pClass = pClasses ? static_cast<KaRxClass*>(pClasses->getAt(L"KaGiSectionGeometryManagerImpl").get())
                               : nullptr;
  return pClass ? pClass->create() : KaRxObjectPtr();
}

std::uint32_t KaGiContextForDbDatabase::antiAliasingMode() const
{
  const KaDbHostAppServices* pHost = hostOf(getDatabase());
  // Only the lowest bit of the setting counts, so 2 would read as off.
  return pHost ? (pHost->getLINESMOOTHING() & 1) : 0;
}

bool KaGiContextForDbDatabase::xrefPropertiesOverride() const
{
  return getDatabase() && getDatabase()->getXREFOVERRIDE() > 0;
}

bool KaGiContextForDbDatabase::linetypeGapsSelection() const
{
  const KaDbHostAppServices* pHost = hostOf(getDatabase());
  return pHost && pHost->getLTGAPSELECTION();
}

std::uint32_t KaGiContextForDbDatabase::hatchAsPolygon() const
{
  switch (m_flags & (kHatchPolygon1 | kHatchPolygon2))
  {
  case kHatchPolygon1:
    return 1;
  case kHatchPolygon2:
    return 2;
  default:
    return 0;
  }
}

void KaGiContextForDbDatabase::setHatchAsPolygon(std::uint32_t mode)
{
  // Both bits are cleared first, so at most one is ever set and a mode other than 1 or 2 switches
  // the option off.
  m_flags &= ~std::uint32_t(kHatchPolygon1 | kHatchPolygon2);
  if (mode == 1)
    m_flags |= kHatchPolygon1;
  else if (mode == 2)
    m_flags |= kHatchPolygon2;
}

void KaGiContextForDbDatabase::fillGsClientViewInfo(const KaDbObjectId& viewportId, KaGsClientViewInfo& info)
{
  info.viewportObjectId = viewportId;
  info.pWindow = nullptr;
  // Without colour management, any colours object already in the info stays as it was.
  if (!isContextualColorsManagementEnabled())
    return;
  KaRxDictionary* pClasses = karxClassDictionary();
  KaRxClass* pClass =
      pClasses ? static_cast<KaRxClass*>(pClasses->getAt(L"KaGiContextualColorsImpl").get()) : nullptr;
  // Here a missing class is an error, unlike the section manager's: the caller has asked for
  // managed colours. The viewport id and window are already filled in by then.
  if (!pClass)
    throw KaError(eNotInitializedYet, KaString(L"KaGiContextualColorsImpl"));
  info.contextualColors = pClass->create();
}

void KaGiContextForDbDatabase::updateContextualColors(KaGsView* pView)
{
  if (!pView)
    return;
  const KaGsClientViewInfo& info = pView->clientViewInfo();
  auto* pColors = dynamic_cast<KaGiContextualColors*>(info.contextualColors.get());
  if (!pColors)
    return;
  int type = KaGiContextualColors::k2dModel;
  // The helper-view flag wins over the render mode, and perspective counts only when the render
  // mode is not 0: a perspective view in mode 0 stays k2dModel.
  if (info.viewportFlags & KaGsClientViewInfo::kHelperView)
    type = KaGiContextualColors::kLayout;
  else if (pView->renderMode() != 0)
    type = pView->isPerspective() ? KaGiContextualColors::k3dPerspective : KaGiContextualColors::k3dParallel;
  // Keeps colours already filled for this kind, so calling this repeatedly costs no refill.
  if (type == pColors->contextualColorsType())
    return;
  // The type is set before the filling, because fillContextualColors gets only the colours object
  // and must find the new kind there.
  pColors->setContextualColorsType(type);
  fillContextualColors(pColors);
}

void KaGiContextForDbDatabase::fillContextualColors(KaGiContextualColors* pColors)
{
  if (pColors)
    pColors->update();
}
