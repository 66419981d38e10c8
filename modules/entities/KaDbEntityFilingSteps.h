#ifndef KA_DB_ENTITY_FILING_STEPS_H
#define KA_DB_ENTITY_FILING_STEPS_H

// What the entity classes of this module share on top of their descriptions: the R12 DXF form walked
// from the same description (no markers; fields gated to R13 and later stay out), the custom steps of
// thickness and extrusion, the compressed doubles of DWG files, the object coordinate system, and the
// warning lines of the shared contract. Included only by the sources of described entity classes,
// after their description.

#include "KaDbAuditInfo.h"
#include "KaDbDatabase.h"
#include "KaDbDescribedFiling.h"
#include "KaDbEntity.h"
#include "KaDbEntityAudit.h"
#include "KaDbEntityImpl.h"
#include "KaDbEntityGeometry.h"
#include "KaDbEntityPaperSpaceScope.h"
#include "KaDxfShortestReal.h"
#include "KaDbHostAppServices.h"
#include "KaDwgStream.h"
#include "KaGeMatrix3d.h"
#include "KaGeVector3d.h"
#include "KaResBuf.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <numbers>
#include <vector>

// ---- Groups kept as a file gives them (one buffer each, not chained) ----

// A chain of copies, for a caller to walk.
inline KaResBufPtr kaKeptGroupsChain(const std::vector<KaResBufPtr>& groups)
{
  KaResBufPtr pFirst, pLast;
  for (const KaResBufPtr& rb : groups)
  {
    KaResBufPtr pCopy = KaResBuf::newRb(rb->restype());
    pCopy->copyFrom(rb.get());
    if (pLast.isNull())
      pFirst = pCopy;
    else
      pLast->setNext(pCopy.get());
    pLast = pCopy;
  }
  return pFirst;
}

// Copies of a caller's chain; a marker, extended data or no code at all is eInvalidInput and keeps nothing.
inline KaResult kaKeptGroupsFromChain(const KaResBuf* pChain, std::vector<KaResBufPtr>& groups)
{
  std::vector<KaResBufPtr> data;
  for (const KaResBuf* p = pChain; p; p = p->next().get())
  {
    const int code = p->restype();
    if (code <= 0 || code == 100 || code >= 1000)
      return eInvalidInput;
    KaResBufPtr pCopy = KaResBuf::newRb(code);
    pCopy->copyFrom(p);
    pCopy->setNext(nullptr);
    data.push_back(pCopy);
  }
  groups = std::move(data);
  return eOk;
}

// ---- Warnings in the form of the shared contract ----

// "<DXFTYPE> handle <HEX>" without opening the object (it may be open for write).
inline KaString kaEntityWarningName(const KaDbObject* pObject, const wchar_t* dxfName)
{
  return KaString(dxfName) + L" handle " + pObject->getDbHandle().ascii();
}

inline void kaEntityWarn(const KaDbObject* pObject, const wchar_t* dxfName, const KaString& what)
{
  if (KaDbDatabase* pDb = pObject->database())
    if (KaDbHostAppServices* pHost = pDb->appServices())
      pHost->warning(kaEntityWarningName(pObject, dxfName) + L": " + what);
}

// A kind of loss (groups a version cannot hold) named once a file: for the first entity of the type that
// has it, the others not named again.
inline void kaEntityWarnKind(const KaDbObject* pObject, const wchar_t* dxfName, const KaString& what)
{
  if (KaDbEntityPaperSpaceScope::firstOfKind(pObject->database(), KaString(dxfName) + L" " + what))
    kaEntityWarn(pObject, dxfName, what + L" (named for the first " + dxfName + L" that has it)");
}

// One finding of an entity's audit on its own fields, named as the warnings name objects: counted,
// printed, repaired when fixing (the caller repairs when pAudit->fixErrors()).
inline void kaEntityAuditFinding(KaDbAuditInfo* pAudit, const KaDbObjectId& id, const wchar_t* dxfName,
                                 const KaString& value, const KaString& validation, const KaString& fix)
{
  pAudit->printError(KaString(dxfName) + L" handle " + id.getHandle().ascii(), value, validation, fix);
  pAudit->errorsFound(1);
  if (pAudit->fixErrors())
    pAudit->errorsFixed(1);
}

inline KaString kaEntityText(const KaGePoint3d& p)
{
  KaString s;
  s.format(L"(%g, %g, %g)", p.x, p.y, p.z);
  return s;
}

inline KaString kaEntityText(const KaGeVector3d& v)
{
  return kaEntityText(KaGePoint3d(v.x, v.y, v.z));
}

inline KaString kaEntityText(double v)
{
  KaString s;
  s.format(L"%g", v);
  return s;
}

inline bool kaEntityFinite(double v)
{
  return std::isfinite(v);
}

inline bool kaEntityFinite(const KaGePoint3d& p)
{
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

inline bool kaEntityFinite(const KaGeVector3d& v)
{
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// setNormal of an entity whose points stay as they are in its plane: a zero or unfinite vector is
// refused, others are made unit length.
inline KaResult kaEntitySetNormal(KaDbEntity* pEntity, KaGeVector3d& recordNormal, const KaGeVector3d& normal)
{
  if (normal.isZeroLength() || !kaEntityFinite(normal))
    return eInvalidInput;
  pEntity->assertWriteEnabled();
  recordNormal = normal.normal();
  return eOk;
}

// The same for a record whose normal is in the entity's plane part.
inline KaResult kaEntitySetPlaneNormal(KaDbEntity* pEntity, KaDbEntityImpl* pImpl, const KaGeVector3d& normal)
{
  if (normal.isZeroLength() || !kaEntityFinite(normal))
    return eInvalidInput;
  pEntity->assertWriteEnabled();
  pImpl->setPlaneNormal(normal.normal());
  return eOk;
}

// The audit checks below are asked for every entity and nearly always pass: the check stays at the
// caller, the report is made apart.
#if defined(__GNUC__)
#define KA_ENTITY_AUDIT_REPORT [[gnu::noinline, gnu::cold]]
#else
#define KA_ENTITY_AUDIT_REPORT
#endif

KA_ENTITY_AUDIT_REPORT inline void kaEntityAuditPointFinding(KaDbAuditInfo* pAudit, const KaDbObjectId& id,
                                                             const wchar_t* dxfName, const wchar_t* what,
                                                             KaGePoint3d& point, const KaGePoint3d& replacement)
{
  kaEntityAuditFinding(pAudit, id, dxfName, KaString(what) + L" " + kaEntityText(point), KaString(L"not finite"),
                       L"set to " + kaEntityText(replacement));
  if (pAudit->fixErrors())
    point = replacement;
}

// A point that is not finite: reported, and set to the replacement when fixing.
inline void kaEntityAuditPoint(KaDbAuditInfo* pAudit, const KaDbObjectId& id, const wchar_t* dxfName,
                               const wchar_t* what, KaGePoint3d& point, const KaGePoint3d& replacement)
{
  if (!kaEntityFinite(point))
    kaEntityAuditPointFinding(pAudit, id, dxfName, what, point, replacement);
}

KA_ENTITY_AUDIT_REPORT inline void kaEntityAuditRealFinding(KaDbAuditInfo* pAudit, const KaDbObjectId& id,
                                                            const wchar_t* dxfName, const wchar_t* what, double& value,
                                                            double low, double high, double replacement)
{
  kaEntityAuditFinding(pAudit, id, dxfName, KaString(what) + L" " + kaEntityText(value),
                       kaEntityFinite(value) ? L"not in [" + kaEntityText(low) + L", " + kaEntityText(high) + L"]"
                                             : KaString(L"not finite"),
                       L"set to " + kaEntityText(replacement));
  if (pAudit->fixErrors())
    value = replacement;
}

// A real that must be finite and within [low, high]: reported, set to the replacement when fixing.
inline void kaEntityAuditReal(KaDbAuditInfo* pAudit, const KaDbObjectId& id, const wchar_t* dxfName,
                              const wchar_t* what, double& value, double low, double high, double replacement)
{
  // Not finite fails both comparisons.
  if (!(value >= low && value <= high) || !kaEntityFinite(value))
    kaEntityAuditRealFinding(pAudit, id, dxfName, what, value, low, high, replacement);
}

// The thickness and normal of a record: its own fields, or, for a record that says kPlaneApart, the
// entity's plane part (KaDbEntityImpl::Planar).
template <class Impl>
concept KaEntityPlaneApart = Impl::kPlaneApart;

template <class Impl>
double kaEntityThicknessOf(const Impl* p)
{
  if constexpr (!KaEntityPlaneApart<Impl>)
    return p->m_thickness;
  else
    return p->planeThickness();
}

template <class Impl>
void kaEntitySetThicknessOf(Impl* p, double thickness)
{
  if constexpr (!KaEntityPlaneApart<Impl>)
    p->m_thickness = thickness;
  else
    p->setPlaneThickness(thickness);
}

template <class Impl>
KaGeVector3d kaEntityNormalOf(const Impl* p)
{
  if constexpr (!KaEntityPlaneApart<Impl>)
    return p->m_normal;
  else
    return p->planeNormal();
}

template <class Impl>
void kaEntitySetNormalOf(Impl* p, const KaGeVector3d& normal)
{
  if constexpr (!KaEntityPlaneApart<Impl>)
    p->m_normal = normal;
  else
    p->setPlaneNormal(normal);
}

// Thickness and normal of a planar entity: a finite thickness of 0 or more, a unit normal.
template <class Impl>
void kaEntityAuditPlanar(Impl* p, KaDbAuditInfo* pAudit, const wchar_t* dxfName)
{
  if constexpr (!KaEntityPlaneApart<Impl>)
  {
    kaEntityAuditReal(pAudit, p->m_id, dxfName, L"thickness", p->m_thickness, -1e300, 1e300, 0.0);
    kaDbAuditPlanar(pAudit, p->m_id, p->m_normal, p->m_thickness);
  }
  else
  {
    // Nearly every entity has no plane part: nothing to check beyond the defaults.
    if (!p->planar())
      return;
    double thickness = p->planeThickness();
    kaEntityAuditReal(pAudit, p->m_id, dxfName, L"thickness", thickness, -1e300, 1e300, 0.0);
    KaGeVector3d normal = p->planeNormal();
    kaDbAuditPlanar(pAudit, p->m_id, normal, thickness);
    if (pAudit->fixErrors())
    {
      p->setPlaneThickness(thickness);
      p->setPlaneNormal(normal);
    }
  }
}

#undef KA_ENTITY_AUDIT_REPORT

// ---- DWG: the compressed doubles of file streams ----

// Raw double (RD) in a DWG stream; a plain double in other filers.
inline void kaEntityWrRawDouble(KaDbDwgFiler* pFiler, double value)
{
  if (auto* pStream = kaDwgStreamOf(pFiler))
    pStream->wrRawDouble(value);
  else
    pFiler->wrDouble(value);
}

inline double kaEntityRdRawDouble(KaDbDwgFiler* pFiler)
{
  if (auto* pStream = kaDwgStreamOf(pFiler))
    return pStream->rdRawDouble();
  return pFiler->rdDouble();
}

// A double with a default (DD) in a DWG stream; a plain double in other filers.
inline void kaEntityWrDefaulted(KaDbDwgFiler* pFiler, double value, double defaultValue)
{
  if (auto* pStream = kaDwgStreamOf(pFiler))
    pStream->wrDoubleWithDefault(value, defaultValue);
  else
    pFiler->wrDouble(value);
}

inline double kaEntityRdDefaulted(KaDbDwgFiler* pFiler, double defaultValue)
{
  if (auto* pStream = kaDwgStreamOf(pFiler))
    return pStream->rdDoubleWithDefault(defaultValue);
  return pFiler->rdDouble();
}

// The same where the caller holds the stream: its reads are not virtual.
inline double kaEntityRdRawDouble(KaDwgStream* pStream)
{
  return pStream->rdRawDouble();
}

inline double kaEntityRdDefaulted(KaDwgStream* pStream, double defaultValue)
{
  return pStream->rdDoubleWithDefault(defaultValue);
}

// A described entity's fields read through the bit stream where the filer is one.
template <class Object>
KaResult kaEntityDescribedDwgIn(Object* pObject, KaDbDwgFiler* pFiler)
{
  if (KaDwgStream* pStream = pFiler->bitStream())
    return kadbDescribedDwgIn(pObject, pFiler, pStream);
  return kadbDescribedDwgIn(pObject, pFiler, pFiler);
}

// ---- Custom steps shared by the entity descriptions ----
// Impl is the class's record with m_thickness (double) and m_normal (KaGeVector3d), or with neither
// (the entity's plane part holds them).

template <class Object>
KaResult kaEntityDwgInThickness(Object* pObject, KaDbDwgFiler* pFiler)
{
  kaEntitySetThicknessOf(KaDbClassDescription<Object>::Impl::getImpl(pObject), pFiler->rdThickness());
  return eOk;
}

template <class Object>
void kaEntityDwgOutThickness(const Object* pObject, KaDbDwgFiler* pFiler)
{
  pFiler->wrThickness(kaEntityThicknessOf(KaDbClassDescription<Object>::Impl::getImpl(pObject)));
}

template <class Object>
KaResult kaEntityDwgInNormal(Object* pObject, KaDbDwgFiler* pFiler)
{
  kaEntitySetNormalOf(KaDbClassDescription<Object>::Impl::getImpl(pObject),
                      kaEntityReadNormal(pFiler->rdExtrusion(), pObject->objectId()));
  return eOk;
}

template <class Object>
void kaEntityDwgOutNormal(const Object* pObject, KaDbDwgFiler* pFiler)
{
  pFiler->wrExtrusion(kaEntityNormalOf(KaDbClassDescription<Object>::Impl::getImpl(pObject)));
}

// Group 39 where it is not 0, as a field skipping its default writes it: for records whose plane part
// holds the thickness (their dxfReadOwn reads it).
template <class Object>
void kaEntityDxfOutThickness(const Object* pObject, KaDbDxfFiler* pFiler)
{
  const double thickness = kaEntityThicknessOf(KaDbClassDescription<Object>::Impl::getImpl(pObject));
  if (thickness != 0.0 || pFiler->includesDefaultValues())
    pFiler->wrDouble(39, thickness, -1);
}

// Group 210 where it says more than the world Z axis (R10 on: R9 has no extrusion).
template <class Object>
void kaEntityDxfOutNormal(const Object* pObject, KaDbDxfFiler* pFiler)
{
  const KaGeVector3d normal = kaEntityNormalOf(KaDbClassDescription<Object>::Impl::getImpl(pObject));
  if (pFiler->dwgVersion() < KaDb::kDHL_R10)
  {
    if (!kaEntityIsZAxis(normal) && pFiler->filerType() == KaDb::kFileFiler)
      kaEntityWarn(pObject, pObject->isA()->dxfName().c_str(), L"group 210 left out, DXF AC1004 cannot hold it");
    return;
  }
  if (!kaEntityIsZAxis(normal) || pFiler->includesDefaultValues())
    pFiler->wrVector3d(210, normal);
}

// Group 210 always (classes whose writers give it every time).
template <class Object>
void kaEntityDxfOutNormalAlways(const Object* pObject, KaDbDxfFiler* pFiler)
{
  pFiler->wrVector3d(210, kaEntityNormalOf(KaDbClassDescription<Object>::Impl::getImpl(pObject)));
}

template <class Object>
constexpr auto kaThicknessDwgStep()
{
  return kaCustom<Object>("thickness", kaEntityDwgInThickness<Object>, kaEntityDwgOutThickness<Object>, nullptr, nullptr);
}

// The DXF group 39 of a record without m_thickness (DWG files the thickness elsewhere).
template <class Object>
constexpr auto kaThicknessDxfStep()
{
  return kaCustom<Object>("thickness", nullptr, nullptr, nullptr, kaEntityDxfOutThickness<Object>);
}

template <class Object>
constexpr auto kaNormalStep()
{
  return kaCustom<Object>("normal", kaEntityDwgInNormal<Object>, kaEntityDwgOutNormal<Object>, nullptr,
                          kaEntityDxfOutNormal<Object>);
}

// ---- DXF reading: the record's own groups beside the described fields ----

// Reads one group of the described fields of any section (R12 has no markers); false when no field
// has the code.
template <class Object>
bool kaEntityReadDescribedField(typename KaDbClassDescription<Object>::Impl* pImpl, KaDbDxfFiler* pFiler, int code)
{
  bool taken = false;
  kadbForEachStep<Object>([&](const auto& step) {
    using S = std::remove_cvref_t<decltype(step)>;
    if constexpr (KaDbIsFieldStep<S>::value)
    {
      if constexpr (S::kCode != 0)
      {
        if (taken || code != S::kCode)
          return;
        taken = true;
        using Kind = KaDxfValueKind<S::kDxfType>;
        if constexpr (S::kOp == KaDbDwgOp::kUInt8 && S::kDxfType == KaDxfCode::kInt8)
          kadbFromFiled(pImpl->*S::kMember, pFiler->rdUInt8());
        else
          kadbFromFiled(pImpl->*S::kMember, Kind::read(pFiler));
      }
    }
  });
  return taken;
}

// The dxfReadData of an entity record: group 210 and the record's own groups (dxfReadOwn) after our
// marker, the rest as the description says.
template <class Object>
int kaEntityDxfReadData(typename KaDbClassDescription<Object>::Impl* pImpl, void* pFilerData, int code, void* pData)
{
  using D = KaDbClassDescription<Object>;
  auto* pFiler = static_cast<KaDbDxfFiler*>(pFilerData);
  KaDbDxfReadState& state = kadbDxfReadStateOf<D>(pImpl);
  if (code != 100 && state.section >= 0 && pImpl->dxfReadOwn(pFiler, code))
    return 0;
  return kadbDescribedDxfReadData<Object>(pImpl, pFilerData, code, pData, state);
}

// R12 and older: the common groups first, then the described fields and the record's own groups.
template <class Object>
KaResult kaEntityDxfInR12(Object* pObject, KaDbDxfFiler* pFiler)
{
  using D = KaDbClassDescription<Object>;
  auto* pImpl = D::Impl::getImpl(pObject);
  KaDbEntityImpl* pEntity = pImpl;
  pEntity->setDxfReadState(KaDbDxfReadState{0, pObject});
  struct Done
  {
    typename D::Impl* p;
    ~Done() { static_cast<KaDbEntityImpl*>(p)->setDxfReadState(KaDbDxfReadState()); }
  } done{pImpl};
  KaDbDxfReadScope<D> scope(pImpl, KaDbDxfReadState{0, pObject});
  if (pFiler->filerType() == KaDb::kFileFiler)
    pEntity->setAllPropertiesSetFromFile();
  while (!pFiler->atEOF() && !pFiler->atEndOfObject() && !pFiler->atExtendedData())
  {
    const int code = pFiler->nextItem();
    if (code == 1001)
    {
      pFiler->pushBackItem();
      break;
    }
    if (code == 0 || code == 5)
      continue;
    if (pEntity->dxfReadCommon(pFiler, code, nullptr) && code != 39)
      continue;
    if (code == 39 || pImpl->dxfReadOwn(pFiler, code))
      continue;
    kaEntityReadDescribedField<Object>(pImpl, pFiler, code);
  }
  return eOk;
}

// The layer name group 8 gives the entity (a name read before its layer existed stays as read): for
// the entities an R12 form writes after it (vertices, SEQEND).
inline KaString kaEntityDxfLayerName(const KaDbEntity* pEntity)
{
  KaDbEntityImpl* p = KaDbEntityImpl::getImpl(pEntity);
  if (p->m_layerId.isNull() && !p->carriedLayerName().isEmpty())
    return p->carriedLayerName();
  const KaDbObjectId layer = p->layerId();
  return !layer.isNull() && !layer.isErased() ? p->layerName() : KaString(L"0");
}

// The DXF file version name of an R12 or older version.
inline const wchar_t* kaEntityDxfVersionName(int version)
{
  return version <= KaDb::kDHL_R9 ? L"AC1004" : version <= KaDb::kDHL_R10 ? L"AC1006" : L"AC1009";
}

// The common properties R12 cannot hold, named where they say more than their default.
inline void kaEntityWarnCommonR12(const KaDbEntity* pEntity, const KaDbEntityImpl* p, int version)
{
  KaString codes;
  int n = 0;
  const auto add = [&](const wchar_t* code) {
    codes += (n++ ? L", " : L"") + KaString(code);
  };
  if (p->linetypeScale() != 1.0)
    add(L"48");
  if (p->isInvisible())
    add(L"60");
  if (!const_cast<KaDbEntityImpl*>(p)->hasByLayerMaterial())
    add(L"347");
  if (p->m_lineWeightIndex != KaDbEntityImpl::kByLayerLineWeightIndex)
    add(L"370");
  if (p->m_plotStyleNameType != 0 && p->m_plotStyleNameType != KaDb::kPlotStyleNameByLayer)
    add(L"380");
  if (p->m_color.colorMethod() == KaCmEntityColor::kByColor)
    add(L"420");
  if (!p->colorObjectId().isNull())
    add(L"430");
  if (!p->transparency().isByLayer())
    add(L"440");
  if (n)
    kaEntityWarn(pEntity, pEntity->isA() ? pEntity->isA()->dxfName().c_str() : L"?",
                 KaString(n == 1 ? L"group " : L"groups ") + codes + L" left out, DXF " + kaEntityDxfVersionName(version) +
                     (n == 1 ? L" cannot hold it" : L" cannot hold them"));
}

// The description's fields and custom steps without markers, as R12 and older want them (the gates
// leave out what R12 cannot hold).
template <class Object>
void kaEntityDxfOutStepsR12(const Object* pObject, KaDbDxfFiler* pFiler)
{
  const auto* pImpl = KaDbClassDescription<Object>::Impl::getImpl(pObject);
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

// R12 and older: the common groups, then the described ones.
template <class Object>
void kaEntityDxfOutR12(const Object* pObject, KaDbDxfFiler* pFiler)
{
  pObject->KaDbEntity::dxfOutFields_R12(pFiler);
  if (pFiler->filerType() == KaDb::kFileFiler)
    kaEntityWarnCommonR12(pObject, KaDbClassDescription<Object>::Impl::getImpl(pObject), pFiler->dwgVersion());
  kaEntityDxfOutStepsR12(pObject, pFiler);
}


// The filing functions of a described entity class, declared in its header by
// KA_ENTITY_DECLARE_FILING and made here from its description; R12 is the class's own.
#define KA_ENTITY_DEFINE_DESCRIBED_FILING(Class)                        \
  KaResult Class::dwgInFields(KaDbDwgFiler* pFiler)                     \
  {                                                                     \
    assertWriteEnabled(true, true);                                     \
    return kaEntityDescribedDwgIn(this, pFiler);                        \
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
  }

#define KA_ENTITY_DEFINE_FILING_WITHOUT_R12_OUT(Class)                  \
  KA_ENTITY_DEFINE_DESCRIBED_FILING(Class)                              \
  KaResult Class::dxfInFields_R12(KaDbDxfFiler* pFiler)                 \
  {                                                                     \
    assertWriteEnabled();                                               \
    return kaEntityDxfInR12(this, pFiler);                              \
  }                                                                     \
  Class##Impl* Class##Impl::getImpl(const Class* pObject)               \
  {                                                                     \
    return static_cast<Class##Impl*>(KaDbObjectImpl::getImpl(pObject)); \
  }                                                                     \
  int Class##Impl::dxfReadData(void* pFiler, int groupCode, void* pData) \
  {                                                                     \
    return kaEntityDxfReadData<Class>(this, pFiler, groupCode, pData);  \
  }

#define KA_ENTITY_DEFINE_FILING(Class)                                  \
  KA_ENTITY_DEFINE_FILING_WITHOUT_R12_OUT(Class)                        \
  void Class::dxfOutFields_R12(KaDbDxfFiler* pFiler) const              \
  {                                                                     \
    assertReadEnabled();                                                \
    kaEntityDxfOutR12(this, pFiler);                                    \
  }

// Group 210 of a record, for its dxfReadOwn.
template <class Impl>
bool kaEntityReadNormalGroup(Impl* p, KaDbDxfFiler* pFiler, int groupCode)
{
  if (groupCode != 210)
    return false;
  KaGeVector3d v;
  pFiler->rdVector3d(v);
  kaEntitySetNormalOf(p, kaEntityReadNormal(v, p->m_id));
  return true;
}

// Group 39 of a record whose thickness is in the entity's plane part, for its dxfReadOwn.
inline bool kaEntityReadThicknessGroup(KaDbEntityImpl* p, KaDbDxfFiler* pFiler, int groupCode)
{
  if (groupCode != 39)
    return false;
  p->setPlaneThickness(pFiler->rdDouble());
  return true;
}

// A colour of a style object of the newer classes: DWG files hold the colour of their version (numbers up
// to 2000), the other filers the full colour, whatever their version.
inline void kaEntityDwgInStyleColor(KaCmColor& color, KaDbDwgFiler* pFiler)
{
  if (pFiler->filerType() == KaDb::kFileFiler)
    color.dwgIn(pFiler);
  else
    color.dwgInAsTrueColor(pFiler);
}

inline void kaEntityDwgOutStyleColor(const KaCmColor& color, KaDbDwgFiler* pFiler)
{
  if (pFiler->filerType() == KaDb::kFileFiler)
    color.dwgOut(pFiler);
  else
    color.dwgOutAsTrueColor(pFiler);
}

// Binary data as DXF holds it: groups of at most 127 bytes, which every form of file can hold.
inline void kaEntityDxfOutBinary(KaDbDxfFiler* pFiler, int code, const KaBinaryData& data)
{
  constexpr KaUInt32 kChunk = 127;
  for (KaUInt32 at = 0; at < data.size(); at += kChunk)
    pFiler->wrBinaryChunk(code, data.getPtr() + at, std::min<KaUInt32>(kChunk, static_cast<KaUInt32>(data.size()) - at));
}

// A binary group read onto the end of data.
inline void kaEntityDxfAppendBinary(KaDbDxfFiler* pFiler, KaBinaryData& data)
{
  KaBinaryData chunk;
  pFiler->rdBinaryChunk(chunk);
  const auto at = data.size();
  data.resize(at + chunk.size());
  for (KaBinaryData::size_type i = 0; i < chunk.size(); ++i)
    data[at + i] = chunk[i];
}

// The colour of a light or of the sun: an index (63), a true colour (421) and its book name (431).
inline bool kaEntityReadLightColorGroup(KaCmColor& color, KaDbDxfFiler* pFiler, int groupCode)
{
  switch (groupCode)
  {
  case 63: color.setColorIndex(static_cast<KaUInt16>(pFiler->rdInt16())); return true;
  case 421:
    color.setColor((static_cast<KaUInt32>(pFiler->rdInt32()) & 0x00FFFFFF) | (KaUInt32(KaCmEntityColor::kByColor) << 24));
    return true;
  case 431: color.setNamesFromDictionaryKey(pFiler->rdString()); return true;
  default: return false;
  }
}

// The intensity of a light or of the sun: finite, 0 or more; the audit sets another to 1.
inline bool kaEntityIntensityIsValid(double intensity)
{
  return std::isfinite(intensity) && intensity >= 0.0;
}

inline void kaEntityAuditIntensity(KaDbAuditInfo* pAudit, const KaDbObjectId& id, const wchar_t* dxfName, double& intensity)
{
  if (kaEntityIntensityIsValid(intensity))
    return;
  kaEntityAuditFinding(pAudit, id, dxfName, L"intensity " + kaEntityText(intensity),
                       KaString(L"not a finite value of 0 or more"), KaString(L"set to 1"));
  if (pAudit->fixErrors())
    intensity = 1.0;
}

// ---- Angles: radians in the record and in DWG, degrees in DXF ----

inline double kaEntityRadians(double degrees)
{
  return degrees * (std::numbers::pi / 180.0);
}

// The double next to x towards +infinity (up) or -infinity; x finite and far from zero (the bits of
// its magnitude step by one), others by std::nextafter.
inline double kaEntityNextDouble(double x, bool up)
{
  if (!(std::fabs(x) >= 1e-300) || !std::isfinite(x))
    return std::nextafter(x, up ? HUGE_VAL : -HUGE_VAL);
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  return std::bit_cast<double>((x > 0) == up ? bits + 1 : bits - 1);
}

// The degrees that read back as the same radians, of the shortest text among the few doubles next to
// the plain product: an angle read from a file is written again as the file gave it.
inline double kaEntityDegrees(double radians)
{
  const double plain = radians * (180.0 / std::numbers::pi);
  if (!std::isfinite(plain))
    return plain;
  // Most angles have no neighbour that reads back as the same radians: then the plain product is the
  // answer, and no text is made (the texts are the costly part). The radians grow with the degrees, so
  // when the nearest below reads back as less and the nearest above as more, none further out can match.
  if (kaEntityRadians(kaEntityNextDouble(plain, false)) < radians && kaEntityRadians(kaEntityNextDouble(plain, true)) > radians)
    return plain;
  // Else the neighbours outwards, below first.
  double near[6];
  bool anyNear = false;
  double below = plain, above = plain;
  for (int step = 0; step < 3; ++step)
  {
    below = kaEntityNextDouble(below, false);
    above = kaEntityNextDouble(above, true);
    near[2 * step] = below;
    near[2 * step + 1] = above;
    anyNear = anyNear || kaEntityRadians(below) == radians || kaEntityRadians(above) == radians;
  }
  if (!anyNear)
    return plain;
  double best = plain;
  int bestLength = 1000;
  const auto consider = [&](double candidate) {
    if (kaEntityRadians(candidate) != radians)
      return;
    // Most angles' texts are measured without std::to_chars (some 570 instructions a text).
    int length = static_cast<int>(KaDxfShortestReal::fixedLength(candidate));
    if (length == 0)
    {
      char text[32];
      const auto result = std::to_chars(text, text + sizeof text, candidate);
      length = static_cast<int>(result.ptr - text);
    }
    if (length < bestLength)
    {
      best = candidate;
      bestLength = length;
    }
  };
  // The plain product once, then its neighbours; a text of one character is as short as any.
  consider(plain);
  for (int step = 0; step < 3 && bestLength > 1; ++step)
  {
    consider(near[2 * step]);
    consider(near[2 * step + 1]);
  }
  return best;
}

template <class Object, auto Member, int Code, bool SkipZero>
void kaEntityDxfOutAngle(const Object* pObject, KaDbDxfFiler* pFiler)
{
  const double value = KaDbClassDescription<Object>::Impl::getImpl(pObject)->*Member;
  if (!SkipZero || value != 0.0 || pFiler->includesDefaultValues())
    pFiler->wrAngle(Code, kaEntityDegrees(value));
}

// The DXF group of an angle field (the field itself files DWG only, with DXF code 0); its reading is
// kaEntityReadAngleGroup in the record's dxfReadOwn.
template <class Object, auto Member, int Code, bool SkipZero = false>
constexpr auto kaAngleDxfStep(const char* name)
{
  return kaCustom<Object>(name, nullptr, nullptr, nullptr, &kaEntityDxfOutAngle<Object, Member, Code, SkipZero>);
}

inline bool kaEntityReadAngleGroup(KaDbDxfFiler* pFiler, int groupCode, int code, double& angle)
{
  if (groupCode != code)
    return false;
  angle = kaEntityRadians(pFiler->rdAngle());
  return true;
}

// ---- Save conversion of the infinite lines ----

// The segment of the line (a ray from the base point when halfLine) inside the drawing's extents
// ($EXTMIN, $EXTMAX) grown by a tenth of their size on each side; false when the drawing has no
// extents or the line misses them.
inline bool kaEntityClipToExtents(KaDbDatabase* pDb, const KaGePoint3d& base, const KaGeVector3d& direction,
                                  bool halfLine, KaGePoint3d& start, KaGePoint3d& end)
{
  KaGePoint3d low = pDb->getEXTMIN();
  KaGePoint3d high = pDb->getEXTMAX();
  if (!kaEntityFinite(low) || !kaEntityFinite(high) || low.x > high.x || low.y > high.y || low.z > high.z ||
      std::fabs(low.x) >= 1e19 || std::fabs(high.x) >= 1e19 || direction.isZeroLength())
    return false;
  const KaGeVector3d size = high - low;
  const double margin = 0.1 * std::max({size.x, size.y, size.z, 1e-6});
  double t0 = halfLine ? 0.0 : -1e300;
  double t1 = 1e300;
  for (int i = 0; i < 3; ++i)
  {
    const double lo = low[i] - margin;
    const double hi = high[i] + margin;
    if (std::fabs(direction[i]) < 1e-12)
    {
      if (base[i] < lo || base[i] > hi)
        return false;
      continue;
    }
    double a = (lo - base[i]) / direction[i];
    double b = (hi - base[i]) / direction[i];
    if (a > b)
      std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
  }
  if (!(t0 < t1))
    return false;
  start = base + direction * t0;
  end = base + direction * t1;
  return true;
}

#endif
