/*
 * Generates the filing and class-registration members of a dimension kind through macros, and
 * defines the template methods that read a kind's DXF groups. DWG and current DXF filing go
 * through the kind's description, while R12 goes through two functions that take any dimension by
 * its base pointer. All three readers end alike: a successful read is followed by measureAfterRead
 * on the shared implementation object, and a failed one returns its result at once. For a class
 * defined with the registration macro, rxInit must run before createObject, which throws without a
 * descriptor, and a second rxInit throws unless rxUninit came between.
 */
#ifndef KA_DB_DIMENSION_FILING_H
#define KA_DB_DIMENSION_FILING_H

// The filing the dimension kinds share: their descriptions file the kind's part after the base's, and
// the R12 form (no markers) reads and writes the base's groups and the kind's together. Included only
// by the sources of the kinds, after their description.

#include "KaDbDimension.h"
#include "KaDbDimensionImpl.h"
#include "KaDbDimensionKindImpl.h"
#include "KaDbEntityFilingSteps.h"
#include "KaRxClass.h"
#include "KaRxMembers.h"

// It takes the base class and is no template, so one body serves every kind. Its result decides
// whether the R12 read goes on to measureAfterRead.
KaResult kaDimensionDxfInR12(KaDbDimension* pObject, KaDbDxfFiler* pFiler);
void kaDimensionDxfOutR12(const KaDbDimension* pObject, KaDbDxfFiler* pFiler);

// A point of the kind, raw in DWG file streams as the files keep two-dimensional points.
inline void kaDimensionWrPoint2d(KaDbDwgFiler* pFiler, const KaGePoint3d& p)
{
  // The order x, then y is part of the format and must match kaDimensionRdPoint2d. The z is
  // dropped here, so whoever reads the point back has to supply it.
  kaEntityWrRawDouble(pFiler, p.x);
  kaEntityWrRawDouble(pFiler, p.y);
}

// The stream holds two doubles and the caller gives the third coordinate. A point (3, 4, 7) is
// written as 3 and 4; read with z = 7 it comes back whole, read with z = 0 it becomes (3, 4, 0).
inline KaGePoint3d kaDimensionRdPoint2d(KaDbDwgFiler* pFiler, double z)
{
  // Each read moves the filer on, so the two stand in statements of their own. As arguments of one
  // constructor call they could run in either order, and x and y might change places.
  const double x = kaEntityRdRawDouble(pFiler);
  const double y = kaEntityRdRawDouble(pFiler);
  return KaGePoint3d(x, y, z);
}

// Defines five of the six filing members and leaves dxfOutFields_R12 to the kind, for one that
// writes its R12 form in its own way. The measuring step comes last in each reader because it runs
// on the fields just read, and it is given the filer's version and type so that it can tell one
// source from another. Both writers open the object for reading only and change nothing in it.
// Keep line comments out of the macro body: the backslash joins the lines before comments are
// removed, so one would swallow the rest of the definition.
#define KA_DIMENSION_DEFINE_FILING_WITHOUT_R12_OUT(Class)              \
  KaResult Class::dwgInFields(KaDbDwgFiler* pFiler)                     \
  {                                                                     \
    assertWriteEnabled(true, true);                                     \
    const KaResult res = kadbDescribedDwgIn(this, pFiler);              \
    if (res == eOk)                                                     \
      KaDbDimensionImpl::getImpl(this)->measureAfterRead(pFiler->dwgVersion(), pFiler->filerType()); \
    return res;                                                         \
  }                                                                     \
  void Class::dwgOutFields(KaDbDwgFiler* pFiler) const                  \
  {                                                                     \
    assertReadEnabled();                                                \
    kadbDescribedDwgOut(this, pFiler);                                  \
  }                                                                     \
  KaResult Class::dxfInFields(KaDbDxfFiler* pFiler)                     \
  {                                                                     \
    assertWriteEnabled();                                               \
    const KaResult res = kadbDescribedDxfIn(this, pFiler);              \
    if (res == eOk)                                                     \
      KaDbDimensionImpl::getImpl(this)->measureAfterRead(pFiler->dwgVersion(), pFiler->filerType()); \
    return res;                                                         \
  }                                                                     \
  void Class::dxfOutFields(KaDbDxfFiler* pFiler) const                  \
  {                                                                     \
    assertReadEnabled();                                                \
    kadbDescribedDxfOut(this, pFiler);                                  \
  }                                                                     \
  KaResult Class::dxfInFields_R12(KaDbDxfFiler* pFiler)                 \
  {                                                                     \
    assertWriteEnabled();                                               \
    const KaResult res = kaDimensionDxfInR12(this, pFiler);             \
    if (res == eOk)                                                     \
      KaDbDimensionImpl::getImpl(this)->measureAfterRead(pFiler->dwgVersion(), pFiler->filerType()); \
    return res;                                                         \
  }

// Adds the common R12 writer to the five members above. The dimension's groups go out first and
// the entity steps follow, so swapping the calls would change the order of groups in the file. A
// kind uses either this macro or the shorter one with its own dxfOutFields_R12; using this one
// beside such a writer would define the function twice.
#define KA_DIMENSION_DEFINE_FILING(Class)                               \
  KA_DIMENSION_DEFINE_FILING_WITHOUT_R12_OUT(Class)                     \
  void Class::dxfOutFields_R12(KaDbDxfFiler* pFiler) const              \
  {                                                                     \
    assertReadEnabled();                                                \
    kaDimensionDxfOutR12(this, pFiler);                                 \
    kaEntityDxfOutStepsR12(this, pFiler);                               \
  }

// The class-level members of a kind without a fixed DWG type: files name it by its class (their class
// list), so it is registered under its own DXF name.
#define KA_DIMENSION_CLASS_DEFINE_MEMBERS(Class, RegisteredName, DxfName, ProxyFlags)                         \
  KaRxClass* Class::g_pDesc = nullptr;                                                                      \
  KaRxClass* Class::desc() { return g_pDesc; }                                                              \
  KaRxClass* Class::isA() const { return g_pDesc; }                                                         \
  KaRxObject* Class::queryX(const KaRxClass* pClass) const { return kaQueryXImpl<Class, KaDbDimension>(this, pClass); } \
  void Class::rxInit()                                                                                      \
  {                                                                                                         \
    if (g_pDesc)                                                                                            \
      throw KaError(eDuplicateKey, KaString(L## #Class));                                                   \
    g_pDesc = newKaRxClass(KaString(RegisteredName), KaDbDimension::desc(), &Class::pseudoConstructor,      \
                           KaDb::kDHL_2000, 0, ProxyFlags, KaString(DxfName), KaString(L"ObjectDBX Classes"), \
                           nullptr, 387);                                                                   \
  }                                                                                                         \
  void Class::rxInit(AppNameChangeFuncPtr) { rxInit(); }                                                    \
  void Class::rxUninit()                                                                                    \
  {                                                                                                         \
    if (!g_pDesc)                                                                                           \
      return;                                                                                               \
    deleteKaRxClass(g_pDesc);                                                                               \
    g_pDesc = nullptr;                                                                                      \
  }                                                                                                         \
  KaRxObjectPtr Class::pseudoConstructor() { return KaRxObjectPtr(static_cast<KaRxObject*>(new Class), kKaRxObjAttach); } \
  KaSmartPtr<Class> Class::cast(const KaRxObject* pObject)                                                  \
  {                                                                                                         \
    if (!pObject)                                                                                           \
      return KaSmartPtr<Class>();                                                                           \
    return KaSmartPtr<Class>(static_cast<Class*>(pObject->queryX(g_pDesc)), kKaRxObjAttach);                \
  }                                                                                                         \
  KaSmartPtr<Class> Class::createObject()                                                                   \
  {                                                                                                         \
    if (!g_pDesc)                                                                                           \
      throw KaError(eNotInitializedYet, KaString(L## #Class));                                              \
    return KaSmartPtr<Class>(g_pDesc->create());                                                            \
  }

// The kind's implementation class passes itself as Self, which lets this base reach the fields of
// the derived object without a virtual call. The cast is not checked at run time, so the object
// must really be a Self. The filer and data pointers arrive untyped and are handed on unchanged.
template <class Object, class Self, int Kind>
int KaDbDimensionKindImpl<Object, Self, Kind>::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<Object>(static_cast<Self*>(this), pFiler, groupCode, pData);
}

// Offers one R12 group to the kind and tells whether it was taken; false means that neither the
// kind's own reader nor its description wanted the group.
template <class Object, class Self, int Kind>
bool KaDbDimensionKindImpl<Object, Self, Kind>::dxfReadKindR12(KaDbDxfFiler* pFiler, int groupCode)
{
  Self* pSelf = static_cast<Self*>(this);
  // The order matters: dxfReadOwn is asked first, and when it returns true the described fields
  // are not tried. A kind can thus treat a group code specially in R12 even if its description
  // also lists that code. With the operands swapped, the description would take the group first.
  return pSelf->dxfReadOwn(pFiler, groupCode) || kaEntityReadDescribedField<Object>(pSelf, pFiler, groupCode);
}

#endif
