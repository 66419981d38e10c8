#include "KaDbProxyData.h"

#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaDbEntityFilingSteps.h"

namespace
{

bool isReferenceCode(int code)
{
  return code == 330 || code == 340 || code == 350 || code == 360;
}
} // namespace

bool KaDbProxyData::dxfRead(KaDbDxfFiler* pFiler, int groupCode, KaBinaryData* pGraphics)
{
  switch (groupCode)
  {
  case 90:
    m_classId = pFiler->rdInt32();
    return true;
  case 91:
    m_applicationClassId = pFiler->rdInt32();
    return true;
  case 92:
    if (!pGraphics)
      return false;
    pFiler->rdInt32();
    m_inGraphics = m_graphicsSeen = true;
    return true;
  case 160:
    if (!pGraphics)
      return false;
    pFiler->rdInt64();
    m_inGraphics = m_graphicsSeen = true;
    return true;
  case 93:
    m_dataBits = pFiler->rdInt32();
    m_inGraphics = false;
    return true;
  case 310:
    kaEntityDxfAppendBinary(pFiler, m_inGraphics && pGraphics ? *pGraphics : m_data);
    return true;
  case 94:
    pFiler->rdInt32();
    m_hasEndMark = true;
    return true;
  case 95:
    m_drawingFormat = pFiler->rdInt32();
    m_hasDrawingFormat = true;
    return true;
  case 70:
    m_originalFormat = pFiler->rdInt16();
    m_hasOriginalFormat = true;
    return true;
  default:
    if (!isReferenceCode(groupCode))
      return false;
    m_references.push_back({static_cast<KaInt16>(groupCode), pFiler->rdObjectId()});
    return true;
  }
}

void KaDbProxyData::dxfOut(KaDbDxfFiler* pFiler, const KaBinaryData* pGraphics) const
{
  pFiler->wrInt32(90, m_classId);
  pFiler->wrInt32(91, m_applicationClassId);
  if (pGraphics && (m_graphicsSeen || !pGraphics->empty()))
  {
    if (pFiler->dwgVersion() >= KaDb::kDHL_2010)
      pFiler->wrInt64(160, static_cast<KaInt64>(pGraphics->size()));
    else
      pFiler->wrInt32(92, static_cast<KaInt32>(pGraphics->size()));
    kaEntityDxfOutBinary(pFiler, 310, *pGraphics);
  }
  pFiler->wrInt32(93, static_cast<KaInt32>(m_dataBits));
  kaEntityDxfOutBinary(pFiler, 310, m_data);
  for (const Reference& r : m_references)
    pFiler->wrObjectId(r.code, r.id);
  if (m_hasEndMark)
    pFiler->wrInt32(94, 0);
  if (m_hasDrawingFormat)
    pFiler->wrInt32(95, m_drawingFormat);
  if (m_hasOriginalFormat)
    pFiler->wrInt16(70, m_originalFormat);
}

void KaDbProxyData::dwgIn(KaDbDwgFiler* pFiler)
{
  m_classId = pFiler->rdInt32();
  m_applicationClassId = pFiler->rdInt32();
  m_dataBits = pFiler->rdInt64();
  const KaInt32 n = pFiler->rdInt32();
  if (n < 0)
    throw KaError(eInvalidInput, KaString(L"proxy data size"));
  m_data.resize(static_cast<KaBinaryData::size_type>(n));
  if (n)
    pFiler->rdBytes(m_data.asArrayPtr(), static_cast<KaUInt32>(n));
  const KaInt32 refs = pFiler->rdInt32();
  if (refs < 0)
    throw KaError(eInvalidInput, KaString(L"proxy reference count"));
  m_references.clear();
  for (KaInt32 i = 0; i < refs; ++i)
  {
    Reference r;
    r.code = pFiler->rdInt16();
    switch (r.code)
    {
    case 340: r.id = pFiler->rdHardPointerId(); break;
    case 350: r.id = pFiler->rdSoftOwnershipId(); break;
    case 360: r.id = pFiler->rdHardOwnershipId(); break;
    default: r.id = pFiler->rdSoftPointerId(); break;
    }
    m_references.push_back(r);
  }
  m_drawingFormat = pFiler->rdInt32();
  m_originalFormat = pFiler->rdInt16();
  m_graphicsSeen = pFiler->rdBool();
  m_hasEndMark = pFiler->rdBool();
  m_hasDrawingFormat = pFiler->rdBool();
  m_hasOriginalFormat = pFiler->rdBool();
}

void KaDbProxyData::dwgOut(KaDbDwgFiler* pFiler) const
{
  pFiler->wrInt32(m_classId);
  pFiler->wrInt32(m_applicationClassId);
  pFiler->wrInt64(m_dataBits);
  pFiler->wrInt32(static_cast<KaInt32>(m_data.size()));
  if (!m_data.empty())
    pFiler->wrBytes(m_data.getPtr(), static_cast<KaUInt32>(m_data.size()));
  pFiler->wrInt32(static_cast<KaInt32>(m_references.size()));
  for (const Reference& r : m_references)
  {
    pFiler->wrInt16(r.code);
    switch (r.code)
    {
    case 340: pFiler->wrHardPointerId(r.id); break;
    case 350: pFiler->wrSoftOwnershipId(r.id); break;
    case 360: pFiler->wrHardOwnershipId(r.id); break;
    default: pFiler->wrSoftPointerId(r.id); break;
    }
  }
  pFiler->wrInt32(m_drawingFormat);
  pFiler->wrInt16(m_originalFormat);
  pFiler->wrBool(m_graphicsSeen);
  pFiler->wrBool(m_hasEndMark);
  pFiler->wrBool(m_hasDrawingFormat);
  pFiler->wrBool(m_hasOriginalFormat);
}

std::vector<KaString> KaDbProxyData::repair(bool fix)
{
  std::vector<KaString> found;
  const KaInt64 most = static_cast<KaInt64>(m_data.size()) * 8;
  if (m_dataBits < 0 || m_dataBits > most)
  {
    found.push_back(KaString().format(L"data size %lld bits beyond its %lld bits of data, set to %lld",
                                      static_cast<long long>(m_dataBits), static_cast<long long>(most),
                                      static_cast<long long>(most)));
    if (fix)
      m_dataBits = most;
  }
  return found;
}
