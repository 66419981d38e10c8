#ifndef KA_DB_SYMBOL_TABLE_RECORD_DESCRIPTION_H
#define KA_DB_SYMBOL_TABLE_RECORD_DESCRIPTION_H

// The record part that every concrete record's description begins with. Include it in the source of a
// record class, before its description:
//
//   template <> struct KaDbClassDescription<KaDbXTableRecord>
//   {
//     using Base = KaDbSymbolTableRecord;
//     using Impl = KaDbXTableRecordImpl;          // derives from KaDbSymbolTableRecordImpl
//     using ImplBase = KaDbSymbolTableRecordImpl;
//     static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_classDxfRead;
//     static constexpr auto kSteps = std::tuple_cat(
//         kaSymbolRecordSteps<KaDbXTableRecord>(L"AcDbXTableRecord"),
//         std::tuple(kaField<&Impl::m_value, 40, KaDbDwgOp::kDouble>("value")));
//     static_assert(kadbDescriptionIsSound(kSteps));
//   };
//
// The record base files first (DWG: name, flags, external-reference block; DXF: "AcDbSymbolTableRecord"),
// then the class's marker, group 2 (the DXF name), group 70 (flags without bit 0x40), then its own fields.
// Its implementation's dxfReadData calls kadbDescribedDxfReadData<KaDbXTableRecord>; R12 DXF reads the
// class's groups as if they followed its marker.

#include "KaDbClassDescription.h"
#include "KaDbDescribedFiling.h"
#include "KaDbSymbolTableRecordImpl.h"

#include <tuple>

class KaDbSymbolTableRecord;

// Read from DXF, never written by the field itself.
inline constexpr KaDbFilingGate kaReadOnly = {0, 0, 0, 0u};

// Group 2 and group 70 as a record writes them (37 for an empty DXF name, but for the records that may have one).
KA_EXPORT void kadbSymbolRecordNameAndFlagsDxfOut(const KaDbSymbolTableRecord* pRecord, KaDbDxfFiler* pFiler);

template <class Object>
void kadbSymbolRecordNameAndFlagsStep(const Object* pRecord, KaDbDxfFiler* pFiler)
{
  kadbSymbolRecordNameAndFlagsDxfOut(pRecord, pFiler);
}

template <class Object>
constexpr auto kaSymbolRecordSteps(const wchar_t* marker)
{
  return std::tuple(kaMarker(marker),
                    kaField<&KaDbSymbolTableRecordImpl::m_name, 2, KaDbDwgOp::kNone>("name", nullptr, kaReadOnly),
                    kaField<&KaDbSymbolTableRecordImpl::m_flags, 70, KaDbDwgOp::kNone>("flags", 0, kaReadOnly),
                    kaCustom<Object>("name and flags", nullptr, nullptr, nullptr, &kadbSymbolRecordNameAndFlagsStep<Object>));
}

// R12 DXF: the class's fields and custom steps without markers (the record base writes nothing before them).
template <class Object>
void kadbDescribedDxfOutR12(const Object* pObject, KaDbDxfFiler* pFiler)
{
  using D = KaDbClassDescription<Object>;
  const auto* pImpl = D::Impl::getImpl(pObject);
  const KaDbFilingPoint at(pFiler);
  kadbForEachStep<Object>([&](const auto& step) {
    using S = std::remove_cvref_t<decltype(step)>;
    if constexpr (kIsKaDbMarkerStep<S>)
      return;
    else
    {
      if (!at.admits(step.gate))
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
      else if (step.dxfOut)
        step.dxfOut(pObject, pFiler);
    }
  });
}

#endif
