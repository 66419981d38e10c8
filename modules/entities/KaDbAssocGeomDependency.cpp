#include "KaDbAssocGeomDependency.h"
#include "KaDbAssocGeomDependencyImpl.h"

#include "KaDbAssocFilingSteps.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

#include <cstring>

namespace
{
using Impl = KaDbAssocGeomDependencyImpl;
using Dependency = KaDbAssocGeomDependency;

constexpr const wchar_t* kMarker = L"AcDbAssocGeomDependency";

// The persistent id classes drawings have shown, each with three integers; from DWG 2007 on the class
// is given by a number after a clear flag rather than by its name, known for one class only.
struct SubentClass
{
  const wchar_t* name;
  KaInt32 number; // DWG 2007 and later; 0 where no drawing has shown it
};
constexpr SubentClass kSubentClasses[] = {{L"AcDbAssocSimplePersSubentId", 0},
                                          {L"AcDbAssocAsmBasedEntityPersSubentId", 5}};

const SubentClass* subentClassNamed(const KaString& name)
{
  for (const SubentClass& c : kSubentClasses)
    if (name == c.name)
      return &c;
  return nullptr;
}

// How a file gives the id's class; other filers (copies, undo) keep its name.
enum class NameForm
{
  kText,
  kCountedWithZero,
  kNumber
};

NameForm nameForm(const KaDbDwgFiler* pFiler)
{
  if (pFiler->filerType() != KaDb::kFileFiler)
    return NameForm::kText;
  return pFiler->dwgVersion() >= KaDb::kDHL_2007 ? NameForm::kNumber : NameForm::kCountedWithZero;
}

[[noreturn]] void unknownSubentClass(const KaString& name)
{
  throw KaError(eNotImplementedYet, KaString(kMarker) + L": a persistent id of class " + name +
                                        L", whose form waits for a drawing that shows it");
}

KaResult dwgIn(Dependency* pDependency, KaDbDwgFiler* pFiler)
{
  Impl* p = Impl::getImpl(pDependency);
  p->m_geomVersion = pFiler->rdInt32();
  if (p->m_geomVersion != 0)
    return eNotImplementedYet;
  p->m_enabled = pFiler->rdBool();
  if (nameForm(pFiler) == NameForm::kNumber)
  {
    const bool named = pFiler->rdBool();
    const KaInt32 number = pFiler->rdInt32();
    const SubentClass* pClass = nullptr;
    for (const SubentClass& c : kSubentClasses)
      if (!named && c.number != 0 && c.number == number)
        pClass = &c;
    if (!pClass)
      return eNotImplementedYet;
    p->m_subentClass = pClass->name;
  }
  else
  {
    p->m_subentClass = pFiler->rdString();
    const SubentClass* pClass = subentClassNamed(p->m_subentClass);
    // An id without a known DWG 2007 form stays as the file gave it: a proxy of its data goes to any
    // DWG version, where the object would have to be left out.
    if (!pClass || (nameForm(pFiler) == NameForm::kCountedWithZero && pClass->number == 0))
      return eNotImplementedYet;
  }
  for (KaInt32& field : p->m_subent)
    field = pFiler->rdInt32();
  p->m_dependentOnCompound = pFiler->rdBool();
  return eOk;
}

void dwgOut(const Dependency* pDependency, KaDbDwgFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pDependency);
  const SubentClass* pClass = subentClassNamed(p->m_subentClass);
  if (!pClass)
    unknownSubentClass(p->m_subentClass);
  const NameForm form = nameForm(pFiler);
  if (form == NameForm::kNumber && pClass->number == 0)
    throw KaError(eNotImplementedYet, KaString(kMarker) + L": a persistent id of class " + p->m_subentClass +
                                          L", whose DWG 2007 form waits for a drawing that shows it");
  pFiler->wrInt32(p->m_geomVersion);
  pFiler->wrBool(p->m_enabled);
  if (form == NameForm::kNumber)
  {
    pFiler->wrBool(false);
    pFiler->wrInt32(pClass->number);
  }
  else if (form == NameForm::kText)
    pFiler->wrString(p->m_subentClass);
  else
  {
    // The name with its closing zero counted, as files give it.
    std::string name;
    for (const wchar_t* c = pClass->name; *c; ++c)
      name.push_back(static_cast<char>(*c));
    name.push_back('\0');
    pFiler->wrInt16(static_cast<KaInt16>(name.size()));
    pFiler->wrBytes(name.data(), static_cast<KaUInt32>(name.size()));
  }
  for (KaInt32 field : p->m_subent)
    pFiler->wrInt32(field);
  pFiler->wrBool(p->m_dependentOnCompound);
}

KaResult dxfIn(Dependency* pDependency, KaDbDxfFiler* pFiler)
{
  Impl* p = Impl::getImpl(pDependency);
  KaDbAssocDxfCursor in(pFiler, kMarker);
  p->m_geomVersion = in.version(90, 0);
  p->m_enabled = in.flag(290);
  p->m_subentClass = in.text(1);
  if (!subentClassNamed(p->m_subentClass))
    unknownSubentClass(p->m_subentClass);
  for (KaInt32& field : p->m_subent)
    field = in.int32(90);
  p->m_dependentOnCompound = in.flag(290);
  in.end();
  return eOk;
}

void dxfOut(const Dependency* pDependency, KaDbDxfFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pDependency);
  pFiler->wrInt32(90, p->m_geomVersion);
  pFiler->wrBool(290, p->m_enabled);
  pFiler->wrString(1, p->m_subentClass);
  for (KaInt32 field : p->m_subent)
    pFiler->wrInt32(90, field);
  pFiler->wrBool(290, p->m_dependentOnCompound);
}
} // namespace

// After the dependency: version, whether enabled, the persistent id (its class, three integers), whether
// the object depended on is a compound one. DXF gives the id's class by name, DWG up to 2004 as counted
// text with its closing zero, DWG 2007 and later as a flag and a number.
template <>
struct KaDbClassDescription<KaDbAssocGeomDependency>
{
  using Base = KaDbAssocDependency;
  using Impl = KaDbAssocGeomDependencyImpl;
  using ImplBase = KaDbAssocDependencyImpl;
  static constexpr bool kDxfReadApart = true;
  static constexpr auto kSteps =
      std::tuple(kaMarker(kMarker), kaCustom<KaDbAssocGeomDependency>("geometry", dwgIn, dwgOut, dxfIn, dxfOut));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbAssocGeomDependency, KaDbAssocDependency, L"AcDbAssocGeomDependency",
                                   L"ACDBASSOCGEOMDEPENDENCY", KaDb::kDHL_2013, 0, 1025, L"ObjectDBX Classes", 0)

KaDbAssocGeomDependency::KaDbAssocGeomDependency() : KaDbAssocDependency(new KaDbAssocGeomDependencyImpl)
{
}

KaDbAssocGeomDependencyImpl* KaDbAssocGeomDependencyImpl::getImpl(const KaDbAssocGeomDependency* pObject)
{
  return static_cast<KaDbAssocGeomDependencyImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbAssocGeomDependencyImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kadbDescribedDxfReadData<KaDbAssocGeomDependency>(this, pFiler, groupCode, pData);
}

bool KaDbAssocGeomDependency::isEnabled() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_enabled;
}

KaString KaDbAssocGeomDependency::subentIdClass() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_subentClass;
}

KaInt32 KaDbAssocGeomDependency::subentIdField(int i) const
{
  assertReadEnabled();
  return i >= 0 && i < 3 ? Impl::getImpl(this)->m_subent[i] : 0;
}

KA_ENTITY_DEFINE_DESCRIBED_FILING(KaDbAssocGeomDependency)
