/*
 * Creates class descriptors, ties them to their parents and enters them in the class dictionary. A
 * descriptor starts with its creator's reference; the dictionary and each derived class add their
 * own, so it may outlive deleteKaRxClass. Protocol extensions are kept per class and searched for
 * up the parent chain.
 */
#include "KaRxClass.h"
#include "KaRxOverrule.h"
#include "KaError.h"
#include "KaRxInit.h"

#include <algorithm>
#include <atomic>

KaRxClass* KaRxClass::g_pDesc = nullptr;

KaRxClass::KaRxClass(const KaString& name, KaRxClass* pParent, KaPseudoConstructorType pConstr, int dwgVer,
                     int maintVer, int proxyFlags, const KaString& dxfName, const KaString& appName,
                     AppNameChangeFuncPtr pAppNameFunc, int customFlags, void* userData)
    : m_name(name), m_pParent(pParent), m_pConstr(pConstr), m_dwgVer(dwgVer), m_maintVer(maintVer),
      m_proxyFlags(proxyFlags), m_dxfName(dxfName), m_appName(appName), m_pAppNameFunc(pAppNameFunc),
      m_customFlags(customFlags), m_userData(userData)
{
  m_nRefs = 1;
  // A descriptor keeps its parent alive, so removing classes in any order leaves no dangling parent.
  if (m_pParent)
  {
    m_pParent->addRef();
    // The parent is fixed for life, and so is the whole ancestry.
    m_ancestors.reserve(m_pParent->m_ancestors.size() + 1);
    // The list runs from the root down, so an ancestor's depth is its position: a root has depth 0
    // and no entries, its child holds the root at 0, and a grandchild holds the root at 0 and the
    // child at 1. The assignment uses the room reserved above, which leaves space for the parent.
    m_ancestors = m_pParent->m_ancestors;
    m_ancestors.push_back(m_pParent);
    m_depth = static_cast<unsigned>(m_ancestors.size());
  }
}

KaRxClass::~KaRxClass()
{
  // A later class at the same address must not inherit this one's overrules.
  KaRxOverrule::removeAllOverrules(this);
  // Cleared here because members are destroyed only after this body, when the parent may already
  // be gone.
  m_extensions.clear();
  if (m_pParent)
    m_pParent->release();
}

void KaRxClass::addRef()
{
  ++m_nRefs;
}

void KaRxClass::release()
{
  // The test uses the result of the atomic decrement itself, so only one thread can see 0 and
  // delete.
  if (--m_nRefs == 0)
    delete this;
}

KaRxClass* KaRxClass::isA() const
{
  return g_pDesc;
}

// A class counts as derived from itself, and a null class gives false.
bool KaRxClass::isDerivedFrom(const KaRxClass* pClass) const
{
  return hasAncestor(pClass);
}

KaRxObjectPtr KaRxClass::create() const
{
  if (!m_pConstr)
    return KaRxObjectPtr();
  return m_pConstr();
}

int KaRxClass::getClassVersion(int* pMaintVer) const
{
  if (pMaintVer)
    *pMaintVer = m_maintVer;
  return m_dwgVer;
}

// Attaches, replaces or, with a null object, removes the extension kept under pExtClass. Removing
// one that is not there does nothing.
KaRxObjectPtr KaRxClass::addX(const KaRxClass* pExtClass, KaRxObject* pExtObject)
{
  if (!pExtClass)
    throw KaError(eInvalidInput);
  auto it = std::find_if(m_extensions.begin(), m_extensions.end(),
                         [&](const Extension& e) { return e.pClass == pExtClass; });
  if (it == m_extensions.end())
  {
    if (pExtObject)
    {
      m_extensions.push_back({pExtClass, KaRxObjectPtr(pExtObject)});
      // The count sits on the key class, not on the holder, and changes only when an entry is
      // added or erased; a replacement leaves it alone.
      std::atomic_ref<unsigned>(pExtClass->m_nKeyedExtensions).fetch_add(1, std::memory_order_relaxed);
    }
    return KaRxObjectPtr();
  }
  // Taken before the entry is overwritten or erased, so the old object survives for the caller.
  KaRxObjectPtr pPrevious = it->pObject;
  if (pExtObject)
    it->pObject = pExtObject;
  else
  {
    m_extensions.erase(it);
    std::atomic_ref<unsigned>(pExtClass->m_nKeyedExtensions).fetch_sub(1, std::memory_order_relaxed);
  }
  return pPrevious;
}

KaRxObjectPtr KaRxClass::getX(const KaRxClass* pExtClass) const
{
  if (!pExtClass || std::atomic_ref<unsigned>(pExtClass->m_nKeyedExtensions).load(std::memory_order_relaxed) == 0)
    return KaRxObjectPtr();
  // The search starts at this class, so its own extension hides one that an ancestor holds under
  // the same key.
  for (const KaRxClass* p = this; p; p = p->m_pParent)
    for (const Extension& e : p->m_extensions)
      if (e.pClass == pExtClass)
        return e.pObject;
  return KaRxObjectPtr();
}

KaRxObjectPtr KaRxClass::delX(const KaRxClass* pExtClass)
{
  return addX(pExtClass, nullptr);
}

KaRxClass* newKaRxClass(const KaString& name, KaRxClass* pParent, KaPseudoConstructorType pConstr, int dwgVer,
                        int maintVer, int proxyFlags, const KaString& dxfName, const KaString& appName,
                        AppNameChangeFuncPtr pAppNameFunc, int customFlags,
                        KaRxMemberCollectionConstructorPtr /*memberConstruct*/, void* userData)
{
  KaRxClass* pClass = new KaRxClass(name, pParent, pConstr, dwgVer, maintVer, proxyFlags, dxfName, appName,
                                    pAppNameFunc, customFlags, userData);
  // Without a class dictionary the descriptor is still created, just not registered. An entry of
  // the same name is replaced.
  if (KaRxDictionary* pDict = karxClassDictionary())
    pDict->putAt(name, pClass);
  return pClass;
}

void deleteKaRxClass(KaRxClass* pClass)
{
  if (!pClass)
    return;
  if (KaRxDictionary* pDict = karxClassDictionary())
  {
    // Only the dictionary entry that is this very class: a later class of the same name stays.
    KaRxObjectPtr pEntry = pDict->getAt(pClass->name());
    if (pEntry.get() == pClass)
      pDict->remove(pClass->name());
  }
  // Dropped last, because the lines above still read the descriptor's name.
  pClass->release();
}
