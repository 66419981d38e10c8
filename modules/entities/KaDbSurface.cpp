/*
 * Files, edits and audits a modeler surface: two isoline counts and, for derived kinds, a list of
 * result buffers kept as read. The class description sets the order of filing; the kind functions
 * near the end are called from the descriptions of the derived kinds. A DWG file filer stops both
 * directions: reading answers eMakeMeProxy, writing throws eNotImplementedYet. Copy filers and DXF
 * carry the full data.
 */
#include "KaDbSurface.h"
#include "KaDbSurfaceImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaResBufFiling.h"

namespace
{
KaResult dwgInIsolines(KaDbSurface* pSurface, KaDbDwgFiler* pFiler)
{
  // A file's modeler data is kept whole, its layout after the data is not modelled: carried as read.
  if (pFiler->filerType() == KaDb::kFileFiler)
    return eMakeMeProxy;
  KaDbSurfaceImpl* p = KaDbSurfaceImpl::getImpl(pSurface);
  // u comes before v without any tag, so this order and the 16-bit width must match
  // dwgOutIsolines.
  p->m_uIsolines = pFiler->rdInt16();
  p->m_vIsolines = pFiler->rdInt16();
  return eOk;
}

void dwgOutIsolines(const KaDbSurface* pSurface, KaDbDwgFiler* pFiler)
{
  if (pFiler->filerType() == KaDb::kFileFiler)
    throw KaError(eNotImplementedYet, KaString(L"the DWG file form of surfaces"));
  const KaDbSurfaceImpl* p = KaDbSurfaceImpl::getImpl(pSurface);
  pFiler->wrInt16(p->m_uIsolines);
  pFiler->wrInt16(p->m_vIsolines);
}
} // namespace

// The modeler entity's form, then the isolines along u (71) and v (72).
template <>
struct KaDbClassDescription<KaDbSurface>
{
  using Base = KaDbModelerGeometry;
  using Impl = KaDbSurfaceImpl;
  using ImplBase = KaDbModelerGeometryImpl;
  static constexpr bool kDxfReadApart = true;
  // The custom step has no DXF functions and the two fields have no DWG operation, so each count
  // is filed once in either format.
  static constexpr auto kSteps = std::tuple(
      kaMarker(L"AcDbSurface"), kaCustom<KaDbSurface>("isolines", dwgInIsolines, dwgOutIsolines, nullptr, nullptr),
      kaField<&Impl::m_uIsolines, 71, KaDbDwgOp::kNone>("u isolines", 0),
      kaField<&Impl::m_vIsolines, 72, KaDbDwgOp::kNone>("v isolines", 0));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbSurface, KaDbModelerGeometry, L"AcDbSurface", L"SURFACE", KaDb::kDHL_2007, 0,
                                   4095, L"ObjectDBX Classes", 0)

KaDbSurface::KaDbSurface() : KaDbModelerGeometry(new KaDbSurfaceImpl)
{
}

KaDbSurface::KaDbSurface(KaDbSurfaceImpl* pImpl) : KaDbModelerGeometry(pImpl)
{
}

KaInt16 KaDbSurface::uIsolineDensity() const
{
  assertReadEnabled();
  return KaDbSurfaceImpl::getImpl(this)->m_uIsolines;
}

KaInt16 KaDbSurface::vIsolineDensity() const
{
  assertReadEnabled();
  return KaDbSurfaceImpl::getImpl(this)->m_vIsolines;
}

KaResult KaDbSurface::setUIsolineDensity(KaInt16 count)
{
  // Checked before the object is opened for writing, so a refused count changes nothing.
  if (count < 0)
    return eInvalidInput;
  assertWriteEnabled();
  KaDbSurfaceImpl::getImpl(this)->m_uIsolines = count;
  return eOk;
}

KaResult KaDbSurface::setVIsolineDensity(KaInt16 count)
{
  if (count < 0)
    return eInvalidInput;
  assertWriteEnabled();
  KaDbSurfaceImpl::getImpl(this)->m_vIsolines = count;
  return eOk;
}

KaResBufPtr KaDbSurface::kindData() const
{
  assertReadEnabled();
  return kaKeptGroupsChain(KaDbSurfaceImpl::getImpl(this)->m_kindData);
}

KaResult KaDbSurface::setKindData(const KaResBuf* pChain)
{
  // A plain surface files no groups of a kind.
  if (isA() == KaDbSurface::desc())
    return pChain ? eNotApplicable : eOk;
  // The chain is converted into a local list first, so a refused chain leaves the present groups
  // as they were.
  std::vector<KaResBufPtr> data;
  if (const KaResult result = kaKeptGroupsFromChain(pChain, data); result != eOk)
    return result;
  assertWriteEnabled();
  KaDbSurfaceImpl::getImpl(this)->m_kindData = std::move(data);
  return eOk;
}

KaResult KaDbSurfaceImpl::dxfInKind(KaDbDxfFiler* pFiler)
{
  m_kindData.clear();
  while (!pFiler->atEOF() && !pFiler->atEndOfObject() && !pFiler->atExtendedData())
  {
    KaResBufPtr p = pFiler->nextRb();
    if (p.isNull())
      break;
    // Each buffer is cut from a possible successor: the vector alone keeps the order, and writing
    // takes the buffers one at a time.
    p->setNext(nullptr);
    m_kindData.push_back(p);
  }
  return eOk;
}

void KaDbSurfaceImpl::dxfOutKind(KaDbDxfFiler* pFiler) const
{
  for (const KaResBufPtr& p : m_kindData)
    pFiler->writeRb(p.get());
}

KaResult KaDbSurfaceImpl::dwgInKind(KaDbDwgFiler* pFiler)
{
  if (pFiler->filerType() == KaDb::kFileFiler)
    return eMakeMeProxy;
  const KaInt32 count = pFiler->rdInt32();
  // A negative count cannot come from dwgOutKind; it is refused before the present groups are
  // cleared.
  if (count < 0)
    return eMakeMeProxy;
  m_kindData.clear();
  for (KaInt32 i = 0; i < count; ++i)
    m_kindData.push_back(readResBuf(pFiler));
  return eOk;
}

void KaDbSurfaceImpl::dwgOutKind(KaDbDwgFiler* pFiler) const
{
  if (pFiler->filerType() == KaDb::kFileFiler)
    throw KaError(eNotImplementedYet, KaString(L"the DWG file form of surfaces"));
  pFiler->wrInt32(static_cast<KaInt32>(m_kindData.size()));
  for (const KaResBufPtr& p : m_kindData)
    writeResBuf(pFiler, p.get());
}

void KaDbSurfaceImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbModelerGeometryImpl::audit(pAudit);
  // Without an id there is no class to ask, so the finding says SURFACE; a derived kind with an id
  // is named by its own DXF name.
  const KaRxClass* pClass = m_id.isNull() ? nullptr : m_id.objectClass();
  const KaString kind = pClass && !pClass->dxfName().isEmpty() ? pClass->dxfName() : KaString(L"SURFACE");
  // Going over pointers lets one loop check both counts and repair them in place; comparing the
  // pointer tells u from v for the message.
  for (KaInt16* pCount : {&m_uIsolines, &m_vIsolines})
    if (*pCount < 0)
    {
      kaEntityAuditFinding(pAudit, m_id, kind.c_str(),
                           KaString().format(L"%ls isolines %d", pCount == &m_uIsolines ? L"u" : L"v", int(*pCount)),
                           KaString(L"negative"), KaString(L"set to 0"));
      if (pAudit->fixErrors())
        *pCount = 0;
    }
}

KA_ENTITY_DEFINE_FILING(KaDbSurface)
