/*
 * Adds to the modeler entity one value, the id of the history object, and files it. The DWG
 * functions and the DXF output are steps of the description, while DXF input arrives group by
 * group in dxfReadOwn.
 */
#include "KaDb3dSolid.h"
#include "KaDb3dSolidImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

namespace
{
// A DWG file holds the history from 2007; the other filers always.
KaResult dwgInHistory(KaDb3dSolid* pSolid, KaDbDwgFiler* pFiler)
{
  // Must be the same test as in dwgOutHistory, or the reads after it would be out of step with the
  // data. When it fails, m_history keeps the value it had.
  if (pFiler->filerType() != KaDb::kFileFiler || pFiler->dwgVersion() >= KaDb::kDHL_2007)
    KaDb3dSolidImpl::getImpl(pSolid)->m_history = pFiler->rdHardOwnershipId();
  return eOk;
}

void dwgOutHistory(const KaDb3dSolid* pSolid, KaDbDwgFiler* pFiler)
{
  if (pFiler->filerType() != KaDb::kFileFiler || pFiler->dwgVersion() >= KaDb::kDHL_2007)
    pFiler->wrHardOwnershipId(KaDb3dSolidImpl::getImpl(pSolid)->m_history);
}

void dxfOutHistory(const KaDb3dSolid* pSolid, KaDbDxfFiler* pFiler)
{
  // Only the version is asked here, not the filer's type as in DWG.
  if (pFiler->dwgVersion() >= KaDb::kDHL_2007)
    pFiler->wrObjectId(350, KaDb3dSolidImpl::getImpl(pSolid)->m_history);
}
} // namespace

// The modeler entity's form, then from 2007 the history (350).
template <>
struct KaDbClassDescription<KaDb3dSolid>
{
  using Base = KaDbModelerGeometry;
  using Impl = KaDb3dSolidImpl;
  using ImplBase = KaDbModelerGeometryImpl;
  static constexpr bool kDxfReadApart = true;
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDb3dSolid", kaFrom(KaDb::kDHL_2007)),
                 kaCustom<KaDb3dSolid>("history", dwgInHistory, dwgOutHistory, nullptr, dxfOutHistory));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_FIXED_TYPE_DEFINE_MEMBERS(KaDb3dSolid, KaDbModelerGeometry, 38, L"AcDb3dSolid", L"3DSOLID")

KaDb3dSolid::KaDb3dSolid() : KaDbModelerGeometry(new KaDb3dSolidImpl)
{
}

KaDbObjectId KaDb3dSolid::historyId() const
{
  assertReadEnabled();
  return KaDb3dSolidImpl::getImpl(this)->m_history;
}

bool KaDb3dSolidImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  // False leaves the group to the caller. Group 350 is taken whatever the version.
  if (groupCode != 350)
    return false;
  m_history = pFiler->rdObjectId();
  return true;
}

KA_ENTITY_DEFINE_FILING(KaDb3dSolid)
