#include "KaDbAuditInfo.h"
#include "KaDbBaseHostAppServices.h"
#include "KaRxClass.h"

#include <atomic>

namespace
{
std::atomic<KaDbAuditInfo::ObjectNameFunc> s_nameFunc{nullptr};

void appendField(KaString& line, const KaString& field)
{
  if (field.isEmpty())
    return;
  if (!line.isEmpty())
    line += L"  ";
  line += field;
}
} // namespace

KaDbAuditInfo::~KaDbAuditInfo() = default;

void KaDbAuditInfo::printError(const KaString& name, const KaString& value, const KaString& validation,
                               const KaString& defaultValue)
{
  MsgInfo info;
  info.strName = name;
  info.strValue = value;
  info.strValidation = validation;
  info.strDefaultValue = defaultValue;
  info.isError = true;
  setLastInfo(info);

  KaString line;
  appendField(line, name);
  appendField(line, value);
  appendField(line, validation);
  appendField(line, defaultValue);
  report(line);
}

void KaDbAuditInfo::printError(const KaRxObject* pObject, const KaString& value, const KaString& validation,
                               const KaString& defaultValue)
{
  printError(objectName(pObject), value, validation, defaultValue);
}

void KaDbAuditInfo::printInfo(const KaString& info)
{
  MsgInfo last;
  last.strName = info;
  setLastInfo(last);
  report(info);
}

const KaDbAuditInfo::MsgInfo& KaDbAuditInfo::getLastInfo() const
{
  return m_lastInfo;
}

void KaDbAuditInfo::setLastInfo(const MsgInfo& info)
{
  m_lastInfo = info;
}

void KaDbAuditInfo::setObjectNameFunc(ObjectNameFunc pFunc)
{
  s_nameFunc.store(pFunc);
}

KaString KaDbAuditInfo::objectName(const KaRxObject* pObject)
{
  if (!pObject)
    return KaString(L"Null");
  if (ObjectNameFunc pFunc = s_nameFunc.load())
    return pFunc(pObject);
  const KaRxClass* pClass = pObject->isA();
  return pClass ? pClass->name() : KaString(L"KaRxObject");
}

void KaDbAuditInfo::report(const KaString& line)
{
  if (m_pServices && getPrintDest() != kSilent)
    m_pServices->auditPrintReport(this, line, getPrintDest());
}
