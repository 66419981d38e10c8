#ifndef KA_DB_PROXYENTITY_H
#define KA_DB_PROXYENTITY_H

#include "KaDbEntity.h"
#include "KaDbEntityFilingDecl.h"
#include "KaDbProxyData.h"

// ACAD_PROXY_ENTITY: what a file gives for an entity of a class its writer did not have. It keeps the
// object's data, the objects it refers to, its graphics and its class numbers as read, and writes
// them back to DXF of R13 on and to DWG; R12 has no proxies (left out, named).
class KaDbProxyEntity : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDbProxyEntity);

  KaDbProxyEntity();

  // The class number of the object it stands for (500 on: the drawing's class list).
  KaInt32 applicationClassId() const;
  KaInt64 dataBitSize() const;
  KaBinaryData data() const;
  std::vector<KaDbProxyData::Reference> references() const;
  // 0: the data is DWG bits, 1: DXF groups.
  KaInt16 originalDataFormat() const;
  // The data and the bit count of it; refused (invalid input) when the count needs more bytes than given.
  KaResult setData(KaInt32 applicationClassId, const KaBinaryData& data, KaInt64 bitSize, KaInt16 originalFormat);
  KaResult setReferences(const std::vector<KaDbProxyData::Reference>& references);

  // Its picture is its graphics; the data is not interpreted: it is not moved.
  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;

  KA_ENTITY_DECLARE_FILING;
};

using KaDbProxyEntityPtr = KaSmartPtr<KaDbProxyEntity>;

#endif
