/*
 * Files the body of an aligned dimension's action as two sections, one for the general body and
 * one for the two point parameters. The body version comes first and picks the layout of the first
 * section; the second has one layout. The writers go by the stored version, which a save of the
 * owning action may change along with the parameter list, so the two must stay in step. An unknown
 * body version is returned as a result from DWG but thrown from DXF.
 */
#include "KaDbAssocAlignedDimActionBody.h"
#include "KaDbAssocAlignedDimActionBodyImpl.h"

#include "KaDbAssocFilingSteps.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

namespace
{
using Impl = KaDbAssocAlignedDimActionBodyImpl;
using Body = KaDbAssocAlignedDimActionBody;

// Version 1 of the body (what a file of 2000 holds, kept as read whatever the target) has no status; its
// parameter-based part follows under a marker of its own: a version, a value, the parameters it owns,
// three lists no drawing has shown entries of, then the dimension's dependency.
constexpr const wchar_t* kParamBased = L"AcDbAssocParamBasedActionBody";
// Names any of the three lists in the message of a failed DXF read.
constexpr const wchar_t* kMore = L"further parameters";

KaResult dwgInBody(Body* pBody, KaDbDwgFiler* pFiler)
{
  Impl* p = Impl::getImpl(pBody);
  p->m_bodyVersion = pFiler->rdInt32();
  // Cleared for both versions: version 2 files no parameters here, and an object read again must
  // not keep those of an earlier read.
  p->m_params.clear();
  if (p->m_bodyVersion == 2)
  {
    p->m_bodyStatus = pFiler->rdInt32();
    p->m_dimensionDependency = pFiler->rdSoftPointerId();
    return eOk;
  }
  if (p->m_bodyVersion != 1)
    return eNotImplementedYet;
  // Version 1 files no status, so one left from an earlier read is reset.
  p->m_bodyStatus = 0;
  p->m_paramBasedVersion = pFiler->rdInt32();
  p->m_paramBasedValue = pFiler->rdInt32();
  kaAssocDwgInOwnedIds(pFiler, p->m_params);
  // The dependency comes right after these counts, so it could not be found behind entries of
  // unknown length; the first count that is not zero ends the read.
  for (int i = 0; i < 3; ++i)
    if (pFiler->rdInt32() != 0)
      return eInvalidInput; // kMore
  p->m_dimensionDependency = pFiler->rdSoftPointerId();
  return eOk;
}

// With two parameters, version 1 gives: 1, the parameter-based version and value, 2, the two owned
// ids, 0, 0, 0, the dependency. Version 2 gives: 2, the status, the dependency.
void dwgOutBody(const Body* pBody, KaDbDwgFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pBody);
  pFiler->wrInt32(p->m_bodyVersion);
  if (p->m_bodyVersion == 1)
  {
    pFiler->wrInt32(p->m_paramBasedVersion);
    pFiler->wrInt32(p->m_paramBasedValue);
    kaAssocDwgOutOwnedIds(pFiler, p->m_params);
    for (int i = 0; i < 3; ++i)
      pFiler->wrInt32(0);
  }
  else
    pFiler->wrInt32(p->m_bodyStatus);
  pFiler->wrSoftPointerId(p->m_dimensionDependency);
}

KaResult dxfInBody(Body* pBody, KaDbDxfFiler* pFiler)
{
  Impl* p = Impl::getImpl(pBody);
  KaDbAssocDxfCursor in(pFiler, L"AcDbAssocActionBody");
  p->m_bodyVersion = in.int32(90);
  p->m_params.clear();
  if (p->m_bodyVersion == 1)
  {
    p->m_bodyStatus = 0;
    // This marker is read here and not as a step of the class description, because only version 1
    // has it.
    if (in.text(100) != kParamBased)
      in.fail(KaString(L"a version 1 body without its marker ") + kParamBased);
    // A second cursor on the same filer goes on where the first stopped, so that errors name the
    // inner section. The first needs no end() here, since the groups after the marker belong to
    // the second.
    KaDbAssocDxfCursor based(pFiler, kParamBased);
    p->m_paramBasedVersion = based.int32(90);
    p->m_paramBasedValue = based.int32(90);
    based.ids(90, 360, p->m_params);
    for (int i = 0; i < 3; ++i)
      based.none(90, kMore);
    p->m_dimensionDependency = based.id(330);
    based.end();
    return eOk;
  }
  // Version 1 has returned above, so anything but 2 throws here.
  kaAssocKnownVersion(p->m_bodyVersion, 2, L"AcDbAssocActionBody");
  p->m_bodyStatus = in.int32(90);
  p->m_dimensionDependency = in.id(330);
  in.end();
  return eOk;
}

void dxfOutBody(const Body* pBody, KaDbDxfFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pBody);
  pFiler->wrInt32(90, p->m_bodyVersion);
  if (p->m_bodyVersion == 1)
  {
    // Has to come straight after the version, where dxfInBody looks for it.
    pFiler->wrSubclassMarker(kParamBased);
    pFiler->wrInt32(90, p->m_paramBasedVersion);
    pFiler->wrInt32(90, p->m_paramBasedValue);
    kaAssocDxfOutOwnedIds(pFiler, p->m_params);
    for (int i = 0; i < 3; ++i)
      pFiler->wrInt32(90, 0);
  }
  else
    pFiler->wrInt32(90, p->m_bodyStatus);
  pFiler->wrObjectId(330, p->m_dimensionDependency);
}

// The version is kept as read and chooses no layout: the two ids follow it whatever its value.
KaResult dwgInAligned(Body* pBody, KaDbDwgFiler* pFiler)
{
  Impl* p = Impl::getImpl(pBody);
  p->m_alignedVersion = pFiler->rdInt32();
  p->m_firstParam = pFiler->rdSoftPointerId();
  p->m_secondParam = pFiler->rdSoftPointerId();
  return eOk;
}

void dwgOutAligned(const Body* pBody, KaDbDwgFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pBody);
  pFiler->wrInt32(p->m_alignedVersion);
  pFiler->wrSoftPointerId(p->m_firstParam);
  pFiler->wrSoftPointerId(p->m_secondParam);
}

KaResult dxfInAligned(Body* pBody, KaDbDxfFiler* pFiler)
{
  Impl* p = Impl::getImpl(pBody);
  KaDbAssocDxfCursor in(pFiler, L"ACDBASSOCALIGNEDDIMACTIONBODY");
  p->m_alignedVersion = in.int32(90);
  // Both points come under 330, so their order alone tells the first from the second;
  // dxfOutAligned must keep it.
  p->m_firstParam = in.id(330);
  p->m_secondParam = in.id(330);
  in.end();
  return eOk;
}

void dxfOutAligned(const Body* pBody, KaDbDxfFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pBody);
  pFiler->wrInt32(90, p->m_alignedVersion);
  pFiler->wrObjectId(330, p->m_firstParam);
  pFiler->wrObjectId(330, p->m_secondParam);
}
} // namespace

// DXF and DWG alike, in one order: the body's version, status and dimension dependency, then under the
// class's own marker its version and the two point parameters; every reference soft (but the parameters
// a version 1 body owns).
template <>
struct KaDbClassDescription<KaDbAssocAlignedDimActionBody>
{
  using Base = KaDbObject;
  using Impl = KaDbAssocAlignedDimActionBodyImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr bool kDxfReadApart = true;
  // The steps stand in the order of the sections in the file. The inner marker of a version 1 body
  // falls within the "body" step, ahead of the second marker listed here.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbAssocActionBody"), kaCustom<Body>("body", dwgInBody, dwgOutBody, dxfInBody, dxfOutBody),
                 kaMarker(L"ACDBASSOCALIGNEDDIMACTIONBODY"),
                 kaCustom<Body>("aligned", dwgInAligned, dwgOutAligned, dxfInAligned, dxfOutAligned));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbAssocAlignedDimActionBody, KaDbObject, L"AcDbAssocAlignedDimActionBody",
                                   L"ACDBASSOCALIGNEDDIMACTIONBODY", KaDb::kDHL_2013, 0, 1025, L"ObjectDBX Classes", 0)

KaDbAssocAlignedDimActionBody::KaDbAssocAlignedDimActionBody() : KaDbObject(new KaDbAssocAlignedDimActionBodyImpl)
{
}

// The cast is unchecked and relies on the constructor having made a record of this type.
KaDbAssocAlignedDimActionBodyImpl* KaDbAssocAlignedDimActionBodyImpl::getImpl(const KaDbAssocAlignedDimActionBody* pObject)
{
  return static_cast<KaDbAssocAlignedDimActionBodyImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbAssocAlignedDimActionBodyImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kadbDescribedDxfReadData<KaDbAssocAlignedDimActionBody>(this, pFiler, groupCode, pData);
}

// The id is returned without being opened, so the caller opens the dependency and deals with one
// that is null or erased.
KaDbObjectId KaDbAssocAlignedDimActionBody::dimensionDependency() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_dimensionDependency;
}

KaDbObjectId KaDbAssocAlignedDimActionBody::firstPointParam() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_firstParam;
}

KaDbObjectId KaDbAssocAlignedDimActionBody::secondPointParam() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_secondParam;
}

KA_ENTITY_DEFINE_DESCRIBED_FILING(KaDbAssocAlignedDimActionBody)
