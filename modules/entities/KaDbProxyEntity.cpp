/*
 * Gives an entity proxy its filing, its audit and its checked accessors around the KaDbProxyData
 * in its Impl. The class description lists one marker and one custom step, and the kadbDescribed
 * calls run these for DWG both ways and for DXF writing. DXF reading goes group by group through
 * dxfReadData and dxfReadOwn instead. The graphics stay with the entity base and are handed to
 * KaDbProxyData for DXF.
 */
#include "KaDbProxyEntity.h"
#include "KaDbProxyEntityImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

namespace
{
// Declared ahead because the constexpr steps below need their addresses, while their bodies need
// the description's class complete.
KaResult dwgInProxy(KaDbProxyEntity* pProxy, KaDbDwgFiler* pFiler);
void dwgOutProxy(const KaDbProxyEntity* pProxy, KaDbDwgFiler* pFiler);
void dxfOutProxy(const KaDbProxyEntity* pProxy, KaDbDxfFiler* pFiler);
} // namespace

// DXF: class numbers, graphics (92, from 2010 160, and 310), data (93 bits, 310), the references, end mark
// (94), drawing format (95) and original data format (70) where the file gave them. DWG: the same fields.
template <>
struct KaDbClassDescription<KaDbProxyEntity>
{
  using Base = KaDbEntity;
  using Impl = KaDbProxyEntityImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr bool kDxfReadApart = true;
  // The null slot is the DXF reader: with kDxfReadApart set, the groups are taken by dxfReadOwn.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbProxyEntity"), kaCustom<KaDbProxyEntity>("proxy data", dwgInProxy, dwgOutProxy, nullptr, dxfOutProxy));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbProxyEntity, KaDbEntity, L"AcDbProxyEntity", L"ACAD_PROXY_ENTITY", KaDb::kDHL_R13, 0, 0, L"ObjectDBX Classes", 0)

namespace
{
KaResult dwgInProxy(KaDbProxyEntity* pProxy, KaDbDwgFiler* pFiler)
{
  KaDbProxyData& data = KaDbProxyEntityImpl::getImpl(pProxy)->m_proxy;
  // A file holds the bits in its own streams, up to the end of the object; other filers carry the
  // plain fields that dwgOut wrote. dwgOutProxy must choose by the same test. Bad input leaves by
  // a thrown KaError, so the result here is eOk.
  if (pFiler->filerType() == KaDb::kFileFiler)
    data.dwgInFile(pFiler, true);
  else
    data.dwgIn(pFiler);
  return eOk;
}

void dwgOutProxy(const KaDbProxyEntity* pProxy, KaDbDwgFiler* pFiler)
{
  const KaDbProxyData& data = KaDbProxyEntityImpl::getImpl(pProxy)->m_proxy;
  if (pFiler->filerType() == KaDb::kFileFiler)
  {
    data.nameProxyForm(pProxy, pFiler, nullptr);
    const KaString note = data.dwgOutFile(pFiler);
    // The controller test keeps trial writes silent, as nameProxyForm does for its own warnings.
    if (!note.isEmpty() && pFiler->controller())
      kaEntityWarn(pProxy, L"ACAD_PROXY_ENTITY", note);
  }
  else
    data.dwgOut(pFiler);
}

void dxfOutProxy(const KaDbProxyEntity* pProxy, KaDbDxfFiler* pFiler)
{
  KaDbProxyEntityImpl::getImpl(pProxy)->m_proxy.nameProxyForm(pProxy, nullptr, pFiler);
  // The graphics are passed by address, which also tells dxfOut that this is an entity; a null
  // there leaves the graphics groups out.
  KaDbProxyEntityImpl::getImpl(pProxy)->m_proxy.dxfOut(pFiler, &KaDbEntityImpl::getImpl(pProxy)->grData());
}
} // namespace

KaDbProxyEntityImpl* KaDbProxyEntityImpl::getImpl(const KaDbProxyEntity* pObject)
{
  return static_cast<KaDbProxyEntityImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbProxyEntityImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  // Files of R13 name the proxy's subclass AcDbZombieEntity: read as ours.
  KaDbDxfReadState& read = kadbDxfReadApartState(this);
  // A negative section means that no subclass marker has been accepted yet, so later 100 groups go
  // straight to the shared reader.
  if (groupCode == 100 && read.section < 0)
  {
    auto* pDxf = static_cast<KaDbDxfFiler*>(pFiler);
    if (pDxf->rdString() == L"AcDbZombieEntity")
    {
      // Section 0 is the first marker of kSteps, AcDbProxyEntity; setting it by hand makes the
      // groups that follow count as the proxy's.
      read.section = 0;
      return 0;
    }
    // The name was consumed by the comparison. It is pushed back and fetched again, so that the
    // shared reader finds the 100 group unread.
    pDxf->pushBackItem();
    pDxf->nextItem();
  }
  return kaEntityDxfReadData<KaDbProxyEntity>(this, pFiler, groupCode, pData);
}

bool KaDbProxyEntityImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  return m_proxy.dxfRead(pFiler, groupCode, &grDataForWrite());
}

void KaDbProxyEntityImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbEntityImpl::audit(pAudit);
  // Findings are reported in both modes; the count is changed only when the audit fixes errors.
  for (const KaString& found : m_proxy.repair(pAudit->fixErrors()))
    kaEntityAuditFinding(pAudit, m_id, L"ACAD_PROXY_ENTITY", found, KaString(L"data"), KaString(L"repaired"));
}

KaDbProxyEntity::KaDbProxyEntity() : KaDbEntity(new KaDbProxyEntityImpl)
{
}

KaInt32 KaDbProxyEntity::applicationClassId() const
{
  assertReadEnabled();
  return KaDbProxyEntityImpl::getImpl(this)->m_proxy.m_applicationClassId;
}

KaInt64 KaDbProxyEntity::dataBitSize() const
{
  assertReadEnabled();
  return KaDbProxyEntityImpl::getImpl(this)->m_proxy.m_dataBits;
}

KaBinaryData KaDbProxyEntity::data() const
{
  assertReadEnabled();
  return KaDbProxyEntityImpl::getImpl(this)->m_proxy.m_data;
}

std::vector<KaDbProxyData::Reference> KaDbProxyEntity::references() const
{
  assertReadEnabled();
  return KaDbProxyEntityImpl::getImpl(this)->m_proxy.m_references;
}

KaInt16 KaDbProxyEntity::originalDataFormat() const
{
  assertReadEnabled();
  return KaDbProxyEntityImpl::getImpl(this)->m_proxy.m_originalFormat;
}

KaResult KaDbProxyEntity::setData(KaInt32 applicationClassId, const KaBinaryData& data, KaInt64 bitSize, KaInt16 originalFormat)
{
  // Checked before the write access is asserted, so a refused call changes nothing. For 6 bytes a
  // bitSize of 0 to 48 is accepted.
  if (bitSize < 0 || bitSize > static_cast<KaInt64>(data.size()) * 8 || (originalFormat != 0 && originalFormat != 1) ||
      applicationClassId < 500)
    return eInvalidInput;
  assertWriteEnabled();
  KaDbProxyData& p = KaDbProxyEntityImpl::getImpl(this)->m_proxy;
  p.m_applicationClassId = applicationClassId;
  p.m_data = data;
  // The drawing format and m_classForm stay as they were, so the new bits have to be in the
  // version already recorded.
  p.m_dataBits = bitSize;
  p.m_originalFormat = originalFormat;
  return eOk;
}

KaResult KaDbProxyEntity::setReferences(const std::vector<KaDbProxyData::Reference>& references)
{
  // All codes are checked before any is stored: one bad code leaves the old list whole.
  for (const KaDbProxyData::Reference& r : references)
    if (r.code != 330 && r.code != 340 && r.code != 350 && r.code != 360)
      return eInvalidInput;
  assertWriteEnabled();
  KaDbProxyEntityImpl::getImpl(this)->m_proxy.m_references = references;
  return eOk;
}

KaResult KaDbProxyEntity::subTransformBy(const KaGeMatrix3d&)
{
  return eNotImplementedYet;
}

KaResult KaDbProxyEntity::subGetGeomExtents(KaGeExtents3d&) const
{
  return eNotImplementedYet;
}

KaResult KaDbProxyEntity::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbProxyEntity::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbProxyEntity::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  KaDbProxyData& data = KaDbProxyEntityImpl::getImpl(this)->m_proxy;
  // Must come before the read, as 310 groups append and references are pushed. It also clears
  // m_classForm and the original class, so what comes from DXF is written to DWG as a proxy's
  // record.
  data = KaDbProxyData::asRead();
  const KaResult res = kadbDescribedDxfIn(this, pFiler);
  // Files of R13 and R14 give no drawing format: the data is the file's version's.
  if (!data.m_hasDrawingFormat)
    data.m_drawingFormat = static_cast<KaInt32>(pFiler->dwgVersion());
  return res;
}

void KaDbProxyEntity::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}

KaResult KaDbProxyEntity::dxfInFields_R12(KaDbDxfFiler*)
{
  return eNotImplementedYet;
}

void KaDbProxyEntity::dxfOutFields_R12(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  // Nothing is written for the entity; the warning is the only trace of it.
  kaEntityWarn(this, L"ACAD_PROXY_ENTITY", KaString(L"left out, DXF AC1009 has no proxies"));
  (void)pFiler;
}
