/*
 * Files a parameter that ties an association action to one vertex. Head, dependency id and point
 * sit in one record, and the step table fixes the order in which DWG and DXF carry them. Each
 * custom step has a reader and a writer for either format, and these must agree on fields and
 * order. The accessors read the same record, and a save first brings the head to the form of the
 * target version.
 */
#include "KaDbAssocVertexActionParam.h"
#include "KaDbAssocVertexActionParamImpl.h"

#include "KaDbAssocFilingSteps.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

namespace
{
using Impl = KaDbAssocVertexActionParamImpl;
using Param = KaDbAssocVertexActionParam;

// Reads in the order dwgOutSingle writes. DWG values here carry no group code, so a dropped or
// swapped read would shift everything after it, the vertex part included.
KaResult dwgInSingle(Param* pParam, KaDbDwgFiler* pFiler)
{
  Impl* p = Impl::getImpl(pParam);
  p->m_singleVersion = pFiler->rdInt32();
  p->m_dependency = pFiler->rdSoftPointerId();
  return eOk;
}

void dwgOutSingle(const Param* pParam, KaDbDwgFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pParam);
  pFiler->wrInt32(p->m_singleVersion);
  pFiler->wrSoftPointerId(p->m_dependency);
}

// Group 90 occurs again in the vertex section with another version, so the cursor is given the
// marker of this section and the two cannot be mixed up.
KaResult dxfInSingle(Param* pParam, KaDbDxfFiler* pFiler)
{
  Impl* p = Impl::getImpl(pParam);
  KaDbAssocDxfCursor in(pFiler, L"AcDbAssocSingleDependencyActionParam");
  p->m_singleVersion = in.int32(90);
  p->m_dependency = in.id(330);
  in.end();
  return eOk;
}

void dxfOutSingle(const Param* pParam, KaDbDxfFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pParam);
  pFiler->wrInt32(90, p->m_singleVersion);
  pFiler->wrObjectId(330, p->m_dependency);
}

KaResult dwgInVertex(Param* pParam, KaDbDwgFiler* pFiler)
{
  Impl* p = Impl::getImpl(pParam);
  p->m_vertexVersion = pFiler->rdInt32();
  p->m_point = pFiler->rdPoint3d();
  return eOk;
}

void dwgOutVertex(const Param* pParam, KaDbDwgFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pParam);
  pFiler->wrInt32(p->m_vertexVersion);
  pFiler->wrPoint3d(p->m_point);
}

// Takes the codes in the order dxfOutVertex gives them, 90 and then 10; a change to one of the two
// functions needs the same change in the other.
KaResult dxfInVertex(Param* pParam, KaDbDxfFiler* pFiler)
{
  Impl* p = Impl::getImpl(pParam);
  KaDbAssocDxfCursor in(pFiler, L"AcDbAssocVertexActionParam");
  p->m_vertexVersion = in.int32(90);
  p->m_point = in.point(10);
  in.end();
  return eOk;
}

void dxfOutVertex(const Param* pParam, KaDbDxfFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pParam);
  pFiler->wrInt32(90, p->m_vertexVersion);
  pFiler->wrPoint3d(10, p->m_point);
}
} // namespace

// DXF and DWG alike, in one order, under the markers of the parameter, of a parameter of one dependency
// and of a vertex: versions, status, name, the dependency (soft), the point.
template <>
struct KaDbClassDescription<KaDbAssocVertexActionParam>
{
  using Base = KaDbObject;
  using Impl = KaDbAssocVertexActionParamImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr bool kDxfReadApart = true;
  // The tuple's order is the filing order, so each marker has to stand right before the step whose
  // values belong under it.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbAssocActionParam"), kaAssocParamHeadStep<Param, Impl>(),
                 kaMarker(L"AcDbAssocSingleDependencyActionParam"),
                 kaCustom<Param>("dependency", dwgInSingle, dwgOutSingle, dxfInSingle, dxfOutSingle),
                 kaMarker(L"AcDbAssocVertexActionParam"),
                 kaCustom<Param>("vertex", dwgInVertex, dwgOutVertex, dxfInVertex, dxfOutVertex));
  // Checked while compiling, so an unsound step list stops the build instead of spoiling a
  // drawing.
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbAssocVertexActionParam, KaDbObject, L"AcDbAssocVertexActionParam",
                                   L"ACDBASSOCVERTEXACTIONPARAM", KaDb::kDHL_2013, 0, 1025, L"ObjectDBX Classes", 0)

KaDbAssocVertexActionParam::KaDbAssocVertexActionParam() : KaDbObject(new KaDbAssocVertexActionParamImpl)
{
}

// The cast is unchecked and holds because the constructor hands the base a record of exactly this
// type.
KaDbAssocVertexActionParamImpl* KaDbAssocVertexActionParamImpl::getImpl(const KaDbAssocVertexActionParam* pObject)
{
  return static_cast<KaDbAssocVertexActionParamImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbAssocVertexActionParamImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kadbDescribedDxfReadData<KaDbAssocVertexActionParam>(this, pFiler, groupCode, pData);
}

KaString KaDbAssocVertexActionParam::name() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_name;
}

KaDbObjectId KaDbAssocVertexActionParam::dependency() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_dependency;
}

KaGePoint3d KaDbAssocVertexActionParam::vertexPoint() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_point;
}

KaSmartPtr<KaDbObject> KaDbAssocVertexActionParam::decomposeForSave(KaDb::DwgVersion version,
                                                                    KaDbObjectId& replacementId, bool& exchangeXData)
{
  // The head is changed in the object itself, hence the write check. For R12 and older it is left
  // as it is, and in both cases the base then decides about a replacement.
  if (version > KaDb::kDHL_R12)
  {
    assertWriteEnabled(false, false);
    kaAssocParamHeadForSave(Impl::getImpl(this), version);
  }
  return KaDbObject::decomposeForSave(version, replacementId, exchangeXData);
}

KA_ENTITY_DEFINE_DESCRIBED_FILING(KaDbAssocVertexActionParam)
