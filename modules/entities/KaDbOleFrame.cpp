/*
 * Keeps an OLE object as a version and a run of bytes, and carries them through DXF and the DWG
 * copy filers. The record does the work on the bytes, and OLE2FRAME calls the same record
 * functions from its own steps. The size that DXF states is held beside the bytes that were read
 * so that audit can compare the two, with -1 for no size to compare. DWG file streams are refused
 * in both directions.
 */
#include "KaDbOleFrame.h"
#include "KaDbOleFrameImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

namespace
{
KaResult dwgInData(KaDbOleFrame* pFrame, KaDbDwgFiler* pFiler);
void dwgOutData(const KaDbOleFrame* pFrame, KaDbDwgFiler* pFiler);
void dxfOutData(const KaDbOleFrame* pFrame, KaDbDxfFiler* pFiler);
} // namespace

// DXF: version (70), the data's size (90) and chunks (310), the end mark "OLE" (1). DWG: the same in the
// copy filers; a file's form waits.
template <>
struct KaDbClassDescription<KaDbOleFrame>
{
  using Base = KaDbEntity;
  using Impl = KaDbOleFrameImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr bool kDxfReadApart = true;
  // The version's field has no DWG operation because the custom step files the version itself,
  // ahead of the data; with one it would be filed twice.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbOleFrame"), kaField<&Impl::m_version, 70, KaDbDwgOp::kNone>("version", 2),
                 kaCustom<KaDbOleFrame>("version and data", dwgInData, dwgOutData, nullptr, dxfOutData));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_ENTITY_DEFINE_MEMBERS(KaDbOleFrame, 43, L"AcDbOleFrame", L"OLEFRAME")
KA_ENTITY_DEFINE_FILING(KaDbOleFrame)

namespace
{
KaResult dwgInData(KaDbOleFrame* pFrame, KaDbDwgFiler* pFiler)
{
  if (pFiler->filerType() == KaDb::kFileFiler)
    return eNotImplementedYet;
  KaDbOleFrameImpl* p = KaDbOleFrameImpl::getImpl(pFrame);
  // The order must stay that of dwgOutData: version, size, bytes.
  p->m_version = pFiler->rdInt16();
  p->dwgInData(pFiler);
  return eOk;
}

void dwgOutData(const KaDbOleFrame* pFrame, KaDbDwgFiler* pFiler)
{
  if (pFiler->filerType() == KaDb::kFileFiler)
    throw KaError(eNotImplementedYet, KaString(L"the DWG file form of OLE frames"));
  const KaDbOleFrameImpl* p = KaDbOleFrameImpl::getImpl(pFrame);
  pFiler->wrInt16(p->m_version);
  p->dwgOutData(pFiler);
}

void dxfOutData(const KaDbOleFrame* pFrame, KaDbDxfFiler* pFiler)
{
  KaDbOleFrameImpl::getImpl(pFrame)->dxfOutData(pFiler);
}
} // namespace

bool KaDbOleFrameImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  switch (groupCode)
  {
  case 90:
    // The chunks that follow are appended, so bytes already held must go first or the new data
    // would end up behind them.
    m_data.clear();
    m_dxfSize = pFiler->rdInt32();
    return true;
  case 310:
    // Each chunk adds to the end: chunks of 127 and 10 bytes leave 137 in m_data.
    kaEntityDxfAppendBinary(pFiler, m_data);
    return true;
  case 1:
    // The value is dropped, but the group is still claimed with true so that it does not count as
    // unknown.
    pFiler->rdString(); // the end mark
    return true;
  default:
    return false;
  }
}

void KaDbOleFrameImpl::dwgInData(KaDbDwgFiler* pFiler)
{
  const KaInt32 n = pFiler->rdInt32();
  // A negative size would turn into a huge one in the casts below (-1 becomes 4294967295 as 32
  // unsigned bits). Zero is valid and leaves the data empty.
  if (n < 0)
    throw KaError(eInvalidInput, KaString(L"OLE frame data size"));
  m_data.resize(static_cast<KaBinaryData::size_type>(n));
  if (n)
    pFiler->rdBytes(m_data.asArrayPtr(), static_cast<KaUInt32>(n));
}

void KaDbOleFrameImpl::dwgOutData(KaDbDwgFiler* pFiler) const
{
  // Written even for empty data, because dwgInData starts by reading a size.
  pFiler->wrInt32(static_cast<KaInt32>(m_data.size()));
  if (!m_data.empty())
    pFiler->wrBytes(m_data.getPtr(), static_cast<KaUInt32>(m_data.size()));
}

void KaDbOleFrameImpl::dxfOutData(KaDbDxfFiler* pFiler) const
{
  // The size must come before the chunks: on reading, group 90 clears the bytes gathered so far.
  pFiler->wrInt32(90, static_cast<KaInt32>(m_data.size()));
  kaEntityDxfOutBinary(pFiler, 310, m_data);
  pFiler->wrString(1, KaString(L"OLE"));
}

// The caller passes the name because OLE2FRAME's audit uses this check too and reports under its
// own.
void KaDbOleFrameImpl::auditFrame(KaDbAuditInfo* pAudit, const wchar_t* dxfName)
{
  if (m_version != 1 && m_version != 2)
  {
    kaEntityAuditFinding(pAudit, m_id, dxfName, KaString().format(L"OLE version %d", int(m_version)),
                         KaString(L"not 1 or 2"), KaString(L"set to 2"));
    if (pAudit->fixErrors())
      m_version = 2;
  }
  // A size that says more or less than the bytes the file gave: the bytes are what the object holds.
  if (m_dxfSize >= 0 && static_cast<std::size_t>(m_dxfSize) != m_data.size())
  {
    kaEntityAuditFinding(pAudit, m_id, dxfName, KaString().format(L"data size %d", static_cast<int>(m_dxfSize)),
                         KaString().format(L"the data holds %d bytes", static_cast<int>(m_data.size())),
                         KaString(L"set to the bytes held"));
    // Fixing forgets the stated size and leaves the bytes alone: 100 stated against 96 held
    // becomes -1, which the test above skips from then on.
    if (pAudit->fixErrors())
      m_dxfSize = -1;
  }
}

void KaDbOleFrameImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbEntityImpl::audit(pAudit);
  auditFrame(pAudit, L"OLEFRAME");
}

KaDbOleFrame::KaDbOleFrame() : KaDbEntity(new KaDbOleFrameImpl) {}

// Lets a derived kind hand its own larger record to the entity; OLE2FRAME is built this way.
KaDbOleFrame::KaDbOleFrame(KaDbEntityImpl* pImpl) : KaDbEntity(pImpl) {}

KaInt16 KaDbOleFrame::oleVersion() const
{
  assertReadEnabled();
  return KaDbOleFrameImpl::getImpl(this)->m_version;
}

KaResult KaDbOleFrame::setOleVersion(KaInt16 version)
{
  // Checked before the write assertion, so a refused version changes nothing.
  if (version != 1 && version != 2)
    return eInvalidInput;
  assertWriteEnabled();
  KaDbOleFrameImpl::getImpl(this)->m_version = version;
  return eOk;
}

KaBinaryData KaDbOleFrame::data() const
{
  assertReadEnabled();
  return KaDbOleFrameImpl::getImpl(this)->m_data;
}

void KaDbOleFrame::setData(const KaBinaryData& data)
{
  assertWriteEnabled();
  KaDbOleFrameImpl* p = KaDbOleFrameImpl::getImpl(this);
  p->m_data = data;
  // The size from DXF described the old bytes; if it stayed, audit would report a mismatch against
  // the new ones.
  p->m_dxfSize = -1;
}
