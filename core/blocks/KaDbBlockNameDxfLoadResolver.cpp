/*
 * Gathers the inserts that share one block name and, in resolve(), points them at one record. The
 * first insert that still opens supplies the database in which missingBlock() finds or makes the
 * block, and the rest reuse its id. The list is emptied afterwards, so a second call changes
 * nothing.
 */
#include "KaDbBlockNameDxfLoadResolver.h"

#include "KaDbAuditInfo.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockReferenceImpl.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaDbObjectNames.h"
#include "KaRxObjectImpl.h"

KaSmartPtr<KaDbBlockNameDxfLoadResolver> KaDbBlockNameDxfLoadResolver::createObject(const KaDbObjectId& reference,
                                                                                    const KaString& name,
                                                                                    KaDbAuditInfo* pAudit)
{
  KaSmartPtr<KaDbBlockNameDxfLoadResolver> p = KaRxObjectImpl<KaDbBlockNameDxfLoadResolver>::createObject();
  p->m_references.push_back(reference);
  p->m_name = name;
  p->m_pAudit = pAudit;
  return p;
}

void KaDbBlockNameDxfLoadResolver::resolve()
{
  KaDbObjectId block;
  for (const KaDbObjectId& id : m_references)
  {
    if (id.isNull() || id.isErased())
      continue;
    KaDbBlockReferencePtr pReference = KaDbBlockReference::cast(id.safeOpenObject(KaDb::kForWrite).get());
    KaDbDatabase* pDb = pReference.isNull() ? nullptr : pReference->database();
    if (!pDb)
      continue;
    if (block.isNull())
    {
      KaString made;
      block = KaDbBlockReferenceImpl::missingBlock(pDb, m_name, &made);
      if (block.isNull())
        return;
      // Stays empty when the table already had the block, so only a new one is reported. If "*U"
      // was made as "*U7", the text gains " as *U7".
      if (!made.isEmpty())
      {
        KaDbHostAppServices* pHost = pDb->appServices();
        const KaString missing = pHost ? pHost->formatMessage(770, m_name.c_str())
                                       : L"BlockTableRecord " + m_name + L" is missing";
        KaString created = pHost ? pHost->formatMessage(581) : KaString(L"Created");
        if (made != m_name)
          created += L" as " + made;
        if (m_pAudit)
        {
          m_pAudit->errorsFound(1);
          m_pAudit->errorsFixed(1);
          m_pAudit->printError(pReference.get(), missing, pHost ? pHost->formatMessage(563) : KaString(L"Invalid"),
                               created);
        }
        else if (pHost)
          pHost->warning(kaDbGetWarningName(id) + L": " + missing + L" - " + created);
      }
    }
    // This also drops the name the insert held and adds the insert to the block's list of
    // references.
    pReference->setBlockTableRecord(block);
  }
  m_references.clear();
}
