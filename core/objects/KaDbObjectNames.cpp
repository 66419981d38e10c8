/*
 * Builds the text by which messages name objects, and generated names made from a prefix and an id
 * or number. The forms build on each other: a handle goes in parentheses, a null id becomes "(0)",
 * and an object puts its class name in front. Static initialization also hands the object form to
 * the audit context.
 */
#include "KaDbObjectNames.h"
#include "KaDbAuditInfo.h"
#include "KaDbHostAppServices.h"
#include "KaDbObject.h"

namespace
{
constexpr unsigned int kGeneratedPrefixMessage = 549;

// Audit lines that name a drawing object show its class and handle; the audit context gives "Null"
// itself before asking.
KaString auditObjectName(const KaRxObject* pObject)
{
  if (const auto* pDbObject = dynamic_cast<const KaDbObject*>(pObject))
    return kaDbGetObjectName(pDbObject);
  const KaRxClass* pClass = pObject->isA();
  return pClass ? pClass->name() : KaString(L"KaRxObject");
}

// The comma expression runs the registration for its effect; its true only gives the constant a
// value.
[[maybe_unused]] const bool s_auditNamingInstalled = (KaDbAuditInfo::setObjectNameFunc(&auditObjectName), true);
} // namespace

KaString kaDbGetHandleName(const KaDbHandle& handle)
{
  return KaString(L"(") + handle.ascii() + L")";
}

KaString kaDbGetObjectIdName(const KaDbObjectId& id)
{
  if (id.isNull())
    return KaString(L"(0)");
  return kaDbGetHandleName(id.getHandle());
}

KaString kaDbGetObjectName(const KaDbObject* pObject)
{
  if (!pObject)
    return KaString(L"Null");
  const KaDbObjectId id = pObject->objectId(); // the read check
  const KaRxClass* pClass = pObject->isA();
  return (pClass ? pClass->name() : KaString()) + kaDbGetObjectIdName(id);
}

KaString kaDbGetWarningName(const KaDbObjectId& id)
{
  KaString type(L"?");
  // A null id, or one that opens nothing, keeps "?"; a class without a DXF name is shown by its
  // class name.
  if (KaDbObjectPtr pObject = id.isNull() ? KaDbObjectPtr() : id.openObject(KaDb::kForRead, true); !pObject.isNull())
    if (const KaRxClass* pClass = pObject->isA())
      type = pClass->dxfName().isEmpty() ? pClass->name() : pClass->dxfName();
  return type + L" handle " + id.getHandle().ascii();
}

KaString kaDbGetPrefix(KaDbHostAppServices* pServices)
{
  if (pServices)
    return pServices->formatMessage(kGeneratedPrefixMessage);
  return KaString(L"$XV_AUDIT_GENERATED");
}

KaString kaDbGenerateName(const KaDbObjectId& id, KaDbHostAppServices* pServices)
{
  // Without host services, a null id gives "$XV_AUDIT_GENERATED_(0)".
  return kaDbGetPrefix(pServices) + L"_" + kaDbGetObjectIdName(id);
}

KaString kaDbGenerateName(KaUInt32 number, KaDbHostAppServices* pServices)
{
  // Unsigned, so that numbers above 2^31 do not come out negative.
  return KaString().format(L"%ls_%u", kaDbGetPrefix(pServices).c_str(), static_cast<unsigned>(number));
}
