/*
 * Presents an annotation scale as a context, backed by a scale object of the drawing or, without
 * one, by values of its own. While the record holds a valid scale id, the units are read from that
 * object, and the setters change both it and the record. Other code identifies the context by that
 * id, through uniqueIdentifier and matchScaleId.
 */
#include "KaDbAnnotationScale.h"
#include "KaDbScale.h"
#include "KaDbScaleImpl.h"
#include "KaRxObjectImpl.h"

#include <cmath>

KA_RX_DEFINE_TABLE_MEMBERS(KaDbAnnotationScale, KaDbObjectContext, {
  KaSmartPtr<KaDbAnnotationScale> p = KaRxObjectImpl<KaDbAnnotationScale>::createObject();
  return KaRxObjectPtr(p.get());
});

namespace
{
bool hasScale(const KaDbAnnotationScaleImpl& record)
{
  return !record.m_scaleId.isNull() && record.m_scaleId.isValid();
}

KaDbScalePtr openScale(const KaDbObjectId& id, KaDb::OpenMode mode)
{
  // Throws when the object is no scale, so the accessors use the result without a null check.
  KaDbScalePtr p = KaDbScale::cast(id.safeOpenObject(mode).get());
  if (p.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"annotation scale context: its scale id is no scale"));
  return p;
}
} // namespace

KaString KaDbAnnotationScale::getName() const
{
  // The record's own name goes before the scale object's, the reverse of the units, where the
  // scale object goes first.
  if (!m_record.m_name.isEmpty())
    return m_record.m_name;
  if (hasScale(m_record))
    return openScale(m_record.m_scaleId, KaDb::kForRead)->scaleName();
  return KaString();
}

KaResult KaDbAnnotationScale::setName(const KaString& name)
{
  // The record changes before the scale object is opened, so if opening throws, the new name is
  // already in the record.
  m_record.m_name = name;
  if (hasScale(m_record))
    openScale(m_record.m_scaleId, KaDb::kForWrite)->setScaleName(name);
  return eOk;
}

std::intptr_t KaDbAnnotationScale::uniqueIdentifier() const
{
  return reinterpret_cast<std::intptr_t>(static_cast<KaDbStub*>(m_record.m_scaleId));
}

KaString KaDbAnnotationScale::collectionName() const
{
  return KaString(L"ACDB_ANNOTATIONSCALES");
}

double KaDbAnnotationScale::getPaperUnits() const
{
  return hasScale(m_record) ? openScale(m_record.m_scaleId, KaDb::kForRead)->paperUnits() : m_record.m_paperUnits;
}

KaResult KaDbAnnotationScale::setPaperUnits(double units)
{
  // Written as a negation so that NaN is refused along with zero and negative values.
  if (!(units > 0.0))
    return eInvalidInput;
  m_record.m_paperUnits = units;
  if (hasScale(m_record))
    openScale(m_record.m_scaleId, KaDb::kForWrite)->setPaperUnits(units);
  return eOk;
}

double KaDbAnnotationScale::getDrawingUnits() const
{
  return hasScale(m_record) ? openScale(m_record.m_scaleId, KaDb::kForRead)->drawingUnits() : m_record.m_drawingUnits;
}

KaResult KaDbAnnotationScale::setDrawingUnits(double units)
{
  if (!(units > 0.0))
    return eInvalidInput;
  m_record.m_drawingUnits = units;
  if (hasScale(m_record))
    openScale(m_record.m_scaleId, KaDb::kForWrite)->setDrawingUnits(units);
  return eOk;
}

KaResult KaDbAnnotationScale::getScale(double& scale) const
{
  if (hasScale(m_record))
  {
    // A scale object that does not open gives no error here: the own values stand in.
    KaDbScalePtr p = KaDbScale::cast(m_record.m_scaleId.openObject(KaDb::kForRead).get());
    if (!p.isNull())
    {
      scale = p->scale();
      return eOk;
    }
  }
  // Keeps the division below from running on a zero or nearly zero divisor. With 1 paper unit to
  // 50 drawing units the scale is 0.02.
  if (std::fabs(m_record.m_drawingUnits) <= 1e-10)
    return static_cast<KaResult>(310); // an arithmetic overflow
  scale = m_record.m_paperUnits / m_record.m_drawingUnits;
  return eOk;
}

bool KaDbAnnotationScale::getIsTemporaryScale() const
{
  return m_record.m_temporary;
}

bool KaDbAnnotationScale::matchScaleId(std::intptr_t id) const
{
  return id == uniqueIdentifier();
}

// A context is copied whole, scale id included, so both then refer to the same scale object. A
// scale object gives only its values. A null source or one of another kind changes nothing.
void KaDbAnnotationScale::copyFrom(const KaRxObject* pSource)
{
  if (!pSource)
    return;
  if (const auto* pContext = dynamic_cast<const KaDbAnnotationScale*>(pSource))
  {
    m_record = pContext->m_record;
    return;
  }
  // Compares the exact class, so an object of a class derived from KaDbScale is not taken.
  if (pSource->isA() == KaDbScale::desc())
  {
    const KaDbScaleImpl* pScale = KaDbScaleImpl::getImpl(static_cast<const KaDbScale*>(pSource));
    m_record.m_name = pScale->m_name;
    m_record.m_paperUnits = pScale->m_paperUnits;
    m_record.m_drawingUnits = pScale->m_drawingUnits;
    m_record.m_unitScale = pScale->m_unitScale;
    m_record.m_temporary = pScale->m_temporary;
    // Without the id the copy stands alone: later setters change only its own record, not the
    // scale it was copied from.
    m_record.m_scaleId = KaDbObjectId();
  }
}
