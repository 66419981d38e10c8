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

KaResult dwgInStyle(KaDbDetailViewStyle* pStyle, KaDbDwgFiler* pFiler);
void dwgOutStyle(const KaDbDetailViewStyle* pStyle, KaDbDwgFiler* pFiler);
void dxfOutBase(const KaDbDetailViewStyle* pStyle, KaDbDxfFiler* pFiler);
void dxfOutOwn(const KaDbDetailViewStyle* pStyle, KaDbDxfFiler* pFiler);
} // namespace

// DXF: the view style's section, then the style's own fields in file order. DWG: the same in the copy
// filers; a file's form waits.
template <>
struct KaDbClassDescription<KaDbDetailViewStyle>
{
  using Base = KaDbObject;
  using Impl = KaDbDetailViewStyleImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_read;
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbModelDocViewStyle"), kaCustom<KaDbDetailViewStyle>("view style", dwgInStyle, dwgOutStyle, nullptr, dxfOutBase),
                 kaMarker(L"AcDbDetailViewStyle"), kaCustom<KaDbDetailViewStyle>("own fields", nullptr, nullptr, nullptr, dxfOutOwn));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbDetailViewStyle, KaDbObject, L"AcDbDetailViewStyle", L"ACDBDETAILVIEWSTYLE", KaDb::kDHL_2013, 0, 1025, L"ObjectDBX Classes", 0)

namespace
{
KaResult dwgInStyle(KaDbDetailViewStyle* pStyle, KaDbDwgFiler* pFiler)
{
  if (pFiler->filerType() == KaDb::kFileFiler)
    return eNotImplementedYet;
  KaDbDetailViewStyleImpl* p = KaDbDetailViewStyleImpl::getImpl(pStyle);
  KaDbViewStyleLayout::modelDoc().dwgIn(p->m_base, pFiler);
  KaDbDetailViewStyle::layout().dwgIn(p->m_own, pFiler);
  return eOk;
}

void dwgOutStyle(const KaDbDetailViewStyle* pStyle, KaDbDwgFiler* pFiler)
{
  if (pFiler->filerType() == KaDb::kFileFiler)
    throw KaError(eNotImplementedYet, KaString(L"the DWG file form of view styles"));
  const KaDbDetailViewStyleImpl* p = KaDbDetailViewStyleImpl::getImpl(pStyle);
  KaDbViewStyleLayout::modelDoc().dwgOut(p->m_base, pFiler);
  KaDbDetailViewStyle::layout().dwgOut(p->m_own, pFiler);
}

void dxfOutBase(const KaDbDetailViewStyle* pStyle, KaDbDxfFiler* pFiler)
{
  KaDbViewStyleLayout::modelDoc().dxfOut(KaDbDetailViewStyleImpl::getImpl(pStyle)->m_base, pFiler);
}

void dxfOutOwn(const KaDbDetailViewStyle* pStyle, KaDbDxfFiler* pFiler)
{
  KaDbDetailViewStyle::layout().dxfOut(KaDbDetailViewStyleImpl::getImpl(pStyle)->m_own, pFiler);
}
} // namespace

const KaDbViewStyleLayout& KaDbDetailViewStyle::layout()
{
  static const KaDbViewStyleLayout own(kOwn, std::size(kOwn));
  return own;
}

KaDbDetailViewStyleImpl* KaDbDetailViewStyleImpl::getImpl(const KaDbDetailViewStyle* pObject)
{
  return static_cast<KaDbDetailViewStyleImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbDetailViewStyleImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbDetailViewStyle>(this, pFiler, groupCode, pData);
}

bool KaDbDetailViewStyleImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  if (m_read.section == 0)
    return KaDbViewStyleLayout::modelDoc().dxfRead(m_base, pFiler, groupCode);
  if (!KaDbDetailViewStyle::layout().dxfRead(m_own, pFiler, groupCode))
    throw KaError(eNotImplementedYet, KaString().format(L"ACDBDETAILVIEWSTYLE groups in another order (group %d)", groupCode));
  return true;
}

void KaDbDetailViewStyleImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbObjectImpl::audit(pAudit);
  const KaDbViewStyleLayout& own = KaDbDetailViewStyle::layout();
  for (std::size_t i = 0; i < own.count() && i < m_own.values.size(); ++i)
  {
    KaDbViewStyleLayout::Value& v = m_own.values[i];
    if (own.field(i).code == 40 && v.present && !std::isfinite(v.real))
    {
      kaEntityAuditFinding(pAudit, m_id, L"ACDBDETAILVIEWSTYLE", KaString(own.field(i).name) + L" " + kaEntityText(v.real),
                           KaString(L"not finite"), KaString(L"set to 0"));
      if (pAudit->fixErrors())
        v.real = 0.0;
    }
  }
}

KaDbDetailViewStyle::KaDbDetailViewStyle() : KaDbObject(new KaDbDetailViewStyleImpl)
{
  KaDbDetailViewStyleImpl* p = KaDbDetailViewStyleImpl::getImpl(this);
  p->m_base = KaDbViewStyleLayout::modelDoc().defaults();
  p->m_own = layout().defaults();
}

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

void KaDbDetailViewStyle::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}

KaString KaDbDetailViewStyle::description() const
{
  assertReadEnabled();
  const auto& v = KaDbDetailViewStyleImpl::getImpl(this)->m_base.values;
  const std::size_t at = KaDbViewStyleLayout::modelDoc().find(3);
  return at < v.size() ? v[at].text : KaString();
}

void KaDbDetailViewStyle::setDescription(const KaString& description)
{
  assertWriteEnabled();
  auto& v = KaDbDetailViewStyleImpl::getImpl(this)->m_base.values;
  const std::size_t at = KaDbViewStyleLayout::modelDoc().find(3);
  if (at < v.size())
  {
    v[at].text = description;
    v[at].present = true;
  }
}

KaDbViewStyleLayout::Values KaDbDetailViewStyle::fields() const
{
  assertReadEnabled();
  return KaDbDetailViewStyleImpl::getImpl(this)->m_own;
}

KaResult KaDbDetailViewStyle::setFields(const KaDbViewStyleLayout::Values& values)
{
  if (values.values.size() != layout().count())
    return eInvalidInput;
  assertWriteEnabled();
  KaDbViewStyleLayout::Values& own = KaDbDetailViewStyleImpl::getImpl(this)->m_own;
  own = values;
  // A count says how many reals follow it.
  for (std::size_t i = 0; i < layout().count(); ++i)
    if (layout().field(i).countedReals)
      own.values[i].integer = static_cast<KaInt64>(own.values[i].reals.size());
  return eOk;
}
