/*
 * Registers the context data class of the jogged radial dimension and tells its base which points
 * of a dimension vary by scale.
 */
#include "KaDbRadialDimensionLargeObjectContextData.h"
#include "KaDbRadialDimensionLargeObjectContextDataImpl.h"

#include "KaDbContextDataClassMembers.h"
#include "KaDbRadialDimensionLarge.h"
#include "KaDbRadialDimensionLargeImpl.h"

KA_CONTEXT_DATA_DEFINE_MEMBERS(KaDbRadialDimensionLargeObjectContextData, KaDbDimensionObjectContextData,
                               L"AcDbRadialDimensionLargeObjectContextData", L"ACDB_RADIMLGOBJECTCONTEXTDATA_CLASS")

KaDbRadialDimensionLargeObjectContextData::KaDbRadialDimensionLargeObjectContextData()
    : KaDbDimensionObjectContextData(new KaDbRadialDimensionLargeObjectContextDataImpl)
{
}

std::vector<KaGePoint3d*> KaDbRadialDimensionLargeObjectContextDataImpl::pointsOf(KaDbDimension* pDimension) const
{
  if (const KaSmartPtr<KaDbRadialDimensionLarge> pKind = KaDbRadialDimensionLarge::cast(pDimension); !pKind.isNull())
  {
    KaDbRadialDimensionLargeImpl* p = KaDbRadialDimensionLargeImpl::getImpl(pKind.get());
    // These point into the dimension's own record, so they are valid only while it lives, and
    // writing through them changes it. Their number must stay 3, as the record's constructor
    // states.
    return {&p->m_chordPoint, &p->m_overrideCenter, &p->m_jogPoint};
  }
  return {};
}
