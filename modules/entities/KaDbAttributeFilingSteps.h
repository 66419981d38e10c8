#ifndef KA_DB_ATTRIBUTE_FILING_STEPS_H
#define KA_DB_ATTRIBUTE_FILING_STEPS_H

// The filing both attribute classes share on top of their descriptions (included after the
// description, like KaDbEntityFilingSteps.h).

#include "KaDbAttributeTextImpl.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbText.h"

template <class Object, void (*F)(const KaDbEntity*, KaDbDxfFiler*)>
void kaAttributeDxfOut(const Object* pObject, KaDbDxfFiler* pFiler)
{
  F(pObject, pFiler);
}

template <class Object>
KaResult kaAttributeDwgIn(Object* pObject, KaDbDwgFiler* pFiler)
{
  return KaDbAttributeTextImpl::dwgInAttribute(pObject, pFiler);
}

template <class Object>
void kaAttributeDwgOut(const Object* pObject, KaDbDwgFiler* pFiler)
{
  KaDbAttributeTextImpl::dwgOutAttribute(pObject, pFiler);
}

// A new reading starts without the groups of an earlier one.
inline void kaAttributeStartDxfRead(KaDbAttributeTextImpl* p)
{
  p->m_tagRead = false;
  p->m_r12Read = false;
  p->m_kindGroup = 0;
  p->m_kindGroup72 = -1;
  p->m_embedded.clear();
}

// R12 and older: every group in one run, read by the record's own reading (the text's among them).
template <class Object>
KaResult kaAttributeDxfInR12(Object* pObject, KaDbDxfFiler* pFiler)
{
  auto* p = KaDbClassDescription<Object>::Impl::getImpl(pObject);
  kaAttributeStartDxfRead(p);
  p->m_r12Read = true;
  KaResult res;
  {
    // The text's groups among ours: its state says which object is read.
    KaDbDxfReadApartScope<KaDbTextImpl> scope(p, KaDbDxfReadState{0, pObject});
    res = kaEntityDxfInR12(pObject, pFiler);
  }
  p->m_r12Read = false;
  p->finishDxfRead(pObject, pFiler);
  return res;
}

// R12 and older: the text's groups, then ours without markers.
template <class Object>
void kaAttributeDxfOutR12(const Object* pObject, KaDbDxfFiler* pFiler)
{
  using D = KaDbClassDescription<Object>;
  pObject->KaDbText::dxfOutFields_R12(pFiler);
  const auto* pImpl = D::Impl::getImpl(pObject);
  const KaDbFilingPoint at(pFiler);
  kadbForEachStep<Object>([&](const auto& step) {
    using S = std::remove_cvref_t<decltype(step)>;
    if (kIsKaDbMarkerStep<S> || !at.admits(step.gate))
      return;
    if constexpr (KaDbIsFieldStep<S>::value)
    {
      if constexpr (S::kCode != 0)
      {
        const auto& value = pImpl->*S::kMember;
        if ((step.flags & kKaDbFieldSkipDefault) && !pFiler->includesDefaultValues() && kadbIsDefault(step, value))
          return;
        using Kind = KaDxfValueKind<S::kDxfType>;
        Kind::write(pFiler, S::kCode, kadbToFiled<typename Kind::Value>(value));
      }
    }
    else if constexpr (kIsKaDbCustomStep<S>)
    {
      if (step.dxfOut)
        step.dxfOut(pObject, pFiler);
    }
  });
}

#endif
