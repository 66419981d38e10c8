/*
 * Gives a non-graphical proxy its filing, its audit and its checked accessors around the
 * KaDbProxyData in its Impl. DWG both ways and DXF writing run through the steps of the class
 * description, while DXF groups are read one by one by dxfReadData and dxfReadOwn. A null is
 * passed wherever an entity would give its graphics, which makes KaDbProxyData refuse or omit
 * those groups.
 */
#include "KaDbProxyObject.h"
#include "KaDbProxyObjectImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

namespace
{
// The steps table takes these as function pointers, so they are declared before it and defined
// after the class macros.
KaResult dwgInProxy(KaDbProxyObject* pProxy, KaDbDwgFiler* pFiler);
void dwgOutProxy(const KaDbProxyObject* pProxy, KaDbDwgFiler* pFiler);
void dxfOutProxy(const KaDbProxyObject* pProxy, KaDbDxfFiler* pFiler);
} // namespace

// DXF: class numbers, data (93 bits, 310), the references, end mark
// (94), drawing format (95) and original data format (70) where the file gave them. DWG: the same fields.
template <>
struct KaDbClassDescription<KaDbProxyObject>
{
  using Base = KaDbObject;
  using Impl = KaDbProxyObjectImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr bool kDxfReadApart = true;
  // Marker first, then the data: section 0, which dxfReadData sets for the R13 name, refers to
  // this marker. The null is the unused DXF read function.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbProxyObject"), kaCustom<KaDbProxyObject>("proxy data", dwgInProxy, dwgOutProxy, nullptr, dxfOutProxy));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbProxyObject, KaDbObject, L"AcDbProxyObject", L"ACAD_PROXY_OBJECT", KaDb::kDHL_R13, 0, 0, L"ObjectDBX Classes", 0)

namespace
{
KaResult dwgInProxy(KaDbProxyObject* pProxy, KaDbDwgFiler* pFiler)
{
  KaDbProxyData& data = KaDbProxyObjectImpl::getImpl(pProxy)->m_proxy;
  // The false tells dwgInFile to record type 499 for data read in its class's own form; an entity
  // gets 498.
  if (pFiler->filerType() == KaDb::kFileFiler)
    data.dwgInFile(pFiler, false);
  else
    data.dwgIn(pFiler);
  return eOk;
}

void dwgOutProxy(const KaDbProxyObject* pProxy, KaDbDwgFiler* pFiler)
{
  const KaDbProxyData& data = KaDbProxyObjectImpl::getImpl(pProxy)->m_proxy;
  if (pFiler->filerType() == KaDb::kFileFiler)
  {
    // Warned before writing, and from the same version comparison that dwgOutFile makes, so the
    // message matches the record that follows.
    data.nameProxyForm(pProxy, pFiler, nullptr);
    const KaString note = data.dwgOutFile(pFiler);
    // An empty note means the file form kept everything; trial writes, which have no controller,
    // do not report one.
    if (!note.isEmpty() && pFiler->controller())
      kaEntityWarn(pProxy, L"ACAD_PROXY_OBJECT", note);
  }
  else
    data.dwgOut(pFiler);
}

void dxfOutProxy(const KaDbProxyObject* pProxy, KaDbDxfFiler* pFiler)
{
  KaDbProxyObjectImpl::getImpl(pProxy)->m_proxy.nameProxyForm(pProxy, nullptr, pFiler);
  // With null, dxfOut goes from the class numbers straight to group 93.
  KaDbProxyObjectImpl::getImpl(pProxy)->m_proxy.dxfOut(pFiler, nullptr);
}
} // namespace

KaDbProxyObjectImpl* KaDbProxyObjectImpl::getImpl(const KaDbProxyObject* pObject)
{
  return static_cast<KaDbProxyObjectImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbProxyObjectImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  // Files of R13 name the proxy's subclass AcDbZombieObject: read as ours.
  KaDbDxfReadState& read = kadbDxfReadApartState(this);
  // Only tried while no marker has been accepted; once the section is set, a further 100 group is
  // left to the shared reader.
  if (groupCode == 100 && read.section < 0)
  {
    auto* pDxf = static_cast<KaDbDxfFiler*>(pFiler);
    if (pDxf->rdString() == L"AcDbZombieObject")
    {
      read.section = 0;
      return 0;
    }
    // Undoes the rdString above: without these two calls the shared reader would miss the marker
    // AcDbProxyObject and the section would not open.
    pDxf->pushBackItem();
    pDxf->nextItem();
  }
  return kaEntityDxfReadData<KaDbProxyObject>(this, pFiler, groupCode, pData);
}

bool KaDbProxyObjectImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  // The null makes dxfRead return false for 92 and 160 without reading their values, so a 310
  // group can only go to the data.
  return m_proxy.dxfRead(pFiler, groupCode, nullptr);
}

void KaDbProxyObjectImpl::audit(KaDbAuditInfo* pAudit)
{
  // The base is audited first, then the bit count is held against the bytes stored.
  KaDbObjectImpl::audit(pAudit);
  for (const KaString& found : m_proxy.repair(pAudit->fixErrors()))
    kaEntityAuditFinding(pAudit, m_id, L"ACAD_PROXY_OBJECT", found, KaString(L"data"), KaString(L"repaired"));
}

KaDbProxyObject::KaDbProxyObject() : KaDbObject(new KaDbProxyObjectImpl)
{
}

KaInt32 KaDbProxyObject::applicationClassId() const
{
  assertReadEnabled();
  return KaDbProxyObjectImpl::getImpl(this)->m_proxy.m_applicationClassId;
}

KaInt64 KaDbProxyObject::dataBitSize() const
{
  assertReadEnabled();
  return KaDbProxyObjectImpl::getImpl(this)->m_proxy.m_dataBits;
}

KaBinaryData KaDbProxyObject::data() const
{
  assertReadEnabled();
  // The bytes are whole, so the last one may hold unused bits; dataBitSize() says how many count.
  return KaDbProxyObjectImpl::getImpl(this)->m_proxy.m_data;
}

std::vector<KaDbProxyData::Reference> KaDbProxyObject::references() const
{
  assertReadEnabled();
  return KaDbProxyObjectImpl::getImpl(this)->m_proxy.m_references;
}

KaInt16 KaDbProxyObject::originalDataFormat() const
{
  assertReadEnabled();
  return KaDbProxyObjectImpl::getImpl(this)->m_proxy.m_originalFormat;
}

KaResult KaDbProxyObject::setData(KaInt32 applicationClassId, const KaBinaryData& data, KaInt64 bitSize, KaInt16 originalFormat)
{
  // Class numbers below 500 are refused, as is a bit count needing more bytes than given: 2 bytes
  // allow at most 16 bits. Nothing is touched until the test has passed.
  if (bitSize < 0 || bitSize > static_cast<KaInt64>(data.size()) * 8 || (originalFormat != 0 && originalFormat != 1) ||
      applicationClassId < 500)
    return eInvalidInput;
  assertWriteEnabled();
  KaDbProxyData& p = KaDbProxyObjectImpl::getImpl(this)->m_proxy;
  p.m_applicationClassId = applicationClassId;
  p.m_data = data;
  p.m_dataBits = bitSize;
  // m_drawingFormat is not set here, so the caller's bits are taken to be of the version the proxy
  // already has.
  p.m_originalFormat = originalFormat;
  return eOk;
}

KaResult KaDbProxyObject::setReferences(const std::vector<KaDbProxyData::Reference>& references)
{
  // The whole list is tested before the old one is replaced; an empty list passes and clears the
  // references.
  for (const KaDbProxyData::Reference& r : references)
    if (r.code != 330 && r.code != 340 && r.code != 350 && r.code != 360)
      return eInvalidInput;
  assertWriteEnabled();
  KaDbProxyObjectImpl::getImpl(this)->m_proxy.m_references = references;
  return eOk;
}

KaResult KaDbProxyObject::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbProxyObject::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbProxyObject::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  KaDbProxyData& data = KaDbProxyObjectImpl::getImpl(this)->m_proxy;
  // Resets in place, so the reference data stays valid for the check after the read. Without it a
  // second read would add its bytes and references to the first.
  data = KaDbProxyData::asRead();
  const KaResult res = kadbDescribedDxfIn(this, pFiler);
  // Files of R13 and R14 give no drawing format: the data is the file's version's.
  if (!data.m_hasDrawingFormat)
    data.m_drawingFormat = static_cast<KaInt32>(pFiler->dwgVersion());
  return res;
}

void KaDbProxyObject::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}
