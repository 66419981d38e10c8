#ifndef KA_DB_DIMENSION_FILING_H
#define KA_DB_DIMENSION_FILING_H

// The filing the dimension kinds share: their descriptions file the kind's part after the base's, and
// the R12 form (no markers) reads and writes the base's groups and the kind's together. Included only
// by the sources of the kinds, after their description.

#include "KaDbDimension.h"
#include "KaDbDimensionImpl.h"
#include "KaDbEntityFilingSteps.h"

KaResult kaDimensionDxfInR12(KaDbDimension* pObject, KaDbDxfFiler* pFiler);
void kaDimensionDxfOutR12(const KaDbDimension* pObject, KaDbDxfFiler* pFiler);

// The kind's described fields and angles in the R12 form.
template <class Object>
void kaDimensionKindDxfOutR12(const Object* pObject, KaDbDxfFiler* pFiler)
{
  using D = KaDbClassDescription<Object>;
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

// A point of the kind, raw in DWG file streams as the files keep two-dimensional points.
inline void kaDimensionWrPoint2d(KaDbDwgFiler* pFiler, const KaGePoint3d& p)
{
  kaEntityWrRawDouble(pFiler, p.x);
  kaEntityWrRawDouble(pFiler, p.y);
}

inline KaGePoint3d kaDimensionRdPoint2d(KaDbDwgFiler* pFiler, double z)
{
  const double x = kaEntityRdRawDouble(pFiler);
  const double y = kaEntityRdRawDouble(pFiler);
  return KaGePoint3d(x, y, z);
}

#define KA_DIMENSION_DEFINE_FILING(Class)                               \
  KaResult Class::dwgInFields(KaDbDwgFiler* pFiler)                     \
  {                                                                     \
    assertWriteEnabled(true, true);                                     \
    return kadbDescribedDwgIn(this, pFiler);                            \
  }                                                                     \
  void Class::dwgOutFields(KaDbDwgFiler* pFiler) const                  \
  {                                                                     \
    assertReadEnabled();                                                \
    kadbDescribedDwgOut(this, pFiler);                                  \
  }                                                                     \
  KaResult Class::dxfInFields(KaDbDxfFiler* pFiler)                     \
  {                                                                     \
    assertWriteEnabled();                                               \
    return kadbDescribedDxfIn(this, pFiler);                            \
  }                                                                     \
  void Class::dxfOutFields(KaDbDxfFiler* pFiler) const                  \
  {                                                                     \
    assertReadEnabled();                                                \
    kadbDescribedDxfOut(this, pFiler);                                  \
  }                                                                     \
  KaResult Class::dxfInFields_R12(KaDbDxfFiler* pFiler)                 \
  {                                                                     \
    assertWriteEnabled();                                               \
    return kaDimensionDxfInR12(this, pFiler);                           \
  }                                                                     \
  void Class::dxfOutFields_R12(KaDbDxfFiler* pFiler) const              \
  {                                                                     \
    assertReadEnabled();                                                \
    kaDimensionDxfOutR12(this, pFiler);                                 \
    kaDimensionKindDxfOutR12(this, pFiler);                             \
  }                                                                     \
  Class##Impl* Class##Impl::getImpl(const Class* pObject)               \
  {                                                                     \
    return static_cast<Class##Impl*>(KaDbObjectImpl::getImpl(pObject)); \
  }                                                                     \
  int Class##Impl::dxfReadData(void* pFiler, int groupCode, void* pData) \
  {                                                                     \
    return kaEntityDxfReadData<Class>(this, pFiler, groupCode, pData);  \
  }                                                                     \
  bool Class##Impl::dxfReadKindR12(KaDbDxfFiler* pFiler, int groupCode) \
  {                                                                     \
    return dxfReadOwn(pFiler, groupCode) || kaEntityReadDescribedField<Class>(this, pFiler, groupCode); \
  }

#endif
