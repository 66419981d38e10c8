/*
 * Describes the fields of a section view style as tables and lets shared code read, keep and write
 * them by those tables. kOwn gives the fields in DXF order, and kOwnDwg picks and reorders them
 * for DWG files; layout() joins the two, and the record's constructor pairs that with the layout
 * of the model documentation section. The four filing methods run the described steps, and
 * dxfInFields also checks that the fields were complete.
 */
#include "KaDbSectionViewStyle.h"
#include "KaDbSectionViewStyleImpl.h"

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
    {L"arrow start block", 340, false, false},
    {L"arrow end block", 340, false, false},
    {L"arrow colour", 62, true, false},
    {L"arrow size", 40, false, false},
    {L"identifier exclude characters", 300, false, false},
    {L"arrow extension", 40, false, false},
    {L"identifier position", 90, false, false},
    {L"identifier offset", 40, false, false},
    {L"arrow position", 90, false, false},
    {L"part", 71, false, false},
    {L"plane linetype", 340, false, false},
    {L"plane lineweight", 90, false, false},
    {L"plane colour", 62, true, false},
    {L"bend linetype", 340, false, false},
    {L"bend lineweight", 90, false, false},
    {L"bend colour", 62, true, false},
    {L"bend length", 40, false, false},
    {L"end line overshoot", 40, false, false},
    {L"end line length", 40, false, false},
    {L"part", 71, false, false},
    {L"label text style", 340, false, false},
    {L"label colour", 62, true, false},
    {L"label height", 40, false, false},
    {L"label attachment", 90, false, false},
    {L"label offset", 40, false, false},
    {L"label alignment", 90, false, false},
    {L"label pattern", 300, false, false},
    {L"part", 71, false, false},
    {L"hatch colour", 62, true, false},
    {L"hatch background colour", 62, true, false},
    {L"hatch pattern", 300, false, false},
    {L"hatch scale", 40, false, false},
    {L"hatch transparency", 90, false, false},
    {L"show end and bend lines", 290, false, false},
    {L"show hatching", 290, false, false},
    {L"hatch angles", 90, false, true}};
// DWG files: no part numbers; the positions, the identifier offset and the end line overshoot after the hatching.
constexpr std::size_t kOwnDwg[] = {0, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 17, 18, 19, 20, 21, 22, 23, 25, 27, 28, 29, 30, 31, 32, 33, 35, 36, 37, 38, 39, 40, 41, 13, 14, 15, 24, 42};
} // namespace

// The model documentation view style's section, then the own fields, each in file order.
template <>
struct KaDbClassDescription<KaDbSectionViewStyle>
{
  using Base = KaDbObject;
  using Impl = KaDbSectionViewStyleImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_read;
  // The description starts from KaDbObject although the class derives from KaDbModelDocViewStyle,
  // so these steps file that class's section as well, with its marker. In DWG both sections go
  // through the first custom step, as the second has no DWG functions. Neither step has a DXF
  // reader of its own: the record's dxfReadData takes the groups.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbModelDocViewStyle"),
                 kaCustom<KaDbSectionViewStyle>("model documentation view style", kaLaidOutDwgIn<KaDbSectionViewStyle>, kaLaidOutDwgOut<KaDbSectionViewStyle>, nullptr,
                                 kaLaidOutDxfOutBase<KaDbSectionViewStyle>),
                 kaMarker(L"AcDbSectionViewStyle"), kaCustom<KaDbSectionViewStyle>("own fields", nullptr, nullptr, nullptr, kaLaidOutDxfOutOwn<KaDbSectionViewStyle>));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbSectionViewStyle, KaDbModelDocViewStyle, L"AcDbSectionViewStyle", L"ACDBSECTIONVIEWSTYLE", KaDb::kDHL_2013, 0, 1025, L"ObjectDBX Classes", 0)

const KaDbViewStyleLayout& KaDbSectionViewStyle::layout()
{
  // Built once, on the first call, so it is ready whenever a record is constructed. The DWG table
  // holds indices into kOwn: 38 of its 43 rows, without the part numbers at 1, 3, 16, 26 and 34.
  // After 12 it goes on at 17, and 13, 14, 15 and 24 follow 41. A row added to or taken from kOwn
  // shifts the later indices, so kOwnDwg must change with it.
  static const KaDbViewStyleLayout own(kOwn, std::size(kOwn), kOwnDwg, std::size(kOwnDwg));
  return own;
}

// The shared layout is passed before the own one, the order in which the two sections are filed.
KaDbSectionViewStyleImpl::KaDbSectionViewStyleImpl()
    : KaDbLaidOutObjectImpl(KaDbViewStyleLayout::modelDoc(), KaDbSectionViewStyle::layout(), KaDbViewStyleLayout::modelDoc().find(3),
                            L"ACDBSECTIONVIEWSTYLE")
{
}

KaDbSectionViewStyleImpl* KaDbSectionViewStyleImpl::getImpl(const KaDbSectionViewStyle* pObject)
{
  // The cast holds because the constructor of KaDbSectionViewStyle creates this type of record.
  return static_cast<KaDbSectionViewStyleImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbSectionViewStyleImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbSectionViewStyle>(this, pFiler, groupCode, pData);
}

KaDbSectionViewStyle::KaDbSectionViewStyle() : KaDbModelDocViewStyle(new KaDbSectionViewStyleImpl) {}

KaResult KaDbSectionViewStyle::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  // The result goes back as it is; the test for missing fields belongs to the DXF read, where
  // groups may stop early.
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbSectionViewStyle::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbSectionViewStyle::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  KaDbSectionViewStyleImpl* p = KaDbSectionViewStyleImpl::getImpl(this);
  // Has to come before the groups are read, as dxfReadComplete below judges the read that starts
  // here.
  p->startDxfRead();
  const KaResult res = kadbDescribedDxfIn(this, pFiler);
  // An error from the read itself is passed on first, so eNotImplementedYet is left for a read
  // that went well but ended before the last field.
  if (res != eOk)
    return res;
  // Groups that stop short of the fields are not a form this layout knows: the object stays carried.
  return p->dxfReadComplete() ? eOk : eNotImplementedYet;
}

void KaDbSectionViewStyle::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}
