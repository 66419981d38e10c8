/*
 * Describes a detail view style by tables of fields instead of reading and writing code for each
 * one. The kOwn table gives the DXF order and kOwnDwg the DWG order; layout() joins them, and the
 * impl's constructor passes the result to its base together with the model documentation layout.
 * The class description then lists the filing steps that the four field methods run, and a DXF
 * read also has to pass a completeness check at its end.
 */
#include "KaDbDetailViewStyle.h"
#include "KaDbDetailViewStyleImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

#include <iterator>

namespace
{
// In file order; the colours (62) only some versions give.
constexpr KaDbViewStyleLayout::Field kOwn[] = {
    {L"version", 70, false, false},
    {L"part", 71, false, false},
    {L"flags", 90, false, false},
    {L"part", 71, false, false},
    {L"identifier text style", 340, false, false},
    {L"identifier colour", 62, true, false},
    {L"identifier height", 40, false, false},
    {L"arrow block", 340, false, false},
    {L"arrow colour", 62, true, false},
    {L"arrow size", 40, false, false},
    {L"identifier exclude characters", 300, false, false},
    {L"identifier offset", 40, false, false},
    {L"identifier placement", 280, false, false},
    {L"part", 71, false, false},
    {L"boundary linetype", 340, false, false},
    {L"boundary lineweight", 90, false, false},
    {L"boundary colour", 62, true, false},
    {L"part", 71, false, false},
    {L"label text style", 340, false, false},
    {L"label colour", 62, true, false},
    {L"label height", 40, false, false},
    {L"label attachment", 90, false, false},
    {L"label offset", 40, false, false},
    {L"label alignment", 90, false, false},
    {L"label pattern", 300, false, false},
    {L"part", 71, false, false},
    {L"connection linetype", 340, false, false},
    {L"connection lineweight", 90, false, false},
    {L"connection colour", 62, true, false},
    {L"border linetype", 340, false, false},
    {L"border lineweight", 90, false, false},
    {L"border colour", 62, true, false},
    {L"model edge", 280, false, false}};
// DWG files: no part numbers, the identifier's own fields before the arrow.
constexpr std::size_t kOwnDwg[] = {0, 2, 4, 5, 6, 10, 11, 12, 7, 8, 9, 14, 15, 16, 18, 19, 20, 21, 22, 23, 24, 26, 27, 28, 29, 30, 31, 32};
} // namespace

// The model documentation view style's section, then the own fields, each in file order.
template <>
struct KaDbClassDescription<KaDbDetailViewStyle>
{
  using Base = KaDbObject;
  using Impl = KaDbDetailViewStyleImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_read;
  // The first custom step has the only DWG functions, so nothing is filed for DWG at the second.
  // DXF output is split in two so that each section follows its own subclass marker, and neither
  // step has a DXF reader. Base names KaDbObject although the class derives from
  // KaDbModelDocViewStyle, because these steps file that section themselves.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbModelDocViewStyle"),
                 kaCustom<KaDbDetailViewStyle>("model documentation view style", kaLaidOutDwgIn<KaDbDetailViewStyle>, kaLaidOutDwgOut<KaDbDetailViewStyle>, nullptr,
                                 kaLaidOutDxfOutBase<KaDbDetailViewStyle>),
                 kaMarker(L"AcDbDetailViewStyle"), kaCustom<KaDbDetailViewStyle>("own fields", nullptr, nullptr, nullptr, kaLaidOutDxfOutOwn<KaDbDetailViewStyle>));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbDetailViewStyle, KaDbModelDocViewStyle, L"AcDbDetailViewStyle", L"ACDBDETAILVIEWSTYLE", KaDb::kDHL_2013, 0, 1025, L"ObjectDBX Classes", 0)

const KaDbViewStyleLayout& KaDbDetailViewStyle::layout()
{
  // The entries of kOwnDwg are positions in kOwn, so inserting or moving a field there means
  // renumbering them. Positions 10, 11 and 12 come before 7, 8 and 9, which puts the exclude
  // characters, offset and placement ahead of the arrow, and the absent 1, 3, 13, 17 and 25 are
  // the part numbers.
  static const KaDbViewStyleLayout own(kOwn, std::size(kOwn), kOwnDwg, std::size(kOwnDwg));
  return own;
}

KaDbDetailViewStyleImpl::KaDbDetailViewStyleImpl()
    : KaDbLaidOutObjectImpl(KaDbViewStyleLayout::modelDoc(), KaDbDetailViewStyle::layout(), KaDbViewStyleLayout::modelDoc().find(3),
                            L"ACDBDETAILVIEWSTYLE")
{
}

KaDbDetailViewStyleImpl* KaDbDetailViewStyleImpl::getImpl(const KaDbDetailViewStyle* pObject)
{
  // Relies on the class's constructor having passed a KaDbDetailViewStyleImpl up to the base.
  return static_cast<KaDbDetailViewStyleImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbDetailViewStyleImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbDetailViewStyle>(this, pFiler, groupCode, pData);
}

KaDbDetailViewStyle::KaDbDetailViewStyle() : KaDbModelDocViewStyle(new KaDbDetailViewStyleImpl) {}

KaResult KaDbDetailViewStyle::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbDetailViewStyle::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbDetailViewStyle::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  KaDbDetailViewStyleImpl* p = KaDbDetailViewStyleImpl::getImpl(this);
  // Has to come before any group is read, as dxfReadComplete below judges the read begun here.
  p->startDxfRead();
  const KaResult res = kadbDescribedDxfIn(this, pFiler);
  // A failure of the read itself keeps its own code; only a read that ended well is then tested
  // for completeness.
  if (res != eOk)
    return res;
  // Groups that stop short of the fields are not a form this layout knows: the object stays carried.
  return p->dxfReadComplete() ? eOk : eNotImplementedYet;
}

void KaDbDetailViewStyle::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}
