#ifndef KA_DB_PROXYOBJECT_H
#define KA_DB_PROXYOBJECT_H

#include "KaDbObject.h"

#include "KaDbProxyData.h"

// ACAD_PROXY_OBJECT: what a file gives for an object of a class its writer did not have. It keeps the
// object's data, the objects it refers to and its class numbers as read, and writes
// them back to DXF of R13 on and to DWG; R12 has no proxies.
class KaDbProxyObject : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbProxyObject);

  KaDbProxyObject();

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

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbProxyObjectPtr = KaSmartPtr<KaDbProxyObject>;

#endif
