/*
 * Settles text styles that objects hold only by name, by looking the name up in the drawing's text
 * style table. A resolver is created with the object and the name; resolve, which needs the table
 * in place, opens the object again and sets the style. auditCarried makes the same lookup for a
 * name still carried at audit, but only returns the id and leaves the setting to its caller.
 */
#include "KaDbTextStyleDxfLoadResolver.h"

#include "KaDbDatabase.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbHostAppServices.h"
#include "KaDbSymbolTable.h"
#include "KaDbText.h"
#include "KaDbTextImpl.h"
#include "KaRxObjectImpl.h"

KaSmartPtr<KaDbTextStyleDxfLoadResolver> KaDbTextStyleDxfLoadResolver::createObject(KaDbObject* pText,
                                                                                    const KaString& styleName)
{
  KaSmartPtr<KaDbTextStyleDxfLoadResolver> p = KaRxObjectImpl<KaDbTextStyleDxfLoadResolver>::createObject();
  p->m_pPending = pText;
  p->m_name = styleName;
  return p;
}

KaSmartPtr<KaDbTextStyleDxfLoadResolver> KaDbTextStyleDxfLoadResolver::createObject(KaDbObject* pObject,
                                                                                    const KaString& styleName,
                                                                                    const wchar_t* dxfName, Assign assign)
{
  KaSmartPtr<KaDbTextStyleDxfLoadResolver> p = createObject(pObject, styleName);
  // Kept as a bare pointer, so the characters must outlive the resolver, as a literal does.
  p->m_dxfName = dxfName;
  p->m_assign = assign;
  return p;
}

void KaDbTextStyleDxfLoadResolver::resolve()
{
  // The id is taken first because the pointer is let go before the object is opened again for
  // write.
  const KaDbObjectId id = m_pPending.isNull() ? KaDbObjectId() : m_pPending->objectId();
  m_pPending.release();
  if (id.isNull() || id.isErased())
    return;
  KaDbObjectPtr pText = id.safeOpenObject(KaDb::kForWrite);
  // Without m_assign the object is cast to KaDbText below, so anything else has to stop here.
  if (pText.isNull() || (!m_assign && KaDbText::cast(pText.get()).isNull()))
    return;
  KaDbDatabase* pDb = pText->database();
  KaSmartPtr<KaDbSymbolTable> pTable =
      pDb ? KaDbSymbolTable::cast(pDb->getTextStyleTableId().openObject(KaDb::kForRead).get()) : KaSmartPtr<KaDbSymbolTable>();
  // Styles carried as read: the name as read stays.
  if (pTable.isNull())
    return;
  KaDbObjectId style = pTable->getAt(m_name);
  if (style.isNull())
  {
    style = pDb->getTextStyleStandardId();
    if (KaDbHostAppServices* pHost = pDb->appServices())
      pHost->warning(KaString(m_dxfName) + L" handle " + id.getHandle().ascii() + L": text style \"" + m_name +
                     L"\" is not in the drawing, STANDARD taken");
  }
  // A null style goes straight to m_styleId: setResolvedStyle would drop the name, which is still
  // needed to find the style.
  if (m_assign)
    m_assign(pText.get(), style);
  else if (KaDbTextImpl* pImpl = KaDbTextImpl::getImpl(static_cast<KaDbText*>(pText.get())); !style.isNull())
    pImpl->setResolvedStyle(style);
  else
    pImpl->m_styleId = style;
}

KaDbObjectId KaDbTextStyleDxfLoadResolver::auditCarried(KaDbAuditInfo* pAudit, KaDbDatabase* pDb, const KaDbObjectId& id,
                                                        const wchar_t* dxfName, const KaString& name)
{
  KaSmartPtr<KaDbSymbolTable> pTable =
      pDb ? KaDbSymbolTable::cast(pDb->getTextStyleTableId().openObject(KaDb::kForRead).get()) : KaSmartPtr<KaDbSymbolTable>();
  if (pTable.isNull() || !pAudit)
    return KaDbObjectId();
  if (const KaDbObjectId style = pTable->getAt(name); !style.isNull())
    return style;
  // Checked ahead of the finding, so STANDARD is reported as taken only when there is one to take.
  const KaDbObjectId standard = pDb->getTextStyleStandardId();
  if (standard.isNull())
    return KaDbObjectId();
  // Other programs refuse a text whose style the drawing does not hold.
  kaEntityAuditFinding(pAudit, id, dxfName, L"text style \"" + name + L"\"", KaString(L"not in the drawing"),
                       KaString(L"STANDARD taken"));
  return standard;
}
