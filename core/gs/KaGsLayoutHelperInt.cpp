/*
 * Binds a layout helper to a device and its drawing, and passes the drawing's object events on to
 * the graphics. init takes the database from the device's context and registers the helper as a
 * reactor; events then go to the cached model, or invalidate the device when there is no model.
 * unbind ends the binding, and goodbye does so when the database itself goes. A null m_pDb means
 * unbound, which lets both be called again without effect.
 */
#include "KaGsLayoutHelperInt.h"

#include "KaDbDatabase.h"
#include "KaDbObject.h"
#include "KaDbObjectId.h"
#include "KaGiContextForDbDatabase.h"
#include "KaGsLayoutHelperIntCache.h"

namespace
{
// The parent as the graphics system knows it: the owner's stub.
std::intptr_t parentOf(const KaDbObject* pObject)
{
  return reinterpret_cast<std::intptr_t>(static_cast<KaDbStub*>(pObject->ownerId()));
}
} // namespace

KaGsLayoutHelperInt::~KaGsLayoutHelperInt()
{
  unbind();
}

void KaGsLayoutHelperInt::init(KaGsDevice* pDevice)
{
  // An earlier binding is dropped before the new device is looked at, so a device without a
  // database context leaves the helper unbound.
  unbind();
  KaGiContextForDbDatabase* pContext =
      pDevice ? KaGiContextForDbDatabase::cast(pDevice->userGiContext()).get() : nullptr;
  KaDbDatabase* pDb = pContext ? pContext->getDatabase() : nullptr;
  if (!pDb)
    return;
  m_pDevice = pDevice;
  m_pDb = pDb;
  if (pContext->useGsModel())
    m_pModel = KaGsLayoutHelperIntCache::initCache(pDb, pDevice, pContext->isPlotGeneration(), &openDrawable);
  pDb->addReactor(this);
}

void KaGsLayoutHelperInt::unbind()
{
  if (!m_pDb)
    return;
  // The members are cleared before the outside calls, so a nested unbind returns at once; the
  // local copy still serves the calls below.
  KaDbDatabase* pDb = m_pDb;
  m_pDb = nullptr;
  m_pDevice = nullptr;
  pDb->removeReactor(this);
  // The local pointer holds the model until release has finished with it.
  if (KaGsModelPtr pModel = std::move(m_pModel))
    KaGsLayoutHelperIntCache::release(pDb, pModel.get());
}

void KaGsLayoutHelperInt::reattach()
{
  if (!m_pDb)
    return;
  m_pDb->removeReactor(this);
  m_pDb->addReactor(this);
}

// Given to the cache as its way to open drawables; an id that opens no object yields a null
// drawable.
KaSmartPtr<KaGiDrawable> KaGsLayoutHelperInt::openDrawable(KaDbStub* pId)
{
  KaDbObjectPtr pObject = KaDbObjectId(pId).openObject(KaDb::kForRead);
  return KaSmartPtr<KaGiDrawable>(pObject.isNull() ? nullptr : pObject->drawable());
}

void KaGsLayoutHelperInt::objectAppended(const KaDbDatabase*, const KaDbObject* pObject)
{
  if (m_pModel)
  {
    // The event hands over a const object while drawable() needs a non-const one, hence the cast.
    // An object without a drawable is not reported to the model.
    if (KaGiDrawable* pDrawable = const_cast<KaDbObject*>(pObject)->drawable())
      m_pModel->onAdded(pDrawable, parentOf(pObject));
  }
  else if (m_pDevice)
    m_pDevice->invalidate();
}

void KaGsLayoutHelperInt::objectModified(const KaDbDatabase*, const KaDbObject* pObject)
{
  if (m_pModel)
  {
    if (KaGiDrawable* pDrawable = const_cast<KaDbObject*>(pObject)->drawable())
      m_pModel->onModified(pDrawable, parentOf(pObject));
  }
  else if (m_pDevice)
    m_pDevice->invalidate();
}

void KaGsLayoutHelperInt::objectErased(const KaDbDatabase*, const KaDbObject* pObject, bool erased)
{
  if (!m_pModel)
  {
    if (m_pDevice)
      m_pDevice->invalidate();
    return;
  }
  KaGiDrawable* pDrawable = const_cast<KaDbObject*>(pObject)->drawable();
  if (!pDrawable)
    return;
  // The same event reports an erase and its reversal; erased is false when the object comes back.
  if (erased)
    m_pModel->onErased(pDrawable, parentOf(pObject));
  else
    m_pModel->onUnerased(pDrawable, parentOf(pObject));
}

void KaGsLayoutHelperInt::goodbye(const KaDbDatabase*)
{
  // The drawing goes: its cache with it, whatever other helpers still hold of their models.
  if (!m_pDb)
    return;
  KaDbDatabase* pDb = m_pDb;
  m_pDb = nullptr;
  m_pDevice = nullptr;
  // The cache is released only while the database still has one, as another helper's goodbye may
  // have come first. Unlike unbind, this does not remove the reactor from the closing database.
  if (KaGsModelPtr pModel = std::move(m_pModel))
    if (KaGsLayoutHelperIntCache::of(pDb))
      KaGsLayoutHelperIntCache::release(pDb, pModel.get());
}

void KaGsLayoutHelperInt::headerSysVar_MAXACTVP_Changed(const KaDbDatabase*)
{
  // The device is invalidated even when a model is in use, because the change belongs to no single
  // drawable that the model could be told of.
  if (m_pDevice)
    m_pDevice->invalidate();
}
