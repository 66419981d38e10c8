/*
 * Files the render output settings of a drawing as a flat list of fields, in DWG and in DXF. The
 * table of names and group codes is the single source of the order: layout() wraps it, the record
 * is built with it, and the one "fields" step of the class description covers both formats. The
 * filing methods check the open mode first and then call the described routines. A DXF read
 * succeeds just when the reader reports no error and the record has reached the end of its fields.
 */
#include "KaDbRenderGlobal.h"
#include "KaDbRenderGlobalImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

#include <iterator>

namespace
{
// In file order.
constexpr KaDbViewStyleLayout::Field kOwn[] = {
    {L"version", 90, false, false},
    {L"procedure", 90, false, false},
    {L"destination", 90, false, false},
    {L"save image", 290, false, false},
    {L"image file name", 1, false, false},
    {L"image width", 90, false, false},
    {L"image height", 90, false, false},
    {L"presets first", 290, false, false},
    {L"high information level", 290, false, false}};
// DWG files hold the fields of DXF in its order.
constexpr auto kOwnDwg = kaFieldsInOrder<std::size(kOwn)>();
} // namespace

// One section: its fields in file order (the kind's section of KaDbLaidOutObject is empty).
template <>
struct KaDbClassDescription<KaDbRenderGlobal>
{
  using Base = KaDbObject;
  using Impl = KaDbRenderGlobalImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_read;
  // Width and height share code 90 with three other fields, and 290 serves three switches, so rows
  // of kOwn cannot be reordered without changing what a file means.
  static constexpr auto kSteps = std::tuple(
      kaMarker(L"AcDbRenderGlobal"),
      kaCustom<KaDbRenderGlobal>("fields", kaLaidOutDwgIn<KaDbRenderGlobal>, kaLaidOutDwgOut<KaDbRenderGlobal>, nullptr, kaLaidOutDxfOutOwn<KaDbRenderGlobal>));
  // A description that breaks the rules of the filing code stops the build here instead of failing
  // on a drawing.
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbRenderGlobal, KaDbObject, L"AcDbRenderGlobal", L"RENDERGLOBAL", KaDb::kDHL_2007, 0, 1024, L"SCENEOE", 0)

const KaDbViewStyleLayout& KaDbRenderGlobal::layout()
{
  static const KaDbViewStyleLayout own(kOwn, std::size(kOwn), kOwnDwg.data(), kOwnDwg.size());
  return own;
}

// The kind's section is none(), so the whole content of the record comes from the class's own
// layout.
KaDbRenderGlobalImpl::KaDbRenderGlobalImpl()
    : KaDbLaidOutObjectImpl(KaDbViewStyleLayout::none(), KaDbRenderGlobal::layout(), 0, L"RENDERGLOBAL")
{
}

KaDbRenderGlobalImpl* KaDbRenderGlobalImpl::getImpl(const KaDbRenderGlobal* pObject)
{
  return static_cast<KaDbRenderGlobalImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbRenderGlobalImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbRenderGlobal>(this, pFiler, groupCode, pData);
}

KaDbRenderGlobal::KaDbRenderGlobal() : KaDbLaidOutObject(new KaDbRenderGlobalImpl) {}

KaResult KaDbRenderGlobal::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbRenderGlobal::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbRenderGlobal::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  KaDbRenderGlobalImpl* p = KaDbRenderGlobalImpl::getImpl(this);
  // Clears the progress of any earlier read; the test after the read depends on it.
  p->startDxfRead();
  const KaResult res = kadbDescribedDxfIn(this, pFiler);
  if (res != eOk)
    return res;
  // Groups that stop short of the fields are not a form this layout knows: the object stays carried.
  return p->dxfReadComplete() ? eOk : eNotImplementedYet;
}

void KaDbRenderGlobal::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}
