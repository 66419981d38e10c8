#ifndef KA_DB_DESCRIBED_FILING_H
#define KA_DB_DESCRIBED_FILING_H

// The walkers that file a class from its KaDbClassDescription: included only by the source files of
// described classes, after their description.

#include "KaDbClassDescription.h"
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaDbDxfMarkerBytes.h"
#include "KaDbDxfReadState.h"
#include "KaDbObjectId.h"
#include "KaDxfValueKind.h"
#include "KaGePoint3d.h"
#include "KaString.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

template <class Step>
constexpr bool kIsKaDbCustomStep = !kIsKaDbMarkerStep<Step> && !KaDbIsFieldStep<Step>::value;

// Calls f with each step of a description in order.
template <class Object, class F>
void kadbForEachStep(F&& f)
{
  std::apply([&](const auto&... step) { (f(step), ...); }, KaDbClassDescription<Object>::kSteps);
}

// The same with the index of the marker each step follows (-1 before the first; a marker has its own).
template <class Object, class F>
void kadbForEachStepInSection(F&& f)
{
  int index = -1;
  kadbForEachStep<Object>([&](const auto& step) {
    if constexpr (kIsKaDbMarkerStep<std::remove_cvref_t<decltype(step)>>)
      ++index;
    f(step, index);
  });
}

struct KaDbFilingPoint
{
  int version = 0;
  int maint = 0;
  int filerType = 0;

  KaDbFilingPoint() = default;
  explicit KaDbFilingPoint(const KaDbFiler* pFiler)
  {
    KaDb::MaintReleaseVer m = KaDb::kMRelease0;
    version = pFiler->dwgVersion(&m);
    maint = m;
    filerType = pFiler->filerType();
  }
  bool admits(const KaDbFilingGate& gate) const { return gate.admits(version, maint, filerType); }
};

// Filer: a DWG filer, or the bit stream one is (whose value reads are not virtual).
template <KaDbDwgOp Op, class Filer>
auto kadbDwgRead(Filer* pFiler)
{
  if constexpr (Op == KaDbDwgOp::kBool)
    return pFiler->rdBool();
  else if constexpr (Op == KaDbDwgOp::kInt8)
    return pFiler->rdInt8();
  else if constexpr (Op == KaDbDwgOp::kUInt8)
    return pFiler->rdUInt8();
  else if constexpr (Op == KaDbDwgOp::kInt16)
    return pFiler->rdInt16();
  else if constexpr (Op == KaDbDwgOp::kInt32)
    return pFiler->rdInt32();
  else if constexpr (Op == KaDbDwgOp::kInt64)
    return pFiler->rdInt64();
  else if constexpr (Op == KaDbDwgOp::kDouble)
    return pFiler->rdDouble();
  else if constexpr (Op == KaDbDwgOp::kString)
    return pFiler->rdString();
  else if constexpr (Op == KaDbDwgOp::kPoint3d)
    return pFiler->rdPoint3d();
  else if constexpr (Op == KaDbDwgOp::kSoftPointerId)
    return pFiler->rdSoftPointerId();
  else if constexpr (Op == KaDbDwgOp::kHardPointerId)
    return pFiler->rdHardPointerId();
  else if constexpr (Op == KaDbDwgOp::kSoftOwnershipId)
    return pFiler->rdSoftOwnershipId();
  else
    return pFiler->rdHardOwnershipId();
}

template <KaDbDwgOp Op, class Value>
void kadbDwgWrite(KaDbDwgFiler* pFiler, const Value& value)
{
  if constexpr (Op == KaDbDwgOp::kBool)
    pFiler->wrBool(value);
  else if constexpr (Op == KaDbDwgOp::kInt8)
    pFiler->wrInt8(value);
  else if constexpr (Op == KaDbDwgOp::kUInt8)
    pFiler->wrUInt8(value);
  else if constexpr (Op == KaDbDwgOp::kInt16)
    pFiler->wrInt16(value);
  else if constexpr (Op == KaDbDwgOp::kInt32)
    pFiler->wrInt32(value);
  else if constexpr (Op == KaDbDwgOp::kInt64)
    pFiler->wrInt64(value);
  else if constexpr (Op == KaDbDwgOp::kDouble)
    pFiler->wrDouble(value);
  else if constexpr (Op == KaDbDwgOp::kString)
    pFiler->wrString(value);
  else if constexpr (Op == KaDbDwgOp::kPoint3d)
    pFiler->wrPoint3d(value);
  else if constexpr (Op == KaDbDwgOp::kSoftPointerId)
    pFiler->wrSoftPointerId(value);
  else if constexpr (Op == KaDbDwgOp::kHardPointerId)
    pFiler->wrHardPointerId(value);
  else if constexpr (Op == KaDbDwgOp::kSoftOwnershipId)
    pFiler->wrSoftOwnershipId(value);
  else
    pFiler->wrHardOwnershipId(value);
}

// A member's value as a filer type takes it, and back: integers keep the bits the filer has room for.
template <class Filed, class Member>
Filed kadbToFiled(const Member& value)
{
  if constexpr (std::is_integral_v<Member>)
    return static_cast<Filed>(value);
  else
    return value;
}

template <class Member, class Filed>
void kadbFromFiled(Member& member, const Filed& value)
{
  if constexpr (std::is_integral_v<Member>)
    member = static_cast<Member>(value);
  else
    member = value;
}

template <class Step>
bool kadbIsDefault(const Step& step, const typename Step::Value& value)
{
  using Value = typename Step::Value;
  if constexpr (std::is_same_v<Value, KaString>)
    return value == KaString(step.def ? step.def : L"");
  else if constexpr (std::is_arithmetic_v<Value>)
    return value == step.def;
  else
    return value == Value();
}

template <class Step>
void kadbSetDefault(const Step& step, typename Step::Value& value)
{
  using Value = typename Step::Value;
  if constexpr (std::is_same_v<Value, KaString>)
    value = KaString(step.def ? step.def : L"");
  else if constexpr (std::is_arithmetic_v<Value>)
    value = step.def;
  else
    value = Value();
}

// The described fields of a fresh object.
template <class Object>
void kadbDescribedDefaults(typename KaDbClassDescription<Object>::Impl& impl)
{
  kadbForEachStep<Object>([&](const auto& step) {
    using S = std::remove_cvref_t<decltype(step)>;
    if constexpr (KaDbIsFieldStep<S>::value)
      kadbSetDefault(step, impl.*S::kMember);
  });
}

// pValues: the filer, or the bit stream it is, for the fields' values; the base class and the custom
// steps read through the filer.
template <class Object, class Values>
KaResult kadbDescribedDwgIn(Object* pObject, KaDbDwgFiler* pFiler, Values* pValues)
{
  using D = KaDbClassDescription<Object>;
  using Base = typename D::Base;
  KaResult res = pObject->Base::dwgInFields(pFiler);
  if (res != eOk)
    return res;
  auto* pImpl = D::Impl::getImpl(pObject);
  const KaDbFilingPoint at(pFiler);
  kadbForEachStep<Object>([&](const auto& step) {
    using S = std::remove_cvref_t<decltype(step)>;
    if (res != eOk || kIsKaDbMarkerStep<S> || !at.admits(step.gate))
      return;
    if constexpr (KaDbIsFieldStep<S>::value)
    {
      if constexpr (S::kOp != KaDbDwgOp::kNone)
        kadbFromFiled(pImpl->*S::kMember, kadbDwgRead<S::kOp>(pValues));
    }
    else if constexpr (kIsKaDbCustomStep<S>)
    {
      if (step.dwgIn)
        res = step.dwgIn(pObject, pFiler);
    }
  });
  return res;
}

template <class Object>
KaResult kadbDescribedDwgIn(Object* pObject, KaDbDwgFiler* pFiler)
{
  return kadbDescribedDwgIn(pObject, pFiler, pFiler);
}

template <class Object>
void kadbDescribedDwgOut(const Object* pObject, KaDbDwgFiler* pFiler)
{
  using D = KaDbClassDescription<Object>;
  using Base = typename D::Base;
  pObject->Base::dwgOutFields(pFiler);
  const auto* pImpl = D::Impl::getImpl(pObject);
  const KaDbFilingPoint at(pFiler);
  kadbForEachStep<Object>([&](const auto& step) {
    using S = std::remove_cvref_t<decltype(step)>;
    if (kIsKaDbMarkerStep<S> || !at.admits(step.gate))
      return;
    if constexpr (KaDbIsFieldStep<S>::value)
    {
      if constexpr (S::kOp != KaDbDwgOp::kNone)
      {
        using Filed = typename decltype(kadbDwgOpTypeTag<S::kOp>())::type;
        kadbDwgWrite<S::kOp>(pFiler, kadbToFiled<Filed>(pImpl->*S::kMember));
      }
    }
    else if constexpr (kIsKaDbCustomStep<S>)
    {
      if (step.dwgOut)
        step.dwgOut(pObject, pFiler);
    }
  });
}

// Whether every step of a description files at every filing point (no gate of versions or filers): the
// filer is then not asked where it files (every filer files a version and kind an open gate admits).
template <class Object>
constexpr bool kadbStepsAllOpen()
{
  constexpr KaDbFilingGate kOpen{};
  return std::apply(
      [&](const auto&... step) {
        return ((step.gate.from == kOpen.from && step.gate.to == kOpen.to && step.gate.fromMaint == kOpen.fromMaint &&
                 step.gate.filers == kOpen.filers) &&
                ...);
      },
      KaDbClassDescription<Object>::kSteps);
}

template <class Object>
void kadbDescribedDxfOut(const Object* pObject, KaDbDxfFiler* pFiler)
{
  using D = KaDbClassDescription<Object>;
  using Base = typename D::Base;
  pObject->Base::dxfOutFields(pFiler);
  const auto* pImpl = D::Impl::getImpl(pObject);
  // Two calls of the filer's a class level less where no step has a gate (most classes).
  constexpr bool kOpen = kadbStepsAllOpen<Object>();
  KaDbFilingPoint at;
  if constexpr (!kOpen)
    at = KaDbFilingPoint(pFiler);
  // The markers' texts are made once a class, not once an object.
  static const std::vector<KaString> markers = [] {
    std::vector<KaString> names;
    kadbForEachStep<Object>([&](const auto& step) {
      if constexpr (kIsKaDbMarkerStep<std::remove_cvref_t<decltype(step)>>)
        names.emplace_back(step.name);
    });
    return names;
  }();
  // Each step inlined here (the marker it follows counted as in kadbForEachStepInSection): a walk through a
  // closure and a call of its own cost more than most steps' work, twice an entity.
  int marker = -1;
  const auto write = [&](const auto& step) __attribute__((always_inline)) {
    using S = std::remove_cvref_t<decltype(step)>;
    if constexpr (kIsKaDbMarkerStep<S>)
      ++marker;
    if constexpr (!kOpen)
      if (!at.admits(step.gate))
        return;
    if constexpr (kIsKaDbMarkerStep<S>)
      pFiler->wrString(100, markers[static_cast<std::size_t>(marker)]); // wrSubclassMarker's group, a call less
    else if constexpr (KaDbIsFieldStep<S>::value)
    {
      if constexpr (S::kCode != 0)
      {
        const auto& value = pImpl->*S::kMember;
        // The filer is asked only of a value at its default.
        if ((step.flags & kKaDbFieldSkipDefault) && kadbIsDefault(step, value) && !pFiler->includesDefaultValues())
          return;
        using Kind = KaDxfValueKind<S::kDxfType>;
        Kind::write(pFiler, S::kCode, kadbToFiled<typename Kind::Value>(value));
      }
    }
    else
    {
      if (step.dxfOut)
        step.dxfOut(pObject, pFiler);
    }
  };
  std::apply([&](const auto&... step) __attribute__((always_inline)) { (write(step), ...); }, D::kSteps);
}

// Where a class keeps its read state while its DXF groups are read: the member its description names
// (kDxfRead), or, for a description that sets kDxfReadApart (classes with many objects in a drawing,
// which would carry the state in every record), a frame of this thread on the stack of the read, found
// by the record and the record's class.
struct KaDbDxfReadFrame
{
  const void* pImpl;
  const void* pClass;
  KaDbDxfReadState state;
  KaDbDxfReadFrame* pOuter;
};
// This thread's reads, innermost first: one or two at a time. Asked for every group read: a thread-local of the
// core library, which the modules reach through a TLS descriptor (a short call while the core is loaded
// with the program, and still sound when a program opens the core at run time).
extern KA_EXPORT constinit thread_local KaDbDxfReadFrame* t_kadbDxfReadFrames;
inline KaDbDxfReadFrame*& kadbDxfReadFrames()
{
  return t_kadbDxfReadFrames;
}
template <class Impl>
inline constexpr char kKaDbDxfReadClassTag = 0;

// The state kept apart for the record of class Impl; the default state (fresh each time) when it is not
// being read.
template <class Impl>
KaDbDxfReadState& kadbDxfReadApartState(const Impl* pImpl)
{
  for (KaDbDxfReadFrame* pFrame = kadbDxfReadFrames(); pFrame; pFrame = pFrame->pOuter)
    if (pFrame->pImpl == pImpl && pFrame->pClass == &kKaDbDxfReadClassTag<Impl>)
      return pFrame->state;
  static thread_local KaDbDxfReadState none;
  none = KaDbDxfReadState();
  return none;
}

// The state for the scope of a read of the record of class Impl; frames end in the reverse order of their
// start, exceptions included.
template <class Impl>
class KaDbDxfReadApartScope
{
public:
  KaDbDxfReadApartScope(const Impl* pImpl, const KaDbDxfReadState& state)
    : m_frame{pImpl, &kKaDbDxfReadClassTag<Impl>, state, nullptr}
  {
    KaDbDxfReadFrame*& frames = kadbDxfReadFrames();
    m_frame.pOuter = frames;
    frames = &m_frame;
  }
  ~KaDbDxfReadApartScope() { kadbDxfReadFrames() = m_frame.pOuter; }
  KaDbDxfReadApartScope(const KaDbDxfReadApartScope&) = delete;
  KaDbDxfReadApartScope& operator=(const KaDbDxfReadApartScope&) = delete;

private:
  KaDbDxfReadFrame m_frame;
};

// The same in the member a description names.
template <class D>
class KaDbDxfReadMemberScope
{
public:
  KaDbDxfReadMemberScope(typename D::Impl* pImpl, const KaDbDxfReadState& state) : m_pImpl(pImpl)
  {
    pImpl->*D::kDxfRead = state;
  }
  ~KaDbDxfReadMemberScope() { m_pImpl->*D::kDxfRead = KaDbDxfReadState(); }
  KaDbDxfReadMemberScope(const KaDbDxfReadMemberScope&) = delete;
  KaDbDxfReadMemberScope& operator=(const KaDbDxfReadMemberScope&) = delete;

private:
  typename D::Impl* m_pImpl;
};

template <class D>
using KaDbDxfReadScope = std::conditional_t<requires { D::kDxfRead; }, KaDbDxfReadMemberScope<D>,
                                            KaDbDxfReadApartScope<typename D::Impl>>;

template <class D>
KaDbDxfReadState& kadbDxfReadStateOf(typename D::Impl* pImpl)
{
  if constexpr (requires { D::kDxfRead; })
    return pImpl->*D::kDxfRead;
  else
  {
    static_assert(D::kDxfReadApart);
    return kadbDxfReadApartState<typename D::Impl>(pImpl);
  }
}

// The DXF groups are read by the common reading of KaDbObject::dxfInFields, which hands each group it
// does not know to the implementation's dxfReadData: that calls kadbDescribedDxfReadData (for group 100
// a reader that has read the marker hands its text on in pData, a const KaString*; null: not read yet).
// Our groups count only after our markers, in any order; the marker seen last is kept in the member the
// description names. The custom steps after a marker read their groups themselves as soon as it is read. Reading
// takes what the file holds: the gates only choose what is written.
template <class Object>
KaResult kadbDescribedDxfIn(Object* pObject, KaDbDxfFiler* pFiler)
{
  using D = KaDbClassDescription<Object>;
  using Base = typename D::Base;
  if constexpr (requires { D::kDxfRead; })
  {
    KaDbDxfReadState& state = D::Impl::getImpl(pObject)->*D::kDxfRead;
    state = KaDbDxfReadState{-1, pObject};
    const KaResult res = pObject->Base::dxfInFields(pFiler);
    state = KaDbDxfReadState();
    return res;
  }
  else if constexpr (requires { D::kDxfReadApart; })
  {
    KaDbDxfReadScope<D> scope(D::Impl::getImpl(pObject), KaDbDxfReadState{-1, pObject});
    return pObject->Base::dxfInFields(pFiler);
  }
  else
    return pObject->Base::dxfInFields(pFiler);
}

// The DXF reading of the custom steps after the marker of the section, run as soon as it is read.
template <class Object>
KaResult kadbDescribedDxfInAtMarker(Object* pObject, KaDbDxfFiler* pFiler, int section)
{
  KaResult res = eOk;
  kadbForEachStepInSection<Object>([&](const auto& step, int index) {
    if constexpr (kIsKaDbCustomStep<std::remove_cvref_t<decltype(step)>>)
    {
      if (res == eOk && index == section && step.dxfIn)
        res = step.dxfIn(pObject, pFiler);
    }
  });
  return res;
}

// A marker group of a DXF read (once an object and class), apart from the other groups' path so that
// theirs keeps its few registers.
template <class Object>
[[gnu::noinline]] int kadbDescribedDxfReadMarker(typename KaDbClassDescription<Object>::Impl* pImpl,
                                                 void* pFilerData, void* pData, KaDbDxfReadState& state)
{
  using D = KaDbClassDescription<Object>;
  using ImplBase = typename D::ImplBase;
  using Bytes = KaDbDxfMarkerBytes<Object>;
  constexpr int code = 100;
  auto* pFiler = static_cast<KaDbDxfFiler*>(pFilerData);
  int& section = state.section;
  // Nearly every marker: not read above, its bytes at hand. Bytes equal to a name are that name; bytes that
  // are plain ASCII and equal none are none of ours, and the reader below reads them itself. Other bytes are
  // judged as text below.
  if (std::string_view bytes; Bytes::kTable.ascii && !pData && pFiler->currentText(bytes))
  {
    if (const int found = Bytes::find(bytes); found >= 0)
    {
      section = found;
      if (auto* pObject = static_cast<Object*>(state.pObject))
        kadbDescribedDxfInAtMarker(pObject, pFiler, section);
      return 0;
    }
    if (kadbIsPlainAscii(bytes))
      return pImpl->ImplBase::dxfReadData(pFilerData, code, nullptr);
  }
  // The marker is read once: the readers below take a text made here as read (pData). The names are
  // measured once a class.
  static const std::vector<std::wstring_view> names = [] {
    std::vector<std::wstring_view> v;
    kadbForEachStep<Object>([&](const auto& step) {
      if constexpr (kIsKaDbMarkerStep<std::remove_cvref_t<decltype(step)>>)
        v.emplace_back(step.name);
    });
    return v;
  }();
  // The same as bytes, when every name is ASCII (class names are): the marker's bytes are then compared as
  // they are. Empty: a name is not ASCII.
  static const std::vector<std::string> asBytes = [] {
    std::vector<std::string> v;
    for (const std::wstring_view name : names)
    {
      if (name.empty() || !std::all_of(name.begin(), name.end(), [](wchar_t c) { return c > 0 && c < 0x80; }))
        return std::vector<std::string>();
      v.emplace_back(name.begin(), name.end());
    }
    return v;
  }();
  int found = -1;
  const KaDbDxfFiler::Marker marker(pFiler, pData);
  if (!asBytes.empty())
  {
    for (std::size_t i = 0; i < asBytes.size() && found < 0; ++i)
      if (marker.is(std::string_view(asBytes[i])))
        found = static_cast<int>(i);
  }
  else
  {
    for (std::size_t i = 0; i < names.size() && found < 0; ++i)
      if (marker.is(names[i]))
        found = static_cast<int>(i);
  }
  if (found < 0)
    return pImpl->ImplBase::dxfReadData(pFilerData, code, marker.handedDown());
  section = found;
  if (auto* pObject = static_cast<Object*>(state.pObject))
    kadbDescribedDxfInAtMarker(pObject, pFiler, section);
  return 0;
}

// A group of a DXF read, the record's read state found by the caller (one look-up for each group).
template <class Object>
int kadbDescribedDxfReadData(typename KaDbClassDescription<Object>::Impl* pImpl, void* pFilerData, int code,
                             void* pData, KaDbDxfReadState& state)
{
  using D = KaDbClassDescription<Object>;
  using ImplBase = typename D::ImplBase;
  auto* pFiler = static_cast<KaDbDxfFiler*>(pFilerData);
  int& section = state.section;
  if (code == 100)
    return kadbDescribedDxfReadMarker<Object>(pImpl, pFilerData, pData, state);
  if (section < 0)
    return pImpl->ImplBase::dxfReadData(pFilerData, code, pData);
  bool taken = false;
  kadbForEachStepInSection<Object>([&](const auto& step, int index) {
    using S = std::remove_cvref_t<decltype(step)>;
    if constexpr (KaDbIsFieldStep<S>::value)
    {
      if constexpr (S::kCode != 0)
      {
        if (taken || index != section || code != S::kCode)
          return;
        taken = true;
        using Kind = KaDxfValueKind<S::kDxfType>;
        // A field filed as an unsigned byte in DWG holds the same range when read from DXF.
        if constexpr (S::kOp == KaDbDwgOp::kUInt8 && S::kDxfType == KaDxfCode::kInt8)
          kadbFromFiled(pImpl->*S::kMember, pFiler->rdUInt8());
        else
          kadbFromFiled(pImpl->*S::kMember, Kind::read(pFiler));
      }
    }
  });
  return 0; // other groups after our marker are ours and not known: ignored
}

// The same, the read state found here.
template <class Object>
int kadbDescribedDxfReadData(typename KaDbClassDescription<Object>::Impl* pImpl, void* pFilerData, int code,
                             void* pData)
{
  return kadbDescribedDxfReadData<Object>(pImpl, pFilerData, code, pData,
                                          kadbDxfReadStateOf<KaDbClassDescription<Object>>(pImpl));
}

#endif
