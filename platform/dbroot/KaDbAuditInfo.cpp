#include "KaDbAuditInfo.h"
#include "KaDbAuditSound.h"
#include "KaDbBaseHostAppServices.h"
#include "KaRxClass.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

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
// Kept beside the audit contexts rather than in them: the class's layout stays as it is.
std::mutex s_soundMutex;
std::unordered_map<const KaDbAuditInfo*, std::unordered_set<std::uintptr_t>> s_sound;

std::uintptr_t soundKey(const void* pKey, unsigned kind)
{
  return reinterpret_cast<std::uintptr_t>(pKey) | (kind & 7u);
}
} // namespace

KaDbAuditInfo::~KaDbAuditInfo()
{
  const std::lock_guard<std::mutex> lock(s_soundMutex);
  s_sound.erase(this);
}

bool kaDbAuditFoundSound(const KaDbAuditInfo* pAudit, const void* pKey, unsigned kind)
{
  const std::lock_guard<std::mutex> lock(s_soundMutex);
  const auto found = s_sound.find(pAudit);
  return found != s_sound.end() && found->second.count(soundKey(pKey, kind)) != 0;
}

void kaDbAuditSetFoundSound(const KaDbAuditInfo* pAudit, const void* pKey, unsigned kind)
{
  const std::lock_guard<std::mutex> lock(s_soundMutex);
  s_sound[pAudit].insert(soundKey(pKey, kind));
}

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
