/*
 * Reads a drawing's tree of layer filters into memory, caches it and writes it back. getFilters
 * returns the cached tree or builds one: system filters first, then the stored ones by
 * loadNestedFilters, then the older entries by mergeLegacyFilters. setFilters checks a tree,
 * replaces the stored one through saveNestedFilters and caches what it was given. Each level is a
 * dictionary of xrecords in the extension dictionary of the object above it, which is the layer
 * table at the top and an xrecord further down. The reactor placed on loaded objects drops the
 * cache when one of them is erased.
 */
#include "KaLyLayerFilterManagerImpl.h"

#include <set>
#include <vector>

#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryIterator.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbSymbolTable.h"
#include "KaDbSymbolTableIterator.h"
#include "KaDbSymbolTableRecordImpl.h"
#include "KaDbXrecDxfFiler.h"
#include "KaDbXrecord.h"
#include "KaLyInUseFilter.h"
#include "KaLyLegacyLayerFilter.h"
#include "KaLyRootFilter.h"
#include "KaLyXrefFilter.h"
#include "KaLyXrefRootFilter.h"
#include "KaLyNonXrefFilter.h"
#include "KaRxInit.h"
#include "KaRxObjectImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaLyLayerFilterManagerImpl, KaLyLayerFilterManager,
                           return KaRxObjectPtr(KaRxObjectImpl<KaLyLayerFilterManagerImpl>::createObject().get()););

namespace
{
// The same key is used at every level: below the layer table and below each xrecord that has
// nested filters.
const wchar_t* const kFilters = L"ACLYDICTIONARY";
const wchar_t* const kLegacyFilters = L"ACAD_LAYERFILTERS";

KaSmartPtr<KaDbXrecDxfFiler> filerOver(KaDbXrecord* pXrecord, KaDbDatabase* pDb)
{
  return KaSmartPtr<KaDbXrecDxfFiler>(new KaDbXrecDxfFiler(pXrecord, pDb), kKaRxObjAttach);
}

// The stored filter's class by its registered name, made and read; null when it cannot be.
KaLyLayerFilterPtr readStoredFilter(KaDbXrecDxfFiler* pFiler, bool& isCurrent)
{
  isCurrent = false;
  if (pFiler->atEOF())
    return KaLyLayerFilterPtr();
  // The mark of the current filter is optional; any other item is pushed back so that the class
  // name can be read next.
  if (pFiler->nextItem() == 290)
    isCurrent = pFiler->rdBool();
  else
    pFiler->pushBackItem();
  if (pFiler->atEOF() || pFiler->nextItem() != 1)
    return KaLyLayerFilterPtr();
  KaString className;
  pFiler->rdString(className);
  KaRxDictionary* pClasses = karxClassDictionary();
  KaRxObjectPtr pClassObject = pClasses ? pClasses->getAt(className) : KaRxObjectPtr();
  KaRxClass* pClass = dynamic_cast<KaRxClass*>(pClassObject.get());
  // The name comes from the drawing: no class but a filter's is made from it, whatever its side effects.
  if (!pClass || !pClass->derivesFrom(KaLyLayerFilter::desc()))
    return KaLyLayerFilterPtr();
  KaRxObjectPtr pObject = pClass->create();
  if (pObject.isNull())
    return KaLyLayerFilterPtr();
  KaLyLayerFilterPtr pFilter(pObject);
  // System filters are made afresh with every tree; a stored one would appear twice.
  if (pFilter->dynamicallyGenerated() || pFilter->readFrom(pFiler) != eOk)
    return KaLyLayerFilterPtr();
  return pFilter;
}

// The stored part of the tree: not deeper than the bound, and no filter below itself.
void checkStorable(const KaLyLayerFilter* pFilter, std::vector<const KaLyLayerFilter*>& path)
{
  for (const KaLyLayerFilter* pAbove : path)
    if (pAbove == pFilter)
      throw KaError(eInvalidInput, L"layer filter \"" + pFilter->name() + L"\" is nested in itself");
  // The root is checked with an empty path, so a filter 64 levels below it passes with path.size()
  // 64 and one at level 65 throws, which is the same limit loadNestedFilters reads to.
  if (int(path.size()) > KaLyLayerFilterManagerImpl::kMaxNesting)
    throw KaError(eInvalidInput, KaString().format(L"layer filters nested deeper than %d levels",
                                                   KaLyLayerFilterManagerImpl::kMaxNesting));
  path.push_back(pFilter);
  for (const KaLyLayerFilterPtr& pNested : pFilter->getNestedFilters())
    if (!pNested->dynamicallyGenerated())
      checkStorable(pNested.get(), path);
  // Only the filters above the present one stay in the path, so one filter under two different
  // parents is accepted.
  path.pop_back();
}

void eraseEntry(KaDbDictionary* pDictionary, const wchar_t* pKey)
{
  if (!pDictionary->has(KaString(pKey)))
    return;
  const KaDbObjectId id = pDictionary->remove(KaString(pKey));
  // Nothing refers to the old tree any more: leave no orphans in the drawing.
  KaDbObjectPtr pOld;
  if (!id.isNull() && id.openObject(pOld, KaDb::kForWrite) == eOk)
    pOld->erase();
}
} // namespace

void KaLyLayerFilterManagerImpl::R::erased(const KaDbObject*, bool)
{
  if (m_pManager)
    m_pManager->reset();
}

KaLyLayerFilterManagerImpl::KaLyLayerFilterManagerImpl()
    : m_pReactor(KaRxObjectImpl<R>::createObject(this))
{
}

KaLyLayerFilterManagerImpl::~KaLyLayerFilterManagerImpl()
{
  m_pReactor->m_pManager = nullptr;
}

void KaLyLayerFilterManagerImpl::reset()
{
  m_pRoot = nullptr;
  m_pCurrent = nullptr;
}

KaResult KaLyLayerFilterManagerImpl::getFilters(KaLyLayerFilterPtr& pRoot, KaLyLayerFilterPtr& pCurrent)
{
  if (!m_pRoot.isNull())
  {
    // The caller shares the cached filters, so changes made to them show here at once but reach
    // the drawing only through setFilters.
    pRoot = m_pRoot;
    pCurrent = m_pCurrent;
    return eOk;
  }
  if (!m_pDb)
    throw KaError(eNoDatabase);
  KaLyLayerFilterPtr pNewRoot = KaLyRootFilter::createObject();
  m_pRoot = pNewRoot;
  m_pCurrent = nullptr;
  pNewRoot->addNested(KaLyInUseFilter::createObject().get());
  pRoot = pNewRoot;
  pCurrent = pNewRoot;
  generateXrefFilters(pNewRoot.get());

  KaDbObjectPtr pTable = m_pDb->getLayerTableId().safeOpenObject(KaDb::kForRead);
  const KaDbObjectId extensionId = pTable->extensionDictionary();
  if (extensionId.isNull())
  {
    m_pCurrent = pNewRoot;
    return eOk;
  }
  KaSmartPtr<KaDbDictionary> pExtension(extensionId.safeOpenObject(KaDb::kForRead));
  if (pExtension->has(KaString(kFilters)))
  {
    // A load cut short by an exception may have left ids behind, and their filters would now be
    // skipped as repeats.
    m_loaded.clear();
    loadNestedFilters(pTable.get(), pNewRoot.get(), pCurrent, 0);
    m_loaded.clear();
  }
  // Comes after the stored filters, since entries are matched by name against what the root
  // already holds.
  if (pExtension->has(KaString(kLegacyFilters)))
    mergeLegacyFilters(pExtension.get(), pNewRoot.get());
  m_pRoot = pRoot;
  m_pCurrent = pCurrent;
  return eOk;
}

void KaLyLayerFilterManagerImpl::generateXrefFilters(KaLyLayerFilter* pRoot)
{
  // One entry per reference however many layers it brings: five layers from two references give
  // two filters.
  std::set<KaDbObjectId> xrefs;
  KaSmartPtr<KaDbSymbolTable> pTable(m_pDb->getLayerTableId().safeOpenObject(KaDb::kForRead));
  for (KaSmartPtr<KaDbSymbolTableIterator> pIt = pTable->newIterator(); !pIt->done(); pIt->step())
  {
    KaSmartPtr<KaDbSymbolTableRecord> pLayer = pIt->getRecord(KaDb::kForRead);
    const KaDbObjectId xrefId = KaDbSymbolTableRecordImpl::xRefBlockId(pLayer.get());
    if (!xrefId.isNull())
      xrefs.insert(xrefId);
  }
  if (xrefs.empty())
    return;
  pRoot->addNested(KaLyNonXrefFilter::createObject().get());
  KaLyLayerFilterPtr pXrefRoot = KaLyXrefRootFilter::createObject();
  pRoot->addNested(pXrefRoot.get());
  for (const KaDbObjectId& id : xrefs)
  {
    KaDbObjectPtr pBlock;
    // A block that cannot be opened loses its filter but does not stop the others.
    if (id.openObject(pBlock, KaDb::kForRead) != eOk)
      continue;
    KaSmartPtr<KaDbSymbolTableRecord> pRecord = KaDbSymbolTableRecord::cast(pBlock.get());
    KaSmartPtr<KaLyXrefFilter> pXref = KaLyXrefFilter::createObject();
    pXref->setXrefId(id);
    if (!pRecord.isNull())
      pXref->setName(pRecord->getName());
    pXrefRoot->addNested(pXref.get());
  }
}

void KaLyLayerFilterManagerImpl::loadNestedFilters(const KaDbObject* pObject, KaLyLayerFilter* pParent,
                                                   KaLyLayerFilterPtr& pCurrent, int depth)
{
  // Called with 0 for the root's own filters, so depth 63 reads the 64th level and depth 64
  // returns at once.
  if (depth >= kMaxNesting)
    return;
  const KaDbObjectId extensionId = pObject->extensionDictionary();
  if (extensionId.isNull())
    return;
  KaSmartPtr<KaDbDictionary> pExtension(extensionId.safeOpenObject(KaDb::kForRead));
  const KaDbObjectId filtersId = pExtension->getAt(KaString(kFilters));
  if (filtersId.isNull())
    return;
  KaSmartPtr<KaDbDictionary> pFilters(filtersId.safeOpenObject(KaDb::kForRead));
  // The reactor is added here and to each xrecord before reading, so erasing an entry that gave no
  // filter also clears the cache.
  pFilters->addReactor(m_pReactor.get());
  for (KaDbDictionaryIteratorPtr pIt = pFilters->newIterator(KaRx::kDictCollated); !pIt->done(); pIt->next())
  {
    // Each stored filter once, however often a crafted drawing lists it.
    if (!m_loaded.insert(pIt->objectId()).second)
      continue;
    KaSmartPtr<KaDbXrecord> pXrecord(pIt->getObject(KaDb::kForRead));
    pXrecord->addReactor(m_pReactor.get());
    bool isCurrent = false;
    KaLyLayerFilterPtr pFilter = readStoredFilter(filerOver(pXrecord.get(), pObject->database()).get(), isCurrent);
    // Filters nested below an unreadable one are left out with it, because the recursion comes
    // after this.
    if (pFilter.isNull())
      continue;
    pParent->addNested(pFilter.get());
    // pCurrent is passed by reference through the whole recursion; with several marks the last one
    // read wins.
    if (isCurrent)
      pCurrent = pFilter;
    loadNestedFilters(pXrecord.get(), pFilter.get(), pCurrent, depth + 1);
  }
}

void KaLyLayerFilterManagerImpl::mergeLegacyFilters(const KaDbDictionary* pExtension, KaLyLayerFilter* pRoot)
{
  KaSmartPtr<KaDbDictionary> pLegacy(pExtension->getAt(KaString(kLegacyFilters)).safeOpenObject(KaDb::kForRead));
  KaLyLayerFilterArray converted;
  for (KaDbDictionaryIteratorPtr pIt = pLegacy->newIterator(KaRx::kDictCollated); !pIt->done(); pIt->next())
  {
    KaSmartPtr<KaDbXrecord> pXrecord(pIt->getObject(KaDb::kForRead));
    pXrecord->addReactor(m_pReactor.get());
    KaLyLegacyLayerFilter legacy;
    if (!legacy.read(filerOver(pXrecord.get(), m_pDb).get()))
      continue;
    KaLyLayerFilterPtr pFilter = KaLyLayerFilter::createObject();
    pFilter->setName(legacy.name());
    if (pFilter->setFilterExpression(legacy.expression()) == eOk)
      converted.append(pFilter);
  }
  // A name match, ignoring case, replaces only the expression, so the existing filter keeps its
  // place and its nested filters. Only the root's direct children are compared, and they include
  // those added by earlier rounds: of two older entries with one name the later gives the
  // expression.
  for (const KaLyLayerFilterPtr& pFilter : converted)
  {
    bool merged = false;
    for (const KaLyLayerFilterPtr& pExisting : pRoot->getNestedFilters())
      if (pExisting->name().iCompare(pFilter->name()) == 0)
      {
        pExisting->setFilterExpression(pFilter->filterExpression());
        merged = true;
        break;
      }
    if (!merged)
      pRoot->addNested(pFilter.get());
  }
}

KaResult KaLyLayerFilterManagerImpl::setFilters(const KaLyLayerFilterPtr& pRoot, const KaLyLayerFilterPtr& pCurrent)
{
  if (!m_pDb)
    throw KaError(eNoDatabase);
  if (pRoot.isNull())
    throw KaError(eNullObjectPointer);
  std::vector<const KaLyLayerFilter*> path;
  // Done before the members change, so a refused tree leaves the cache as it was.
  checkStorable(pRoot.get(), path);
  m_pRoot = pRoot;
  m_pCurrent = pCurrent;
  KaDbObjectPtr pTable = m_pDb->getLayerTableId().safeOpenObject(KaDb::kForWrite);
  saveNestedFilters(pTable.get(), pRoot.get(), pCurrent.get());
  // Erasing the old tree told the reactor; the tree handed in is the drawing's now.
  m_pRoot = pRoot;
  m_pCurrent = pCurrent;
  return eOk;
}

void KaLyLayerFilterManagerImpl::saveNestedFilters(KaDbObject* pObject, const KaLyLayerFilter* pFilter,
                                                   const KaLyLayerFilter* pCurrent)
{
  // The older entries go as well: left in place, they would be merged again at the next load and
  // overwrite expressions changed since.
  if (const KaDbObjectId extensionId = pObject->extensionDictionary(); !extensionId.isNull())
  {
    KaSmartPtr<KaDbDictionary> pExtension(extensionId.safeOpenObject(KaDb::kForWrite));
    eraseEntry(pExtension.get(), kFilters);
    eraseEntry(pExtension.get(), kLegacyFilters);
  }
  KaSmartPtr<KaDbDictionary> pStored;
  for (const KaLyLayerFilterPtr& pNested : pFilter->getNestedFilters())
  {
    if (pNested->dynamicallyGenerated())
      continue;
    // The dictionary is made with the first filter to be stored, so a level with none gets no
    // empty entry.
    if (pStored.isNull())
    {
      pStored = KaDbDictionary::createObject();
      if (pObject->extensionDictionary().isNull())
        pObject->createExtensionDictionary();
      KaSmartPtr<KaDbDictionary> pExtension(pObject->extensionDictionary().safeOpenObject(KaDb::kForWrite));
      pExtension->setAt(KaString(kFilters), pStored.get());
    }
    KaSmartPtr<KaDbXrecord> pXrecord = KaDbXrecord::createObject();
    {
      KaSmartPtr<KaDbXrecDxfFiler> pFiler = filerOver(pXrecord.get(), m_pDb);
      // Compared by address and written first, where readStoredFilter looks for it. If the current
      // filter is generated, null or not in this tree, no mark is written and the next load starts
      // at the root.
      if (pNested.get() == pCurrent)
        pFiler->wrBool(290, true);
      pFiler->wrString(1, pNested->isA()->name());
      pNested->writeTo(pFiler.get());
      pFiler->push();
    }
    pStored->setAt(KaString(L"*A"), pXrecord.get());
    // Recursing after setAt means the xrecord already belongs to the drawing when it needs an
    // extension dictionary of its own.
    saveNestedFilters(pXrecord.get(), pNested.get(), pCurrent);
  }
  pObject->releaseExtensionDictionary();
}
