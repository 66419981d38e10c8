#ifndef KA_DB_CLASS_DESCRIPTION_H
#define KA_DB_CLASS_DESCRIPTION_H

#include "KaDb.h"
#include "KaDxfCode.h"
#include "KaResult.h"
#include "KaRootExport.h"
#include "KaDxfCodeTypes.inc"
#include "KaDxfValueType.h"

#include <climits>
#include <cstddef>
#include <initializer_list>
#include <tuple>
#include <type_traits>

class KaString;
class KaDbObjectId;
class KaGePoint3d;
class KaDbDwgFiler;
class KaDbDxfFiler;

// The filed form of a persistent class, written once: a constexpr list of steps in file order, from
// which the walkers of KaDbDescribedFiling.h make dwgInFields, dwgOutFields, dxfInFields, dxfOutFields
// and the defaults. A class describes itself by specialising KaDbClassDescription in its source file:
//
//   template <> struct KaDbClassDescription<KaDbX>
//   {
//     using Base = KaDbObject;            // whose filing runs first
//     using Impl = KaDbXImpl;             // where the fields live
//     using ImplBase = KaDbObjectImpl;    // whose dxfReadData takes the groups before our marker
//     static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_dxfRead;  // while reading DXF
//     static constexpr auto kSteps = std::tuple(kaMarker(L"AcDbX"),
//                                               kaField<&Impl::m_count, 90, KaDbDwgOp::kInt32>("count"));
//     static_assert(kadbDescriptionIsSound(kSteps));
//   };
//
// Steps: a subclass marker (DXF only), a field (its DXF group code, whose value type must suit the
// member's C++ type, and its DWG operation), or a named custom step for what is not a plain field; each
// with a gate of versions, maintenance release and filer kinds. Group codes are unique per marker.
template <class Object>
struct KaDbClassDescription;

// The DXF value type of a group code, as KaDxfCode::_getType answers it, while compiling.
constexpr int kadbDxfCodeType(int code)
{
#define KA_DXF_CODE_TYPE_RANGE(first, last, type) \
  if (code >= (first) && code <= (last))          \
    return KaDxfCode::type;
  KA_DXF_CODE_TYPES(KA_DXF_CODE_TYPE_RANGE)
#undef KA_DXF_CODE_TYPE_RANGE
  return KaDxfCode::kNone;
}

// How a field travels through a binary (DWG) filer; kNone: DXF only.
enum class KaDbDwgOp
{
  kNone,
  kBool,
  kInt8,
  kUInt8,
  kInt16,
  kInt32,
  kInt64,
  kDouble,
  kString,
  kPoint3d,
  kSoftPointerId,
  kHardPointerId,
  kSoftOwnershipId,
  kHardOwnershipId,
};

// When a step is filed: versions from..to (inclusive), at `from` only from maintenance release
// fromMaint on, and only for the filer kinds of the mask (bit 1 << KaDb::FilerType).
struct KaDbFilingGate
{
  int from = 0;
  int to = INT_MAX;
  int fromMaint = 0;
  unsigned filers = ~0u;

  constexpr bool admits(int version, int maint, int filerType) const
  {
    return version >= from && version <= to && (version != from || maint >= fromMaint) &&
           ((filers >> filerType) & 1u) != 0;
  }
};

constexpr KaDbFilingGate kaUpTo(KaDb::DwgVersion to)
{
  return {0, to, 0, ~0u};
}

constexpr KaDbFilingGate kaFrom(KaDb::DwgVersion from, int fromMaint = 0)
{
  return {from, INT_MAX, fromMaint, ~0u};
}

constexpr KaDbFilingGate kaFilers(std::initializer_list<KaDb::FilerType> types, KaDbFilingGate gate = {})
{
  gate.filers = 0;
  for (KaDb::FilerType type : types)
    gate.filers |= 1u << type;
  return gate;
}

// Whether a member of type Member can hold the values of a filer type Value: the same type, integers of
// any width (the file holds the bits it has room for, as it always did), or a reference kind of id.
template <class Member, class Value>
constexpr bool kadbFieldTypeFits()
{
  if constexpr (std::is_same_v<Member, Value>)
    return true;
  else if constexpr (std::is_integral_v<Member> && std::is_integral_v<Value>)
    return !std::is_same_v<Member, bool> && !std::is_same_v<Value, bool>;
  else
    return std::is_base_of_v<KaDbObjectId, Member> && std::is_same_v<Value, KaDbObjectId>;
}

template <KaDbDwgOp Op>
constexpr auto kadbDwgOpTypeTag()
{
  if constexpr (Op == KaDbDwgOp::kBool)
    return std::type_identity<bool>();
  else if constexpr (Op == KaDbDwgOp::kInt8)
    return std::type_identity<KaInt8>();
  else if constexpr (Op == KaDbDwgOp::kUInt8)
    return std::type_identity<KaUInt8>();
  else if constexpr (Op == KaDbDwgOp::kInt16)
    return std::type_identity<KaInt16>();
  else if constexpr (Op == KaDbDwgOp::kInt32)
    return std::type_identity<KaInt32>();
  else if constexpr (Op == KaDbDwgOp::kInt64)
    return std::type_identity<KaInt64>();
  else if constexpr (Op == KaDbDwgOp::kDouble)
    return std::type_identity<double>();
  else if constexpr (Op == KaDbDwgOp::kString)
    return std::type_identity<KaString>();
  else if constexpr (Op == KaDbDwgOp::kPoint3d)
    return std::type_identity<KaGePoint3d>();
  else if constexpr (Op == KaDbDwgOp::kNone)
    return std::type_identity<void>();
  else
    return std::type_identity<KaDbObjectId>();
}

// Whether group code Code (0: none) and DWG operation Op suit a member of type Member.
template <class Member, int Code, KaDbDwgOp Op>
constexpr bool kadbFieldCodesFit()
{
  using DxfValue = typename decltype(kadbDxfValueTag<kadbDxfCodeType(Code)>())::type;
  using DwgValue = typename decltype(kadbDwgOpTypeTag<Op>())::type;
  return (Code == 0 || kadbFieldTypeFits<Member, DxfValue>()) &&
         (Op == KaDbDwgOp::kNone || kadbFieldTypeFits<Member, DwgValue>());
}

template <class T>
struct KaDbMemberTraits;

template <class Owner, class T>
struct KaDbMemberTraits<T Owner::*>
{
  using OwnerType = Owner;
  using Type = T;
};

// A default written the way a constant can be: text as a literal, numbers as themselves, and anything
// else (ids, points) as its value-initialised state.
template <class T>
using KaDbDefaultLiteral =
    std::conditional_t<std::is_same_v<T, KaString>, const wchar_t*,
                       std::conditional_t<std::is_arithmetic_v<T>, T, std::nullptr_t>>;

enum KaDbFieldFlags : unsigned
{
  kKaDbFieldPlain = 0,
  kKaDbFieldSkipDefault = 1, // DXF: written only when it differs from its default (or the filer wants all)
};

struct KaDbMarkerStep
{
  const wchar_t* name;
  KaDbFilingGate gate;
};

constexpr KaDbMarkerStep kaMarker(const wchar_t* name, KaDbFilingGate gate = {})
{
  return {name, gate};
}

template <auto Member, int Code, KaDbDwgOp Op>
struct KaDbFieldStep
{
  using Impl = typename KaDbMemberTraits<decltype(Member)>::OwnerType;
  using Value = typename KaDbMemberTraits<decltype(Member)>::Type;
  static constexpr auto kMember = Member;
  static constexpr int kCode = Code;
  static constexpr int kDxfType = kadbDxfCodeType(Code);
  static constexpr KaDbDwgOp kOp = Op;
  static_assert(Code == 0 || kDxfType != KaDxfCode::kNone, "group code without a value type");
  static_assert(kadbFieldCodesFit<Value, Code, Op>(), "group code or DWG operation does not suit the member");

  const char* name;
  KaDbDefaultLiteral<Value> def;
  KaDbFilingGate gate;
  unsigned flags;
};

// Code 0: the field is not in the DXF form.
template <auto Member, int Code, KaDbDwgOp Op>
constexpr auto kaField(const char* name,
                       KaDbDefaultLiteral<typename KaDbMemberTraits<decltype(Member)>::Type> def = {},
                       KaDbFilingGate gate = {}, unsigned flags = kKaDbFieldPlain)
{
  return KaDbFieldStep<Member, Code, Op>{name, def, gate, flags};
}

// A named step for what is not a plain field, at its place in the order; each form it takes part in
// has a function (null: not in that form). Object is the described class. Its DXF reading runs as soon
// as the marker before it is read, and reads its groups itself.
template <class Object>
struct KaDbCustomStep
{
  const char* name;
  KaResult (*dwgIn)(Object*, KaDbDwgFiler*);
  void (*dwgOut)(const Object*, KaDbDwgFiler*);
  KaResult (*dxfIn)(Object*, KaDbDxfFiler*);
  void (*dxfOut)(const Object*, KaDbDxfFiler*);
  KaDbFilingGate gate;
};

template <class Object>
constexpr auto kaCustom(const char* name, KaResult (*dwgIn)(Object*, KaDbDwgFiler*),
                        void (*dwgOut)(const Object*, KaDbDwgFiler*), KaResult (*dxfIn)(Object*, KaDbDxfFiler*),
                        void (*dxfOut)(const Object*, KaDbDxfFiler*), KaDbFilingGate gate = {})
{
  return KaDbCustomStep<Object>{name, dwgIn, dwgOut, dxfIn, dxfOut, gate};
}

template <class T>
constexpr bool kIsKaDbMarkerStep = std::is_same_v<T, KaDbMarkerStep>;

template <class T>
struct KaDbIsFieldStep : std::false_type
{
};
template <auto Member, int Code, KaDbDwgOp Op>
struct KaDbIsFieldStep<KaDbFieldStep<Member, Code, Op>> : std::true_type
{
};

constexpr bool kadbSameText(const wchar_t* a, const wchar_t* b)
{
  while (*a && *a == *b)
    ++a, ++b;
  return *a == *b;
}

// No group code twice after one marker, no marker twice: checked over a description while compiling.
template <class... Steps>
constexpr bool kadbDescriptionIsSound(const std::tuple<Steps...>& steps)
{
  constexpr std::size_t n = sizeof...(Steps);
  int codes[n + 1] = {};
  int sections[n + 1] = {};
  const wchar_t* markers[n + 1] = {};
  std::size_t count = 0;
  std::size_t markerCount = 0;
  int section = 0;
  bool sound = true;
  std::apply(
      [&](const auto&... step) {
        (
            [&](const auto& s) {
              using S = std::remove_cvref_t<decltype(s)>;
              if constexpr (kIsKaDbMarkerStep<S>)
              {
                for (std::size_t i = 0; i < markerCount; ++i)
                  sound = sound && !kadbSameText(markers[i], s.name);
                markers[markerCount++] = s.name;
                ++section;
              }
              else if constexpr (KaDbIsFieldStep<S>::value)
              {
                if (S::kCode == 0)
                  return;
                for (std::size_t i = 0; i < count; ++i)
                  sound = sound && !(codes[i] == S::kCode && sections[i] == section);
                codes[count] = S::kCode;
                sections[count++] = section;
              }
            }(step),
            ...);
      },
      steps);
  return sound;
}

#endif
