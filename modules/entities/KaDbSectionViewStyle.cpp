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

KaResult dwgInStyle(KaDbSectionViewStyle* pStyle, KaDbDwgFiler* pFiler);
void dwgOutStyle(const KaDbSectionViewStyle* pStyle, KaDbDwgFiler* pFiler);
void dxfOutBase(const KaDbSectionViewStyle* pStyle, KaDbDxfFiler* pFiler);
void dxfOutOwn(const KaDbSectionViewStyle* pStyle, KaDbDxfFiler* pFiler);
} // namespace

// DXF: the view style's section, then the style's own fields in file order. DWG: the same in the copy
// filers; a file's form waits.
template <>
struct KaDbClassDescription<KaDbSectionViewStyle>
{
  using Base = KaDbObject;
  using Impl = KaDbSectionViewStyleImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_read;
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbModelDocViewStyle"), kaCustom<KaDbSectionViewStyle>("view style", dwgInStyle, dwgOutStyle, nullptr, dxfOutBase),
                 kaMarker(L"AcDbSectionViewStyle"), kaCustom<KaDbSectionViewStyle>("own fields", nullptr, nullptr, nullptr, dxfOutOwn));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbSectionViewStyle, KaDbObject, L"AcDbSectionViewStyle", L"ACDBSECTIONVIEWSTYLE", KaDb::kDHL_2013, 0, 1025, L"ObjectDBX Classes", 0)

namespace
{
KaResult dwgInStyle(KaDbSectionViewStyle* pStyle, KaDbDwgFiler* pFiler)
{
  if (pFiler->filerType() == KaDb::kFileFiler)
    return eNotImplementedYet;
  KaDbSectionViewStyleImpl* p = KaDbSectionViewStyleImpl::getImpl(pStyle);
  KaDbViewStyleLayout::modelDoc().dwgIn(p->m_base, pFiler);
  KaDbSectionViewStyle::layout().dwgIn(p->m_own, pFiler);
  return eOk;
}

void dwgOutStyle(const KaDbSectionViewStyle* pStyle, KaDbDwgFiler* pFiler)
{
  if (pFiler->filerType() == KaDb::kFileFiler)
    throw KaError(eNotImplementedYet, KaString(L"the DWG file form of view styles"));
  const KaDbSectionViewStyleImpl* p = KaDbSectionViewStyleImpl::getImpl(pStyle);
  KaDbViewStyleLayout::modelDoc().dwgOut(p->m_base, pFiler);
  KaDbSectionViewStyle::layout().dwgOut(p->m_own, pFiler);
}

void dxfOutBase(const KaDbSectionViewStyle* pStyle, KaDbDxfFiler* pFiler)
{
  KaDbViewStyleLayout::modelDoc().dxfOut(KaDbSectionViewStyleImpl::getImpl(pStyle)->m_base, pFiler);
}

void dxfOutOwn(const KaDbSectionViewStyle* pStyle, KaDbDxfFiler* pFiler)
{
  KaDbSectionViewStyle::layout().dxfOut(KaDbSectionViewStyleImpl::getImpl(pStyle)->m_own, pFiler);
}
} // namespace

const KaDbViewStyleLayout& KaDbSectionViewStyle::layout()
{
  static const KaDbViewStyleLayout own(kOwn, std::size(kOwn));
  return own;
}

KaDbSectionViewStyleImpl* KaDbSectionViewStyleImpl::getImpl(const KaDbSectionViewStyle* pObject)
{
  return static_cast<KaDbSectionViewStyleImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbSectionViewStyleImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbSectionViewStyle>(this, pFiler, groupCode, pData);
}

bool KaDbSectionViewStyleImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  if (m_read.section == 0)
    return KaDbViewStyleLayout::modelDoc().dxfRead(m_base, pFiler, groupCode);
  if (!KaDbSectionViewStyle::layout().dxfRead(m_own, pFiler, groupCode))
    throw KaError(eNotImplementedYet, KaString().format(L"ACDBSECTIONVIEWSTYLE groups in another order (group %d)", groupCode));
  return true;
}

void KaDbSectionViewStyleImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbObjectImpl::audit(pAudit);
  const KaDbViewStyleLayout& own = KaDbSectionViewStyle::layout();
  for (std::size_t i = 0; i < own.count() && i < m_own.values.size(); ++i)
  {
    KaDbViewStyleLayout::Value& v = m_own.values[i];
    if (own.field(i).code == 40 && v.present && !std::isfinite(v.real))
    {
      kaEntityAuditFinding(pAudit, m_id, L"ACDBSECTIONVIEWSTYLE", KaString(own.field(i).name) + L" " + kaEntityText(v.real),
                           KaString(L"not finite"), KaString(L"set to 0"));
      if (pAudit->fixErrors())
        v.real = 0.0;
    }
  }
}

KaDbSectionViewStyle::KaDbSectionViewStyle() : KaDbObject(new KaDbSectionViewStyleImpl)
{
  KaDbSectionViewStyleImpl* p = KaDbSectionViewStyleImpl::getImpl(this);
  p->m_base = KaDbViewStyleLayout::modelDoc().defaults();
  p->m_own = layout().defaults();
}

KaResult KaDbSectionViewStyle::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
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
  p->m_base = KaDbViewStyleLayout::Values();
  p->m_own = KaDbViewStyleLayout::Values();
  const KaResult res = kadbDescribedDxfIn(this, pFiler);
  if (res != eOk)
    return res;
  // A style whose groups stop short of its fields is not one this layout knows: it stays carried.
  if (!KaDbViewStyleLayout::modelDoc().complete(p->m_base) || !layout().complete(p->m_own))
    return eNotImplementedYet;
  return eOk;
}

void KaDbSectionViewStyle::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}

KaString KaDbSectionViewStyle::description() const
{
  assertReadEnabled();
  const auto& v = KaDbSectionViewStyleImpl::getImpl(this)->m_base.values;
  const std::size_t at = KaDbViewStyleLayout::modelDoc().find(3);
  return at < v.size() ? v[at].text : KaString();
}

void KaDbSectionViewStyle::setDescription(const KaString& description)
{
  assertWriteEnabled();
  auto& v = KaDbSectionViewStyleImpl::getImpl(this)->m_base.values;
  const std::size_t at = KaDbViewStyleLayout::modelDoc().find(3);
  if (at < v.size())
  {
    v[at].text = description;
    v[at].present = true;
  }
}

KaDbViewStyleLayout::Values KaDbSectionViewStyle::fields() const
{
  assertReadEnabled();
  return KaDbSectionViewStyleImpl::getImpl(this)->m_own;
}

KaResult KaDbSectionViewStyle::setFields(const KaDbViewStyleLayout::Values& values)
{
  if (values.values.size() != layout().count())
    return eInvalidInput;
  assertWriteEnabled();
  KaDbViewStyleLayout::Values& own = KaDbSectionViewStyleImpl::getImpl(this)->m_own;
  own = values;
  // A count says how many reals follow it.
  for (std::size_t i = 0; i < layout().count(); ++i)
    if (layout().field(i).countedReals)
      own.values[i].integer = static_cast<KaInt64>(own.values[i].reals.size());
  return eOk;
}
