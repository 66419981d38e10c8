/*
 * Files an association dependency to DWG and DXF and gives read access to its fields. The class
 * description ties one marker to four functions that go through the same fields in one fixed
 * order, so a field added or moved has to change in all four. Version 2 is the one form read;
 * another version ends the read before the remaining fields. The public methods hand out values of
 * the record and change nothing.
 */
#include "KaDbAssocDependency.h"
#include "KaDbAssocDependencyImpl.h"

#include "KaDbAssocFilingSteps.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

namespace
{
using Impl = KaDbAssocDependencyImpl;

KaResult dwgIn(KaDbAssocDependency* pDependency, KaDbDwgFiler* pFiler)
{
  Impl* p = Impl::getImpl(pDependency);
  // The helper stores the number before it judges it, so after a refused read m_version holds the
  // unknown version while the other fields are as they were.
  if (kaAssocKnownVersion(pFiler, p->m_version, 2) != eOk)
    return eNotImplementedYet;
  p->m_status = pFiler->rdInt32();
  // DWG puts no code before a value, so these four flags are told apart by position alone.
  p->m_readDependency = pFiler->rdBool();
  p->m_writeDependency = pFiler->rdBool();
  p->m_attachedToObject = pFiler->rdBool();
  p->m_delegatingToOwningAction = pFiler->rdBool();
  p->m_order = pFiler->rdInt32();
  p->m_dependentOn = pFiler->rdSoftPointerId();
  // The flag is filed by itself: the next field is the previous link, not a value.
  p->m_hasCachedValue = pFiler->rdBool();
  p->m_previous = pFiler->rdSoftPointerId();
  p->m_next = pFiler->rdSoftPointerId();
  p->m_body = pFiler->rdHardOwnershipId();
  p->m_index = pFiler->rdInt32();
  return eOk;
}

// Needs no branch on the version, since a new record starts with 2 and a read succeeds with 2
// only.
void dwgOut(const KaDbAssocDependency* pDependency, KaDbDwgFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pDependency);
  pFiler->wrInt32(p->m_version);
  pFiler->wrInt32(p->m_status);
  pFiler->wrBool(p->m_readDependency);
  pFiler->wrBool(p->m_writeDependency);
  pFiler->wrBool(p->m_attachedToObject);
  pFiler->wrBool(p->m_delegatingToOwningAction);
  pFiler->wrInt32(p->m_order);
  pFiler->wrSoftPointerId(p->m_dependentOn);
  pFiler->wrBool(p->m_hasCachedValue);
  pFiler->wrSoftPointerId(p->m_previous);
  pFiler->wrSoftPointerId(p->m_next);
  pFiler->wrHardOwnershipId(p->m_body);
  pFiler->wrInt32(p->m_index);
}

// The codes repeat: 90 comes four times, 290 five times and 330 three times. The cursor checks the
// code but cannot tell two groups of one code apart, so two flags exchanged here would be read
// into each other's fields without an error.
KaResult dxfIn(KaDbAssocDependency* pDependency, KaDbDxfFiler* pFiler)
{
  Impl* p = Impl::getImpl(pDependency);
  KaDbAssocDxfCursor in(pFiler, L"AcDbAssocDependency");
  // Throws on another version before the assignment, so here m_version keeps its old value, unlike
  // in dwgIn.
  p->m_version = in.version(90, 2);
  p->m_status = in.int32(90);
  p->m_readDependency = in.flag(290);
  p->m_writeDependency = in.flag(290);
  p->m_attachedToObject = in.flag(290);
  p->m_delegatingToOwningAction = in.flag(290);
  p->m_order = in.int32(90);
  p->m_dependentOn = in.id(330);
  p->m_hasCachedValue = in.flag(290);
  p->m_previous = in.id(330);
  p->m_next = in.id(330);
  p->m_body = in.id(360);
  p->m_index = in.int32(90);
  // A marker may follow, so the section of a derived class passes; any other group left in the
  // object throws.
  in.end();
  return eOk;
}

// Each code has to be the one dxfIn asks for at the same place, or the file cannot be read back.
void dxfOut(const KaDbAssocDependency* pDependency, KaDbDxfFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pDependency);
  pFiler->wrInt32(90, p->m_version);
  pFiler->wrInt32(90, p->m_status);
  pFiler->wrBool(290, p->m_readDependency);
  pFiler->wrBool(290, p->m_writeDependency);
  pFiler->wrBool(290, p->m_attachedToObject);
  pFiler->wrBool(290, p->m_delegatingToOwningAction);
  pFiler->wrInt32(90, p->m_order);
  pFiler->wrObjectId(330, p->m_dependentOn);
  pFiler->wrBool(290, p->m_hasCachedValue);
  pFiler->wrObjectId(330, p->m_previous);
  pFiler->wrObjectId(330, p->m_next);
  pFiler->wrObjectId(360, p->m_body);
  pFiler->wrInt32(90, p->m_index);
}
} // namespace

// DXF and DWG alike, in one order; the object depended on and the chain soft, the body owned.
template <>
struct KaDbClassDescription<KaDbAssocDependency>
{
  using Base = KaDbObject;
  using Impl = KaDbAssocDependencyImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr bool kDxfReadApart = true;
  static constexpr auto kSteps = std::tuple(
      kaMarker(L"AcDbAssocDependency"), kaCustom<KaDbAssocDependency>("dependency", dwgIn, dwgOut, dxfIn, dxfOut));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbAssocDependency, KaDbObject, L"AcDbAssocDependency", L"ACDBASSOCDEPENDENCY",
                                   KaDb::kDHL_2013, 0, 1025, L"ObjectDBX Classes", 0)

KaDbAssocDependency::KaDbAssocDependency() : KaDbObject(new KaDbAssocDependencyImpl)
{
}

// Lets a derived class pass in its own record, which must derive from KaDbAssocDependencyImpl for
// the unchecked cast in getImpl to hold.
KaDbAssocDependency::KaDbAssocDependency(KaDbObjectImpl* pImpl) : KaDbObject(pImpl)
{
}

KaDbAssocDependencyImpl* KaDbAssocDependencyImpl::getImpl(const KaDbAssocDependency* pObject)
{
  return static_cast<KaDbAssocDependencyImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbAssocDependencyImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kadbDescribedDxfReadData<KaDbAssocDependency>(this, pFiler, groupCode, pData);
}

// Like the other accessors, asserts that the object is open for reading before it touches the
// record.
KaInt32 KaDbAssocDependency::status() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_status;
}

bool KaDbAssocDependency::isReadDependency() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_readDependency;
}

bool KaDbAssocDependency::isWriteDependency() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_writeDependency;
}

KaInt32 KaDbAssocDependency::order() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_order;
}

KaDbObjectId KaDbAssocDependency::dependentOnObject() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_dependentOn;
}

// The links come from the file as ids and are not checked against each other, so code that walks
// the chain must allow for a null id or an object that does not open.
KaDbObjectId KaDbAssocDependency::previousDependencyOnObject() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_previous;
}

KaDbObjectId KaDbAssocDependency::nextDependencyOnObject() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_next;
}

KaDbObjectId KaDbAssocDependency::dependencyBody() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_body;
}

KA_ENTITY_DEFINE_DESCRIBED_FILING(KaDbAssocDependency)
