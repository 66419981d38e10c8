/*
 * Registers the context data shared by two-line angular, three-point angular and arc-length
 * dimensions and picks the one point it stands for. pointsOf tests the kinds one after another and
 * returns an address within the record of the first that matches, which stays usable only as long
 * as that record does.
 */
#include "KaDbAngularDimensionObjectContextData.h"
#include "KaDbAngularDimensionObjectContextDataImpl.h"

#include "KaDbContextDataClassMembers.h"
#include "KaDb2LineAngularDimension.h"
#include "KaDb2LineAngularDimensionImpl.h"
#include "KaDb3PointAngularDimension.h"
#include "KaDb3PointAngularDimensionImpl.h"
#include "KaDbArcDimension.h"
#include "KaDbArcDimensionImpl.h"

KA_CONTEXT_DATA_DEFINE_MEMBERS(KaDbAngularDimensionObjectContextData, KaDbDimensionObjectContextData,
                               L"AcDbAngularDimensionObjectContextData", L"ACDB_ANGDIMOBJECTCONTEXTDATA_CLASS")

KaDbAngularDimensionObjectContextData::KaDbAngularDimensionObjectContextData()
    : KaDbDimensionObjectContextData(new KaDbAngularDimensionObjectContextDataImpl)
{
}

std::vector<KaGePoint3d*> KaDbAngularDimensionObjectContextDataImpl::pointsOf(KaDbDimension* pDimension) const
{
  if (const KaSmartPtr<KaDb2LineAngularDimension> pKind = KaDb2LineAngularDimension::cast(pDimension); !pKind.isNull())
  {
    KaDb2LineAngularDimensionImpl* p = KaDb2LineAngularDimensionImpl::getImpl(pKind.get());
    // The two-line kind contributes m_arcPoint, while the other two contribute m_defPoint.
    return {&p->m_arcPoint};
  }
  if (const KaSmartPtr<KaDb3PointAngularDimension> pKind = KaDb3PointAngularDimension::cast(pDimension);
      !pKind.isNull())
  {
    KaDb3PointAngularDimensionImpl* p = KaDb3PointAngularDimensionImpl::getImpl(pKind.get());
    return {&p->m_defPoint};
  }
  if (const KaSmartPtr<KaDbArcDimension> pKind = KaDbArcDimension::cast(pDimension); !pKind.isNull())
  {
    KaDbArcDimensionImpl* p = KaDbArcDimensionImpl::getImpl(pKind.get());
    return {&p->m_defPoint};
  }
  // No match gives an empty list, not a list holding a null address.
  return {};
}
