/*
 * Holds one annotation scale's copy of a multileader's context data and files, audits and copies
 * it. The reading, writing and checking of the context itself is left to KaDbMLeaderImpl's static
 * functions, so this copy and the multileader share one form. The base class's part comes first in
 * each filing method, and readers and writers have to keep that order.
 */
#include "KaDbMLeaderObjectContextData.h"
#include "KaDbMLeaderObjectContextDataImpl.h"

#include "KaDbAuditInfo.h"
#include "KaDbContextDataClassMembers.h"
#include "KaDbDxfFiler.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbObjectContextDataFiling.h"
#include "KaDbMLeaderImpl.h"

KA_CONTEXT_DATA_DEFINE_MEMBERS(KaDbMLeaderObjectContextData, KaDbAnnotScaleObjectContextData,
                               L"AcDbMLeaderObjectContextData", L"ACDB_MLEADEROBJECTCONTEXTDATA_CLASS")

namespace
{
constexpr const wchar_t* kName = L"ACDB_MLEADEROBJECTCONTEXTDATA_CLASS";
} // namespace

KaDbMLeaderObjectContextDataImpl* KaDbMLeaderObjectContextDataImpl::getImpl(const KaDbMLeaderObjectContextData* pData)
{
  return static_cast<KaDbMLeaderObjectContextDataImpl*>(KaDbObjectImpl::getImpl(pData));
}

KaResult KaDbMLeaderObjectContextDataImpl::dwgInContextData(KaDbDwgFiler* pFiler)
{
  // A failure in the base part ends the read here, with m_context as it was.
  if (const KaResult res = KaDbAnnotScaleObjectContextDataImpl::dwgInContextData(pFiler); res != eOk)
    return res;
  return KaDbMLeaderImpl::dwgInContext(m_context, pFiler);
}

void KaDbMLeaderObjectContextDataImpl::dwgOutContextData(KaDbDwgFiler* pFiler) const
{
  // The same order as dwgInContextData(), since nothing in this method marks where the context
  // starts.
  KaDbAnnotScaleObjectContextDataImpl::dwgOutContextData(pFiler);
  KaDbMLeaderImpl::dwgOutContext(m_context, pFiler);
}

void KaDbMLeaderObjectContextDataImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbAnnotScaleObjectContextDataImpl::audit(pAudit);
  const KaString fault = KaDbMLeaderImpl::contextFault(m_context);
  if (fault.isEmpty())
    return;
  kaEntityAuditFinding(pAudit, m_id, kName, fault, KaString(L"cannot be drawn"),
                       KaString(L"set to the data of a multileader without leaders"));
  // The context is replaced whole, not mended field by field: one fault in a single leader drops
  // the content and the other leaders too. Without fixErrors() the fault is reported and the data
  // kept.
  if (pAudit->fixErrors())
    m_context = KaDbMLeader::Context();
}

KaDbMLeaderObjectContextData::KaDbMLeaderObjectContextData()
    : KaDbAnnotScaleObjectContextData(new KaDbMLeaderObjectContextDataImpl)
{
}

const KaDbMLeader::Context& KaDbMLeaderObjectContextData::contextData() const
{
  assertReadEnabled();
  return KaDbMLeaderObjectContextDataImpl::getImpl(this)->m_context;
}

KaResult KaDbMLeaderObjectContextData::setContextData(const KaDbMLeader::Context& context)
{
  // Checked before write access is asserted, so a refused context leaves the object untouched.
  if (!KaDbMLeaderImpl::contextFault(context).isEmpty())
    return eInvalidInput;
  assertWriteEnabled();
  KaDbMLeaderObjectContextDataImpl::getImpl(this)->m_context = context;
  return eOk;
}

void KaDbMLeaderObjectContextData::copyFrom(const KaRxObject* pSource)
{
  if (!pSource)
    return;
  // An exact class match, where the base copy does the work. Any other source has to cast to a
  // multileader, or the call changes nothing.
  if (pSource->isA() == isA())
  {
    KaDbObject::copyFrom(pSource);
    return;
  }
  KaDbMLeaderPtr pLeader = KaDbMLeader::cast(pSource);
  if (pLeader.isNull())
    return;
  assertWriteEnabled();
  KaDbMLeaderObjectContextDataImpl::getImpl(this)->m_context = pLeader->contextData();
}

// The context data's groups straight after the scale's, as the multileader holds them between its braces.
KaResult KaDbMLeaderObjectContextData::dxfInFields(KaDbDxfFiler* pFiler)
{
  if (const KaResult res = KaDbAnnotScaleObjectContextData::dxfInFields(pFiler); res != eOk)
    return res;
  // dxfInContext() counts here the groups it does not know, and the warning below reports the
  // count.
  int skipped = 0;
  // It reads to the end of the object: there is no closing group here.
  KaDbMLeaderImpl::dxfInContext(KaDbMLeaderObjectContextDataImpl::getImpl(this)->m_context, pFiler, skipped);
  kaContextDataWarnSkipped(this, kName, skipped);
  return eOk;
}

void KaDbMLeaderObjectContextData::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  KaDbAnnotScaleObjectContextData::dxfOutFields(pFiler);
  KaDbMLeaderImpl::dxfOutContext(KaDbMLeaderObjectContextDataImpl::getImpl(this)->m_context, pFiler);
}
