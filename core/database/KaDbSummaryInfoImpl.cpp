/*
 * Keeps the custom properties of a summary as an ordered list of key and value pairs and takes
 * over a whole summary from another object. Calls by key go through findKey, a linear scan, and
 * act on the first match alone. Calls by index use the position in the list. Adding by key and
 * value does not look for the key first, so duplicates can arise, while setting by key changes the
 * first match or appends a new pair.
 */
#include "KaDbSummaryInfoImpl.h"

KaDbSummaryInfoImpl::KaDbSummaryInfoImpl() = default;
KaDbSummaryInfoImpl::~KaDbSummaryInfoImpl() = default;

int KaDbSummaryInfoImpl::findKey(const KaString& key) const
{
  for (std::size_t i = 0; i < m_custom.size(); ++i)
    if (m_custom[i].first.iCompare(key.c_str()) == 0)
      return static_cast<int>(i);
  return -1;
}

void KaDbSummaryInfoImpl::checkIndex(int index) const
{
  if (index < 0 || static_cast<std::size_t>(index) >= m_custom.size())
    throw KaError(eInvalidIndex);
}

int KaDbSummaryInfoImpl::numCustomInfo() const
{
  return static_cast<int>(m_custom.size());
}

void KaDbSummaryInfoImpl::addCustomSummaryInfo(const KaString& key, const KaString& value)
{
  m_custom.emplace_back(key, value);
}

void KaDbSummaryInfoImpl::deleteCustomSummaryInfo(int index)
{
  checkIndex(index);
  m_custom.erase(m_custom.begin() + index);
}

bool KaDbSummaryInfoImpl::deleteCustomSummaryInfo(const KaString& key)
{
  const int index = findKey(key);
  if (index < 0)
    return false;
  // Later pairs with the same key stay: deleting A from A=1, B=2, a=3 leaves B=2, a=3, and the
  // next lookup of A finds 3.
  m_custom.erase(m_custom.begin() + index);
  return true;
}

void KaDbSummaryInfoImpl::getCustomSummaryInfo(int index, KaString& key, KaString& value) const
{
  checkIndex(index);
  key = m_custom[static_cast<std::size_t>(index)].first;
  value = m_custom[static_cast<std::size_t>(index)].second;
}

void KaDbSummaryInfoImpl::setCustomSummaryInfo(int index, const KaString& key, const KaString& value)
{
  if (index < 0)
    throw KaError(eInvalidIndex);
  // Unlike the other calls by index, this one grows the list: with two pairs, index 4 makes five,
  // and positions 2 and 3 hold empty pairs.
  if (static_cast<std::size_t>(index) >= m_custom.size())
    m_custom.resize(static_cast<std::size_t>(index) + 1);
  m_custom[static_cast<std::size_t>(index)] = Pair(key, value);
}

bool KaDbSummaryInfoImpl::getCustomSummaryInfo(const KaString& key, KaString& value) const
{
  const int index = findKey(key);
  if (index < 0)
  {
    value.empty();
    return false;
  }
  value = m_custom[static_cast<std::size_t>(index)].second;
  return true;
}

void KaDbSummaryInfoImpl::setCustomSummaryInfo(const KaString& key, const KaString& value)
{
  const int index = findKey(key);
  if (index < 0)
    m_custom.emplace_back(key, value);
  else
    m_custom[static_cast<std::size_t>(index)].second = value;
}

void KaDbSummaryInfoImpl::copyFrom(const KaRxObject* pSource)
{
  if (!pSource)
    throw KaError(eNullObjectPointer);
  KaDbDatabaseSummaryInfoPtr pOther = KaDbDatabaseSummaryInfo::cast(pSource);
  if (pOther.isNull())
    throw KaError(eNotThatKindOfClass);
  if (pOther.get() == this)
    return;
  // Everything is gathered first, so a failure leaves this object as it was.
  std::vector<Pair> custom;
  const int count = pOther->numCustomInfo();
  // A negative count turned into std::size_t would be a huge reserve request, so it counts as
  // none.
  custom.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
  for (int i = 0; i < count; ++i)
  {
    Pair pair;
    pOther->getCustomSummaryInfo(i, pair.first, pair.second);
    custom.push_back(std::move(pair));
  }
  setTitle(pOther->getTitle());
  setSubject(pOther->getSubject());
  setAuthor(pOther->getAuthor());
  setKeywords(pOther->getKeywords());
  setComments(pOther->getComments());
  setLastSavedBy(pOther->getLastSavedBy());
  setRevisionNumber(pOther->getRevisionNumber());
  setHyperlinkBase(pOther->getHyperlinkBase());
  m_custom = std::move(custom);
}
