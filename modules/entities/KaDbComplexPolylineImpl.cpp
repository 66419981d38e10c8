/*
 * Keeps a polyline's vertices as an owned list and its SEQEND apart in m_seqEndId, so that walks
 * by id end with the SEQEND while vertex counts leave it out. A load may leave the SEQEND as the
 * last slot; settle() moves it out, and the methods that walk or write the list call it first.
 * m_settledSlots is the slot count at which that was last done. A missing SEQEND is made on load,
 * with an appended vertex, when the list joins a drawing, or by a fixing audit.
 */
#include "KaDbComplexPolylineImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbHostAppServices.h"
#include "KaDbSequenceEnd.h"
#include "KaDbStub.h"
#include "KaDbVertexLikeImpl.h"

KaDbObjectId KaDbComplexPolylineImpl::entNext(const KaDbObjectId& id)
{
  settle();
  if (!id.isNull() && id == m_seqEndId)
    return KaDbObjectId();
  const KaDbObjectId next = KaObjectContainer::entNext(id);
  // A null from the container means either the end of the list or an id that is not in it, and
  // only the first leads on to the SEQEND. With vertices A, B and SEQEND S the walk is null to A,
  // A to B, B to S, S to null; with no vertices, null leads straight to S.
  return next.isNull() && (id.isNull() || getEntityPosition(id) >= 0) ? m_seqEndId : next;
}

KaDbObjectId KaDbComplexPolylineImpl::entLast()
{
  settle();
  return m_seqEndId.isNull() ? KaObjectContainer::entLast() : m_seqEndId;
}

bool KaDbComplexPolylineImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  switch (groupCode)
  {
  case 66:
    pFiler->rdInt16(); // the vertices follow whether it says so or not
    return true;
  case 10:
  {
    // Only z is kept; dxfOutHead writes x and y as 0.
    KaGePoint3d point;
    pFiler->rdPoint3d(point);
    m_elevation = point.z;
    return true;
  }
  default:
    return kaEntityReadNormalGroup(this, pFiler, groupCode);
  }
}

void KaDbComplexPolylineImpl::dxfOutHead(KaDbDxfFiler* pFiler) const
{
  pFiler->wrInt16(66, 1);
  pFiler->wrPoint3d(10, KaGePoint3d(0.0, 0.0, m_elevation));
}

KaResult KaDbComplexPolylineImpl::dwgInOwned(KaDbDwgFiler* pFiler)
{
  // Without this reset, a new list with as many slots as the old one would pass for settled and
  // keep its SEQEND among the vertices.
  m_settledSlots = 0;
  if (pFiler->filerType() == KaDb::kFileFiler && pFiler->dwgVersion() <= KaDb::kDHL_2000)
  {
    clearEntityList();
    const KaDbObjectId first = pFiler->rdSoftPointerId();
    const KaDbObjectId last = pFiler->rdSoftPointerId();
    setDBROContent(true);
    setAc15List(first, last);
  }
  else
    dwgInList(pFiler);
  // The SEQEND's id follows the list in both forms, and dwgOutOwned must write it in the same
  // place.
  m_seqEndId = pFiler->rdHardOwnershipId();
  return eOk;
}

void KaDbComplexPolylineImpl::dwgOutOwned(KaDbDwgFiler* pFiler) const
{
  // Settled before writing, or a SEQEND still in the last slot would go out as a vertex too.
  const_cast<KaDbComplexPolylineImpl*>(this)->settle();
  if (pFiler->filerType() == KaDb::kFileFiler && pFiler->dwgVersion() <= KaDb::kDHL_2000)
    saveAc15List(pFiler);
  else
    dwgOutList(pFiler);
  pFiler->wrHardOwnershipId(m_seqEndId);
}

// Takes a trailing SEQEND out of a resident list. With three vertices and a SEQEND in four slots,
// the last id moves to m_seqEndId, and both the list and the mark end at 3. Once m_seqEndId is
// set, the last slot is no longer tested.
void KaDbComplexPolylineImpl::settle()
{
  if (m_settledSlots == slotCount() || !isDBROContent())
    return;
  verifyContent(nullptr);
  if (m_seqEndId.isNull() && slotCount() != 0)
  {
    const KaDbObjectId last = slotAt(slotCount() - 1).id();
    KaDbObjectPtr pObject = last.isNull() ? KaDbObjectPtr() : last.openObject(KaDb::kForRead, true);
    KaDbEntityPtr pEntity = KaDbEntity::cast(pObject.get());
    if (!pEntity.isNull() && pEntity->dxfTypeName() == L"SEQEND")
    {
      m_seqEndId = last;
      removeLast();
    }
  }
  m_settledSlots = slotCount();
}

void KaDbComplexPolylineImpl::composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  KaDbEntityImpl::composeForLoad(pObject, saveType, version);
  // Settling comes first so that a SEQEND waiting in the list is found before one is made. An
  // erased polyline gets none; one without vertices does.
  settle();
  auto* pOwner = dynamic_cast<KaDbEntity*>(pObject);
  if (!m_seqEndId.isNull() || !pOwner || !database() || m_id.isNull() || m_id.isErased())
    return;
  KaDbSequenceEndPtr pEnd = KaDbSequenceEnd::createObject();
  pEnd->setPropertiesFrom(pOwner, false);
  m_seqEndId = database()->addKaDbObject(pEnd.get(), m_id);
  if (KaDbHostAppServices* pHost = database()->appServices())
    pHost->warning(L"POLYLINE handle " + m_id.getHandle().ascii() + L": no SEQEND after its vertices, one added");
}

KaDbObjectId KaDbComplexPolylineImpl::appendVertex(KaDbEntity* pOwner, KaDbEntity* pVertex)
{
  settle();
  const KaDbObjectId id = append(pVertex);
  // The mark moves with the new slot, so the next settle() need not verify the list again for it.
  m_settledSlots = slotCount();
  // Outside a drawing there is nowhere to add a SEQEND; makeDBROList makes it later.
  if (m_seqEndId.isNull() && pOwner->database())
  {
    KaDbSequenceEndPtr pEnd = KaDbSequenceEnd::createObject();
    pEnd->setPropertiesFrom(pOwner, false);
    m_seqEndId = pOwner->database()->addKaDbObject(pEnd.get(), pOwner->objectId());
  }
  return id;
}

// A slot that holds its object passes it on as it is; otherwise the id is opened in the given
// mode. Null and erased ids are skipped, as is anything that is not an entity. The walk goes by
// index, so fn must not add or remove vertices.
void KaDbComplexPolylineImpl::forEachVertex(KaDb::OpenMode mode, const std::function<void(KaDbEntity*)>& fn) const
{
  auto* self = const_cast<KaDbComplexPolylineImpl*>(this);
  self->settle();
  self->verifyContent(nullptr);
  for (std::size_t i = 0; i < slotCount(); ++i)
  {
    const Slot& slot = slotAt(i);
    KaDbObjectPtr pObject = slot.object();
    if (pObject.isNull())
    {
      if (slot.id().isNull() || slot.id().isErased())
        continue;
      pObject = slot.id().openObject(mode);
    }
    KaDbEntityPtr pEntity = KaDbEntity::cast(pObject.get());
    if (!pEntity.isNull())
      fn(pEntity.get());
  }
}

// Tests the slots without opening their ids, so counting loads no vertex for its own sake.
unsigned KaDbComplexPolylineImpl::vertexCount() const
{
  auto* self = const_cast<KaDbComplexPolylineImpl*>(this);
  self->settle();
  self->verifyContent(nullptr);
  unsigned n = 0;
  for (std::size_t i = 0; i < slotCount(); ++i)
    if (!slotAt(i).object().isNull() || (!slotAt(i).id().isNull() && !slotAt(i).id().isErased()))
      ++n;
  return n;
}

void KaDbComplexPolylineImpl::auditPolyline(KaDbAuditInfo* pAudit, KaInt16 classBits, KaInt16 classMask)
{
  KaDbEntityImpl::audit(pAudit);
  const wchar_t* kName = L"POLYLINE";
  if ((m_flags & classMask) != classBits)
  {
    // Only the bits under the mask change: flags 17 with mask 88 and class bits 8 become 9,
    // keeping the closed bit.
    const auto fixed = static_cast<KaInt16>((m_flags & ~classMask) | classBits);
    kaEntityAuditFinding(pAudit, m_id, kName, KaString().format(L"flags %d", m_flags),
                         KaString(L"not those of its kind"), KaString().format(L"set to %d", fixed));
    if (pAudit->fixErrors())
      m_flags = fixed;
  }
  if (m_curveType != 0 && m_curveType != 5 && m_curveType != 6 && m_curveType != 8)
  {
    kaEntityAuditFinding(pAudit, m_id, kName, KaString().format(L"curve type %d", m_curveType),
                         KaString(L"not 0, 5, 6 or 8"), KaString(L"set to 0"));
    if (pAudit->fixErrors())
      m_curveType = 0;
  }
  kaEntityAuditReal(pAudit, m_id, kName, L"elevation", m_elevation, -1e300, 1e300, 0.0);
  // A finite negative width is replaced by its size, so -2 becomes 2; one that is not finite
  // becomes 0.
  kaEntityAuditReal(pAudit, m_id, kName, L"default start width", m_startWidth, 0.0, 1e300,
                    std::isfinite(m_startWidth) ? std::fabs(m_startWidth) : 0.0);
  kaEntityAuditReal(pAudit, m_id, kName, L"default end width", m_endWidth, 0.0, 1e300,
                    std::isfinite(m_endWidth) ? std::fabs(m_endWidth) : 0.0);
  kaEntityAuditPlanar(this, pAudit, kName);
  // The SEQEND must be out of the list before auditList goes through it as vertices.
  settle();
  KaDbStub* pStub = m_id;
  if (auto* pOwner = pStub ? dynamic_cast<KaDbObject*>(pStub->getObject().get()) : nullptr)
    auditList(pOwner, pAudit);
  if (m_seqEndId.isNull() && pStub && slotCount() != 0)
  {
    // Readers of files take the vertices to run to a SEQEND: one is made after them.
    kaEntityAuditFinding(pAudit, m_id, kName, KaString(L"vertices without a SEQEND"), KaString(L"not closed"),
                         KaString(L"SEQEND added"));
    auto* pOwner = dynamic_cast<KaDbEntity*>(pStub->getObject().get());
    if (pAudit->fixErrors() && pOwner && database())
    {
      KaDbSequenceEndPtr pEnd = KaDbSequenceEnd::createObject();
      pEnd->setPropertiesFrom(pOwner, false);
      m_seqEndId = database()->addKaDbObject(pEnd.get(), m_id);
    }
  }
}

KaResult KaDbComplexPolylineImpl::transformWorldVertices(const KaGeMatrix3d& xform)
{
  // The flags are compared whole, not as a bit, so a vertex that has kPolyFaceVertex together with
  // other flags is still moved.
  forEachVertex(KaDb::kForWrite, [&](KaDbEntity* pVertex) {
    if (auto* p = dynamic_cast<KaDbVertexLikeImpl*>(KaDbObjectImpl::getImpl(pVertex)))
      if (p->m_flags != KaDbVertexLikeImpl::kPolyFaceVertex) // face records have no place
        p->m_position.transformBy(xform);
  });
  return eOk;
}

KaResult KaDbComplexPolylineImpl::worldVertexExtents(KaGeExtents3d& extents) const
{
  KaGeExtents3d box;
  bool any = false;
  forEachVertex(KaDb::kForRead, [&](KaDbEntity* pVertex) {
    if (auto* p = dynamic_cast<KaDbVertexLikeImpl*>(KaDbObjectImpl::getImpl(pVertex)))
      if (p->m_flags != KaDbVertexLikeImpl::kPolyFaceVertex)
      {
        box.addPoint(p->m_position);
        any = true;
      }
  });
  // With no vertex to measure, the caller's extents stay as they were.
  if (!any)
    return eInvalidExtents;
  extents = box;
  return eOk;
}

void KaDbComplexPolylineImpl::convertForVersion(KaDbEntity* pOwner, KaDb::DwgVersion version, KaDb::DwgVersion first)
{
  const bool none = version < first;
  // The object is opened for change only when the mark differs, and a later save to a version that
  // has the kind clears it again.
  if (none != m_noFormInVersion)
  {
    pOwner->assertWriteEnabled(false, false);
    m_noFormInVersion = none;
  }
}

void KaDbComplexPolylineImpl::makeDBROList()
{
  // Asked before the base call, which may change the answer. A list that was resident already is
  // left to settle() and composeForLoad.
  const bool wasResident = isDBROContent();
  KaObjectContainer::makeDBROList();
  if (wasResident || !m_seqEndId.isNull() || slotCount() == 0 || m_id.isNull() || !database())
    return;
  KaDbStub* pStub = m_id;
  auto* pOwner = dynamic_cast<KaDbEntity*>(pStub->getObject().get());
  KaDbSequenceEndPtr pEnd = KaDbSequenceEnd::createObject();
  if (pOwner)
    pEnd->setPropertiesFrom(pOwner, false);
  m_seqEndId = database()->addKaDbObject(pEnd.get(), m_id);
}
