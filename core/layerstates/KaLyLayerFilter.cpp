/*
 * Implements layer filters as a public class that forwards to a record holding name, nesting and
 * expression. The public object passes itself along where the record must set a parent or call an
 * overridable setter. A test climbs to the parents first and then evaluates the parsed tree.
 * Parents hold nested filters by smart pointer while these point back by raw pointer, so nesting,
 * removal and destruction must keep the back pointers right.
 */
#include "KaLyLayerFilter.h"

#include "KaDbDxfFiler.h"
#include "KaDbLayerTableRecord.h"
#include "KaLyLayerFilterImpl.h"
#include "KaLySystemInternals.h"
#include "KaRxObjectImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaLyLayerFilter, KaRxObject,
                           return KaRxObjectPtr(KaRxObjectImpl<KaLyLayerFilter>::createObject().get()););

bool KaLyLayerFilterImpl::setName(const KaString& name)
{
  // One such character refuses the whole name. readItems() ignores the answer, so a stored name of
  // that kind leaves the current one in place.
  if (name.str().find_first_of(L"<>/\\\":;?*|,=`") != std::wstring::npos)
    return false;
  m_name = name;
  return true;
}

void KaLyLayerFilterImpl::addNested(KaLyLayerFilter* pThis, KaLyLayerFilter* pFilter)
{
  // A filter nested under itself would make every test of a layer climb its parents for ever; it is not added.
  for (const KaLyLayerFilter* p = pThis; p; p = p->parent())
    if (p == pFilter)
      return;
  m_nested.append(KaLyLayerFilterPtr(pFilter));
  KaLySystemInternals::getImpl(pFilter)->setParent(pThis);
}

void KaLyLayerFilterImpl::removeNested(KaLyLayerFilter* pFilter)
{
  // Cleared before the entry goes, since the array may hold the last reference to the filter.
  KaLySystemInternals::getImpl(pFilter)->setParent(nullptr);
  for (KaLyLayerFilterArray::size_type i = 0; i < m_nested.length(); ++i)
    if (m_nested[i].get() == pFilter)
    {
      m_nested.removeAt(i);
      return;
    }
}

bool KaLyLayerFilterImpl::parentPasses(const KaDbLayerTableRecord* pLayer) const
{
  // The parent's filter() tests its own parent in turn, so a refusal anywhere above ends the test.
  return !m_pParent || m_pParent->filter(pLayer);
}

bool KaLyLayerFilterImpl::filter(const KaDbLayerTableRecord* pLayer) const
{
  if (!parentPasses(pLayer))
    return false;
  if (!m_pTree)
    return true;
  // A filter read from a filer uses that filer's database; otherwise the layer's own is taken.
  return m_pTree->filter(pLayer, m_pDb ? m_pDb : pLayer->database());
}

KaResult KaLyLayerFilterImpl::setFilterExpression(const KaString& text, KaLyFilterExprParser::Outcome* pWhy)
{
  KaLyFilterExprParser::Outcome outcome;
  if (text.isEmpty())
  {
    m_pTree.reset();
    m_expression.empty();
  }
  else if (std::unique_ptr<KaLyBoolExprImpl> pTree = KaLyFilterExprParser::parse(text, outcome))
  {
    // Tree and text are replaced together and only after a successful parse, so they always match.
    m_pTree = std::move(pTree);
    m_expression = text;
  }
  if (pWhy)
    *pWhy = outcome;
  return outcome.result;
}

void KaLyLayerFilterImpl::readItems(KaLyLayerFilter* pThis, KaDbDxfFiler* pFiler,
                                    const std::function<void(int code)>& other)
{
  KaString text;
  while (!pFiler->atEOF())
  {
    switch (const int code = pFiler->nextItem())
    {
    case 300:
      pFiler->rdString(text);
      pThis->setName(text);
      break;
    // The value is read and dropped to move past it.
    case 90:
      pFiler->rdInt32();
      break;
    // The value is still unread here; the callback reads it if it knows the code.
    default:
      other(code);
      break;
    }
  }
}

KaResult KaLyLayerFilterImpl::readFrom(KaLyLayerFilter* pThis, KaDbDxfFiler* pFiler)
{
  readItems(pThis, pFiler, [&](int code) {
    if (code != 301)
      return;
    KaString text;
    pFiler->rdString(text);
    // The result is ignored: a stored expression that does not parse leaves the previous one, and
    // reading still answers eOk.
    pThis->setFilterExpression(text);
  });
  m_pDb = pFiler->database();
  return eOk;
}

void KaLyLayerFilterImpl::writeTo(KaDbDxfFiler* pFiler) const
{
  pFiler->wrInt32(90, 1);
  pFiler->wrName(300, m_name);
  pFiler->wrString(301, m_expression);
}

KaLyLayerFilter::KaLyLayerFilter() : m_pImpl(new KaLyLayerFilterImpl) {}

// Leaves the record null. The derived class must install one before any forwarded call, as those
// use it unchecked.
KaLyLayerFilter::KaLyLayerFilter(KaLySystemInternals*) {}

// The record may still be null here. A nested filter since added elsewhere has another parent,
// which is left alone.
KaLyLayerFilter::~KaLyLayerFilter()
{
  // The nested filters outlive this one when others hold them: they must not point back here.
  if (m_pImpl)
    for (const KaLyLayerFilterPtr& pNested : m_pImpl->getNestedFilters())
      if (pNested->parent() == this)
        KaLySystemInternals::getImpl(pNested.get())->setParent(nullptr);
  delete m_pImpl;
}

KaString KaLyLayerFilter::name() const { return m_pImpl->name(); }
bool KaLyLayerFilter::setName(const KaString& name) { return m_pImpl->setName(name); }
KaLyLayerFilter* KaLyLayerFilter::parent() const { return m_pImpl->parent(); }
const KaLyLayerFilterArray& KaLyLayerFilter::getNestedFilters() const { return m_pImpl->getNestedFilters(); }
void KaLyLayerFilter::addNested(KaLyLayerFilter* pFilter) { m_pImpl->addNested(this, pFilter); }
void KaLyLayerFilter::removeNested(KaLyLayerFilter* pFilter) { m_pImpl->removeNested(pFilter); }
bool KaLyLayerFilter::isIdFilter() const { return m_pImpl->isIdFilter(); }
bool KaLyLayerFilter::filter(const KaDbLayerTableRecord* pLayer) const { return m_pImpl->filter(pLayer); }
KaString KaLyLayerFilter::filterExpression() const { return m_pImpl->filterExpression(); }

KaResult KaLyLayerFilter::setFilterExpression(const KaString& text, KaLyFilterExprParser::Outcome* pWhy)
{
  return m_pImpl->setFilterExpression(text, pWhy);
}

bool KaLyLayerFilter::compareTo(const KaLyLayerFilter* pOther) const
{
  // Each filter has its own record, so equal record pointers mean the same filter.
  return pOther && KaLySystemInternals::getImpl(pOther) == m_pImpl;
}

KaResult KaLyLayerFilter::readFrom(KaDbDxfFiler* pFiler) { return m_pImpl->readFrom(this, pFiler); }
void KaLyLayerFilter::writeTo(KaDbDxfFiler* pFiler) const { m_pImpl->writeTo(pFiler); }
const KaLyBoolExpr* KaLyLayerFilter::filterExpressionTree() const { return m_pImpl->filterExpressionTree(); }
