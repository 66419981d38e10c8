/*
 * Holds the state common to all context data: a version, three flags and the context. The public
 * methods reach it through getImpl, and the flag accessors first assert read or write access.
 * Filing handles the KaDbObject fields first and then calls the implementation's virtual
 * dwgInContextData or dwgOutContextData, where a derived kind adds its own fields. The context
 * itself is not among the fields filed here.
 */
#include "KaDbObjectContextData.h"

#include "KaDbDwgFiler.h"
#include "KaDbObjectContextDataImpl.h"

// Abstract: only the kinds that derive from it are made.
KA_RX_DEFINE_TABLE_MEMBERS(KaDbObjectContextData, KaDbObject, return KaRxObjectPtr(););

KaDbObjectContextDataImpl* KaDbObjectContextDataImpl::getImpl(const KaDbObjectContextData* pData)
{
  // The cast is unchecked; it relies on the constructor accepting only a
  // KaDbObjectContextDataImpl.
  return static_cast<KaDbObjectContextDataImpl*>(KaDbObjectImpl::getImpl(pData));
}

KaResult KaDbObjectContextDataImpl::dwgInContextData(KaDbDwgFiler* pFiler)
{
  m_version = pFiler->rdInt16();
  m_isDefault = pFiler->rdBool();
  // Must mirror the condition and order in dwgOutContextData, or every later field would be read
  // from the wrong place. With a file filer the flag is not in the data and keeps the value it
  // had.
  if (pFiler->filerType() != KaDb::kFileFiler)
    m_fileToExtensionDictionary = pFiler->rdBool();
  return eOk;
}

void KaDbObjectContextDataImpl::dwgOutContextData(KaDbDwgFiler* pFiler) const
{
  pFiler->wrInt16(m_version);
  pFiler->wrBool(m_isDefault);
  if (pFiler->filerType() != KaDb::kFileFiler)
    pFiler->wrBool(m_fileToExtensionDictionary);
}

KaDbObjectContextData::KaDbObjectContextData(KaDbObjectContextDataImpl* pImpl) : KaDbObject(pImpl)
{
}

bool KaDbObjectContextData::fileToExtensionDictionary() const
{
  assertReadEnabled();
  return KaDbObjectContextDataImpl::getImpl(this)->m_fileToExtensionDictionary;
}

void KaDbObjectContextData::setFileToExtensionDictionary(bool on)
{
  assertWriteEnabled();
  KaDbObjectContextDataImpl::getImpl(this)->m_fileToExtensionDictionary = on;
}

bool KaDbObjectContextData::isDefaultContextData() const
{
  assertReadEnabled();
  return KaDbObjectContextDataImpl::getImpl(this)->m_isDefault;
}

void KaDbObjectContextData::setIsDefault(bool on)
{
  assertWriteEnabled();
  KaDbObjectContextDataImpl::getImpl(this)->m_isDefault = on;
}

bool KaDbObjectContextData::isModified() const
{
  assertReadEnabled();
  return KaDbObjectContextDataImpl::getImpl(this)->m_modified;
}

void KaDbObjectContextData::setModified(bool on)
{
  assertWriteEnabled();
  KaDbObjectContextDataImpl::getImpl(this)->m_modified = on;
}

KaResult KaDbObjectContextData::dwgInContextData(KaDbDwgFiler* pFiler)
{
  return KaDbObjectContextDataImpl::getImpl(this)->dwgInContextData(pFiler);
}

void KaDbObjectContextData::dwgOutContextData(KaDbDwgFiler* pFiler) const
{
  KaDbObjectContextDataImpl::getImpl(this)->dwgOutContextData(pFiler);
}

KaDbObjectContextPtr KaDbObjectContextData::context() const
{
  return KaDbObjectContextDataImpl::getImpl(this)->m_pContext;
}

bool KaDbObjectContextData::matchesContext(const KaDbObjectContext* pContext) const
{
  const KaDbObjectContextPtr pOwn = context();
  // Two different context objects match when their identifiers are equal; a null on either side
  // never matches, not even another null.
  return !pOwn.isNull() && pContext && pOwn->uniqueIdentifier() == pContext->uniqueIdentifier();
}

void KaDbObjectContextData::setContext(const KaDbObjectContext* pContext)
{
  // The smart pointer takes non-const objects, hence the cast; nothing is changed in the context
  // here.
  KaDbObjectContextDataImpl::getImpl(this)->m_pContext = KaDbObjectContextPtr(const_cast<KaDbObjectContext*>(pContext));
}

void KaDbObjectContextData::setContextToNull()
{
  KaDbObjectContextDataImpl::getImpl(this)->m_pContext.release();
}

KaResult KaDbObjectContextData::dwgInFields(KaDbDwgFiler* pFiler)
{
  // After a failure in the base fields the context data is not read, and the error goes back as it
  // is.
  if (const KaResult res = KaDbObject::dwgInFields(pFiler); res != eOk)
    return res;
  return dwgInContextData(pFiler);
}

void KaDbObjectContextData::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  KaDbObject::dwgOutFields(pFiler);
  dwgOutContextData(pFiler);
}
