/*
 * Files a render history record as a flat list of fields, in DWG and in DXF. A constant table
 * gives each field's name and group code in file order; layout() wraps it together with the DWG
 * order, and the record takes that layout when it is built. The filing methods check the open mode
 * and hand over to generic routines driven by the class description. A DXF read also keeps a
 * progress state, which is reset before the groups are read and tested for completeness
 * afterwards.
 */
#include "KaDbRenderEntry.h"
#include "KaDbRenderEntryImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

#include <iterator>

namespace
{
// In file order.
constexpr KaDbViewStyleLayout::Field kOwn[] = {
    {L"version", 90, false, false},
    {L"image file name", 1, false, false},
    {L"preset name", 1, false, false},
    {L"view name", 1, false, false},
    {L"width", 90, false, false},
    {L"height", 90, false, false},
    {L"start year", 70, false, false},
    {L"start month", 70, false, false},
    {L"start day", 70, false, false},
    {L"start minute", 70, false, false},
    {L"start second", 70, false, false},
    {L"start millisecond", 70, false, false},
    {L"render time", 40, false, false},
    {L"memory", 90, false, false},
    {L"materials", 90, false, false},
    {L"lights", 90, false, false},
    {L"triangles", 90, false, false},
    {L"display index", 90, false, false}};
// DWG files hold the fields of DXF in its order.
constexpr auto kOwnDwg = kaFieldsInOrder<std::size(kOwn)>();
} // namespace

// One section: its fields in file order (the kind's section of KaDbLaidOutObject is empty).
template <>
struct KaDbClassDescription<KaDbRenderEntry>
{
  using Base = KaDbObject;
  using Impl = KaDbRenderEntryImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_read;
  // Group codes repeat (90 stands for eight fields, 70 for six), so a code alone does not name its
  // field and the order of kOwn matters. A change of fields is made there: kOwnDwg takes its size
  // from it.
  static constexpr auto kSteps = std::tuple(
      kaMarker(L"AcDbRenderEntry"),
      kaCustom<KaDbRenderEntry>("fields", kaLaidOutDwgIn<KaDbRenderEntry>, kaLaidOutDwgOut<KaDbRenderEntry>, nullptr, kaLaidOutDxfOutOwn<KaDbRenderEntry>));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbRenderEntry, KaDbObject, L"AcDbRenderEntry", L"RENDERENTRY", KaDb::kDHL_2007, 0, 1024, L"SCENEOE", 0)

const KaDbViewStyleLayout& KaDbRenderEntry::layout()
{
  // Built on the first call and shared by all records; it points into the constant tables above,
  // which live as long as the program.
  static const KaDbViewStyleLayout own(kOwn, std::size(kOwn), kOwnDwg.data(), kOwnDwg.size());
  return own;
}

KaDbRenderEntryImpl::KaDbRenderEntryImpl()
    : KaDbLaidOutObjectImpl(KaDbViewStyleLayout::none(), KaDbRenderEntry::layout(), 0, L"RENDERENTRY")
{
}

KaDbRenderEntryImpl* KaDbRenderEntryImpl::getImpl(const KaDbRenderEntry* pObject)
{
  // The cast is unchecked: it holds because the constructor below gives each object a
  // KaDbRenderEntryImpl.
  return static_cast<KaDbRenderEntryImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbRenderEntryImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbRenderEntry>(this, pFiler, groupCode, pData);
}

KaDbRenderEntry::KaDbRenderEntry() : KaDbLaidOutObject(new KaDbRenderEntryImpl) {}

KaResult KaDbRenderEntry::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbRenderEntry::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbRenderEntry::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  KaDbRenderEntryImpl* p = KaDbRenderEntryImpl::getImpl(this);
  // Must come before the read, or progress left from an earlier read would count towards this one.
  p->startDxfRead();
  const KaResult res = kadbDescribedDxfIn(this, pFiler);
  // A reader's own error is passed on unchanged; completeness is tested just for a read that
  // succeeded.
  if (res != eOk)
    return res;
  // Groups that stop short of the fields are not a form this layout knows: the object stays carried.
  return p->dxfReadComplete() ? eOk : eNotImplementedYet;
}

void KaDbRenderEntry::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}
