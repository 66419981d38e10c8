/*
 * Files, audits and copies an attribute's placement at one annotation scale: text data handled by
 * the base class, then an optional multiline part. The part hangs on the implementation record as
 * m_pMText, where null means the attribute has none. In both file formats a boolean after the text
 * data tells whether the part follows, so readers and writers must keep that order. Callers of
 * mtextData and setMTextData exchange copies, so a later change to their object does not reach the
 * held one.
 */
#include "KaDbMTextAttributeObjectContextData.h"
#include "KaDbMTextAttributeObjectContextDataImpl.h"

#include "KaDbAttribute.h"
#include "KaDbAttributeDefinition.h"
#include "KaDbAttributeTextImpl.h"
#include "KaDbAuditInfo.h"
#include "KaDbContextDataClassMembers.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbMText.h"
#include "KaDbMTextObjectContextDataImpl.h"
#include "KaDbObjectContextDataFiling.h"

KA_CONTEXT_DATA_DEFINE_MEMBERS(KaDbMTextAttributeObjectContextData, KaDbTextObjectContextData,
                               L"AcDbMTextAttributeObjectContextData",
                               L"ACDB_MTEXTATTRIBUTEOBJECTCONTEXTDATA_CLASS")

namespace
{
constexpr const wchar_t* kName = L"ACDB_MTEXTATTRIBUTEOBJECTCONTEXTDATA_CLASS";
using Impl = KaDbMTextAttributeObjectContextDataImpl;

// Expects a part that is there: callers test for null or have just created it.
KaDbMTextObjectContextDataImpl* partOf(const KaDbMTextObjectContextDataPtr& pPart)
{
  return KaDbMTextObjectContextDataImpl::getImpl(pPart.get());
}

// The multiline part's own record of an attribute or definition; null for other objects.
const KaDbAttributeTextImpl* attributeTextOf(const KaRxObject* pSource)
{
  // The static_cast is unchecked and relies on the class test before it. The result is a raw
  // pointer into the source's record, so it is good only while the caller keeps the source alive.
  if (KaDbAttributePtr p = KaDbAttribute::cast(pSource); !p.isNull())
    return static_cast<const KaDbAttributeTextImpl*>(KaDbObjectImpl::getImpl(p.get()));
  if (KaDbAttributeDefinitionPtr p = KaDbAttributeDefinition::cast(pSource); !p.isNull())
    return static_cast<const KaDbAttributeTextImpl*>(KaDbObjectImpl::getImpl(p.get()));
  return nullptr;
}
} // namespace

Impl* Impl::getImpl(const KaDbMTextAttributeObjectContextData* pData)
{
  return static_cast<Impl*>(KaDbObjectImpl::getImpl(pData));
}

KaResult Impl::dwgInContextData(KaDbDwgFiler* pFiler)
{
  if (const KaResult res = KaDbTextObjectContextDataImpl::dwgInContextData(pFiler); res != eOk)
    return res;
  // Drops a part left from an earlier read, so a false flag ends with none.
  m_pMText.release();
  if (!pFiler->rdBool())
    return eOk;
  m_pMText = KaDbMTextObjectContextData::createObject();
  return partOf(m_pMText)->dwgInOwn(pFiler);
}

void Impl::dwgOutContextData(KaDbDwgFiler* pFiler) const
{
  KaDbTextObjectContextDataImpl::dwgOutContextData(pFiler);
  // Written even without a part, because the reader takes one boolean in every case.
  pFiler->wrBool(!m_pMText.isNull());
  if (!m_pMText.isNull())
    partOf(m_pMText)->dwgOutOwn(pFiler);
}

void Impl::audit(KaDbAuditInfo* pAudit)
{
  KaDbTextObjectContextDataImpl::audit(pAudit);
  // The part is in no database, so it is audited with the id and class name of the data that holds
  // it.
  if (!m_pMText.isNull())
    partOf(m_pMText)->auditOwn(pAudit, m_id, kName);
}

// Handing this derived record to the base is what makes the downcast in getImpl valid.
KaDbMTextAttributeObjectContextData::KaDbMTextAttributeObjectContextData() : KaDbTextObjectContextData(new Impl)
{
}

KaDbMTextObjectContextDataPtr KaDbMTextAttributeObjectContextData::mtextData() const
{
  assertReadEnabled();
  const KaDbMTextObjectContextDataPtr& pPart = Impl::getImpl(this)->m_pMText;
  if (pPart.isNull())
    return KaDbMTextObjectContextDataPtr();
  KaDbMTextObjectContextDataPtr pCopy = KaDbMTextObjectContextData::createObject();
  pCopy->copyFrom(pPart.get());
  return pCopy;
}

void KaDbMTextAttributeObjectContextData::setMTextData(const KaDbMTextObjectContextData* pData)
{
  assertWriteEnabled();
  KaDbMTextObjectContextDataPtr& pPart = Impl::getImpl(this)->m_pMText;
  // Released before the null test, so passing null clears the part.
  pPart.release();
  if (!pData)
    return;
  pPart = KaDbMTextObjectContextData::createObject();
  pPart->copyFrom(pData);
}

void KaDbMTextAttributeObjectContextData::copyFrom(const KaRxObject* pSource)
{
  if (!pSource)
    return;
  if (pSource->isA() == isA())
  {
    // The part is an object of its own: copied, never shared.
    const KaDbMTextAttributeObjectContextDataPtr pFrom = KaDbMTextAttributeObjectContextData::cast(pSource);
    // Goes past the text class's copyFrom, which the branch for other sources uses; the part is
    // then replaced by a copy of its own.
    KaDbObject::copyFrom(pSource);
    setMTextData(Impl::getImpl(pFrom.get())->m_pMText.get());
    return;
  }
  KaDbTextObjectContextData::copyFrom(pSource);
  const KaDbAttributeTextImpl* pAttribute = attributeTextOf(pSource);
  // Other sources stop here, and a part already held stays as it was.
  if (!pAttribute)
    return;
  KaDbMTextObjectContextDataPtr& pPart = Impl::getImpl(this)->m_pMText;
  pPart.release();
  const KaSmartPtr<KaDbMText> pMText = pAttribute->multilineAsMText(KaDbEntity::cast(pSource).get());
  if (pMText.isNull())
    return;
  pPart = KaDbMTextObjectContextData::createObject();
  pPart->copyFrom(pMText.get());
}

// The text's groups, then the multiline part's after its flag.
KaResult KaDbMTextAttributeObjectContextData::dxfInFields(KaDbDxfFiler* pFiler)
{
  if (const KaResult res = KaDbTextObjectContextData::dxfInFields(pFiler); res != eOk)
    return res;
  Impl* pImpl = Impl::getImpl(this);
  pImpl->m_pMText.release();
  // Without this subclass section the text data stands alone and the read still succeeds.
  if (!pFiler->atSubclassData(L"AcDbMTextAttributeObjectContextData"))
    return eOk;
  int skipped = 0;
  // The callback adds to skipped while this += is being evaluated. C++17 evaluates the right side
  // first, so both counts are kept: 2 from the part and 1 returned here give 3.
  skipped += kaContextDataReadGroups(pFiler, [&](int code) {
    if (code != 290)
      return false;
    // The flag's value is read first even if a part exists; a repeated true flag does not start a
    // second one.
    if (pFiler->rdBool() && pImpl->m_pMText.isNull())
    {
      pImpl->m_pMText = KaDbMTextObjectContextData::createObject();
      skipped += partOf(pImpl->m_pMText)->dxfInOwn(pFiler);
    }
    return true;
  });
  if (!pImpl->m_pMText.isNull() && partOf(pImpl->m_pMText)->m_columnCount < 0)
  {
    // Warns before the reset because the message formats the old value: -3 is reported as -3, then
    // becomes 0.
    kaEntityWarn(this, kName,
                 KaString().format(L"column count %d read as 0", partOf(pImpl->m_pMText)->m_columnCount));
    partOf(pImpl->m_pMText)->m_columnCount = 0;
  }
  kaContextDataWarnSkipped(this, kName, skipped);
  return eOk;
}

void KaDbMTextAttributeObjectContextData::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  KaDbTextObjectContextData::dxfOutFields(pFiler);
  const Impl* pImpl = Impl::getImpl(this);
  pFiler->wrSubclassMarker(L"AcDbMTextAttributeObjectContextData");
  // The flag must precede the part's groups, since reading 290 as true is what starts the part's
  // own reader.
  pFiler->wrBool(290, !pImpl->m_pMText.isNull());
  if (!pImpl->m_pMText.isNull())
    partOf(pImpl->m_pMText)->dxfOutOwn(pFiler);
}
