/*
 * Keeps an object's data as two lists of values, the kind's section and its own, and leaves their
 * reading, checking and assignment to a layout for each. For a DXF read, startDxfRead empties both
 * lists, dxfReadOwn passes each group to the current section's layout, and dxfReadComplete then
 * tells whether both are whole.
 */
#include "KaDbLaidOutObject.h"
#include "KaDbLaidOutObjectImpl.h"

#include "KaDbDxfFiler.h"
#include "KaError.h"

// The layouts are held by reference and the name by pointer, so they must outlive the object.
KaDbLaidOutObjectImpl::KaDbLaidOutObjectImpl(const KaDbViewStyleLayout& base, const KaDbViewStyleLayout& own,
                                             std::size_t description, const wchar_t* dxfName)
    : m_baseLayout(base), m_ownLayout(own), m_description(description), m_dxfName(dxfName),
      m_base(base.defaults()), m_own(own.defaults())
{
}

// Unchecked cast: the object passed must be a KaDbLaidOutObject.
KaDbLaidOutObjectImpl* KaDbLaidOutObjectImpl::getImpl(const KaDbObject* pObject)
{
  return static_cast<KaDbLaidOutObjectImpl*>(KaDbObjectImpl::getImpl(pObject));
}

void KaDbLaidOutObjectImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbObjectImpl::audit(pAudit);
  m_baseLayout.audit(m_base, pAudit, m_id, m_dxfName);
  m_ownLayout.audit(m_own, pAudit, m_id, m_dxfName);
}

bool KaDbLaidOutObjectImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  // An object without a kind's section reads its own after its one marker.
  if (m_read.section == 0 && m_baseLayout.count() != 0)
    return m_baseLayout.dxfRead(m_base, pFiler, groupCode);
  // A group the own section cannot place stops the read with an exception, whereas the kind's
  // section answers false.
  if (!m_ownLayout.dxfRead(m_own, pFiler, groupCode))
    throw KaError(eNotImplementedYet, KaString().format(L"%ls groups in another order (group %d)", m_dxfName, groupCode));
  return true;
}

void KaDbLaidOutObjectImpl::startDxfRead()
{
  // Emptied rather than set to the layouts' defaults, so that a default cannot pass for a field
  // that was read.
  m_base = KaDbViewStyleLayout::Values();
  m_own = KaDbViewStyleLayout::Values();
}

bool KaDbLaidOutObjectImpl::dxfReadComplete() const
{
  return m_baseLayout.complete(m_base) && m_ownLayout.complete(m_own);
}

KaDbLaidOutObject::KaDbLaidOutObject(KaDbLaidOutObjectImpl* pImpl) : KaDbObject(pImpl) {}

KaString KaDbLaidOutObject::description() const
{
  assertReadEnabled();
  const KaDbLaidOutObjectImpl* p = KaDbLaidOutObjectImpl::getImpl(this);
  // The description is one value of the kind's section; an index past its end gives an empty
  // string.
  return p->m_description < p->m_base.values.size() ? p->m_base.values[p->m_description].text : KaString();
}

void KaDbLaidOutObject::setDescription(const KaString& description)
{
  assertWriteEnabled();
  KaDbLaidOutObjectImpl* p = KaDbLaidOutObjectImpl::getImpl(this);
  if (p->m_description < p->m_base.values.size())
  {
    p->m_base.values[p->m_description].text = description;
    p->m_base.values[p->m_description].present = true;
  }
}

const KaDbViewStyleLayout& KaDbLaidOutObject::ownLayout() const
{
  return KaDbLaidOutObjectImpl::getImpl(this)->m_ownLayout;
}

KaDbViewStyleLayout::Values KaDbLaidOutObject::fields() const
{
  assertReadEnabled();
  return KaDbLaidOutObjectImpl::getImpl(this)->m_own;
}

KaResult KaDbLaidOutObject::setFields(const KaDbViewStyleLayout::Values& values)
{
  if (values.values.size() != ownLayout().count())
    return eInvalidInput;
  assertWriteEnabled();
  KaDbLaidOutObjectImpl* p = KaDbLaidOutObjectImpl::getImpl(this);
  // A right count is not the whole test: the layout's own answer is passed on.
  return p->m_ownLayout.assign(p->m_own, values);
}
