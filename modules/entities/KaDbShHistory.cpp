/*
 * Files the record of a solid's history and gives read access to it. The kSteps table says what
 * DWG and DXF hold and in which order; the two flags need code of their own because DWG takes them
 * as bits and DXF as integers. In DWG the custom step both reads and writes them, while in DXF
 * that step only writes and dxfReadOwn takes them group by group. The public getters go through
 * getImpl to the Impl object, where the data is kept.
 */
#include "KaDbShHistory.h"
#include "KaDbShHistoryImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

namespace
{
using Impl = KaDbShHistoryImpl;

// The two flags: bits in DWG, small integers (280, 281) in DXF.
KaResult dwgInFlags(KaDbShHistory* pHistory, KaDbDwgFiler* pFiler)
{
  Impl* p = Impl::getImpl(pHistory);
  // The order must match dwgOutFlags: DWG data carries no codes, so swapped reads would silently
  // swap the flags.
  p->m_showHistory = pFiler->rdBool();
  p->m_recordHistory = pFiler->rdBool();
  return eOk;
}

void dwgOutFlags(const KaDbShHistory* pHistory, KaDbDwgFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pHistory);
  pFiler->wrBool(p->m_showHistory);
  pFiler->wrBool(p->m_recordHistory);
}

void dxfOutFlags(const KaDbShHistory* pHistory, KaDbDxfFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pHistory);
  pFiler->wrInt8(280, p->m_showHistory ? 1 : 0);
  pFiler->wrInt8(281, p->m_recordHistory ? 1 : 0);
}
} // namespace

// DXF and DWG alike: the version (major, minor), the graph (owned), the next node id, the two flags
// (DWG bits).
template <>
struct KaDbClassDescription<KaDbShHistory>
{
  using Base = KaDbObject;
  using Impl = KaDbShHistoryImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr bool kDxfReadApart = true;
  // The flags step has no DXF reader (the nullptr), so groups 280 and 281 must be taken by
  // dxfReadOwn. The values 33, 29 and 1 match the initialisers in the Impl class; keep the two in
  // step.
  static constexpr auto kSteps = std::tuple(
      kaMarker(L"AcDbShHistory"), kaField<&Impl::m_majorVersion, 90, KaDbDwgOp::kInt32>("major version", 33),
      kaField<&Impl::m_minorVersion, 91, KaDbDwgOp::kInt32>("minor version", 29),
      kaField<&Impl::m_graph, 360, KaDbDwgOp::kHardOwnershipId>("evaluation graph"),
      kaField<&Impl::m_nextNodeId, 92, KaDbDwgOp::kInt32>("next node id", 1),
      kaCustom<KaDbShHistory>("flags", dwgInFlags, dwgOutFlags, nullptr, dxfOutFlags));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbShHistory, KaDbObject, L"AcDbShHistory", L"ACSH_HISTORY_CLASS", KaDb::kDHL_2013, 0,
                                   1153, L"ObjectDBX Classes", 0)

KaDbShHistory::KaDbShHistory() : KaDbObject(new KaDbShHistoryImpl)
{
  kadbDescribedDefaults<KaDbShHistory>(*KaDbShHistoryImpl::getImpl(this));
}

KaDbShHistoryImpl* KaDbShHistoryImpl::getImpl(const KaDbShHistory* pObject)
{
  // The cast is unchecked and holds because the constructor hands the base a KaDbShHistoryImpl.
  return static_cast<KaDbShHistoryImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbShHistoryImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbShHistory>(this, pFiler, groupCode, pData);
}

bool KaDbShHistoryImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  // Refuses before reading, so the value of a foreign group stays with the filer. Group 281 with
  // the value 1 sets m_recordHistory and returns true.
  if (groupCode != 280 && groupCode != 281)
    return false;
  (groupCode == 280 ? m_showHistory : m_recordHistory) = pFiler->rdInt8() != 0;
  return true;
}

KaDbObjectId KaDbShHistory::evaluationGraph() const
{
  assertReadEnabled();
  return KaDbShHistoryImpl::getImpl(this)->m_graph;
}

bool KaDbShHistory::showHistory() const
{
  assertReadEnabled();
  return KaDbShHistoryImpl::getImpl(this)->m_showHistory;
}

bool KaDbShHistory::recordHistory() const
{
  assertReadEnabled();
  return KaDbShHistoryImpl::getImpl(this)->m_recordHistory;
}

KA_ENTITY_DEFINE_DESCRIBED_FILING(KaDbShHistory)
