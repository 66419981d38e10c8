/*
 * Turns audit findings into report lines and remembers which checks have already found a record
 * sound. Both printError forms and printInfo store the last message first and then go through
 * report to the host services. The sound findings sit in one table for all contexts under a mutex,
 * with a small cache per thread in front of it. A cached finding counts only while the generation
 * is unchanged, so code that removes findings must also move the generation on.
 */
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
  // An empty text leaves no gap: "A", "", "B" gives "A  B".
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
  // The kind goes into the three low bits, which 8-byte alignment leaves zero: 0x1000 with kind 3
  // gives 0x1003. A less aligned key could collide with another check's.
  return reinterpret_cast<std::uintptr_t>(pKey) | (kind & 7u);
}

// The sets only grow while their context lives: a finding seen once on this thread is answered again
// without the lock. A context's end moves the generation on, so a later context at the same address
// inherits nothing.
std::atomic<std::uint64_t> s_soundGeneration{1};

struct SoundHit
{
  const KaDbAuditInfo* pAudit = nullptr;
  std::uintptr_t key = 0;
  // The live generation starts at 1, so an unused slot never passes for a hit, even for a null
  // context and key.
  std::uint64_t generation = 0;
};
thread_local SoundHit t_soundHits[64];

SoundHit& soundHitSlot(std::uintptr_t key)
{
  // The shift by 58 leaves six bits, 0 to 63, matching the 64 slots; key 8 lands in slot 39. The
  // kind bits are shifted out first, so the kinds of one record share a slot and displace each
  // other.
  return t_soundHits[((key >> 3) * 0x9E3779B97F4A7C15ull) >> 58];
}
} // namespace

KaDbAuditInfo::~KaDbAuditInfo()
{
  const std::lock_guard<std::mutex> lock(s_soundMutex);
  s_sound.erase(this);
  // This voids the cached findings of every thread and context; living contexts fill their slots
  // again from s_sound.
  s_soundGeneration.fetch_add(1, std::memory_order_acq_rel);
}

bool kaDbAuditFoundSound(const KaDbAuditInfo* pAudit, const void* pKey, unsigned kind)
{
  const std::uintptr_t key = soundKey(pKey, kind);
  SoundHit& hit = soundHitSlot(key);
  const std::uint64_t generation = s_soundGeneration.load(std::memory_order_acquire);
  if (hit.pAudit == pAudit && hit.key == key && hit.generation == generation)
    return true;
  const std::lock_guard<std::mutex> lock(s_soundMutex);
  const auto found = s_sound.find(pAudit);
  if (found == s_sound.end() || found->second.count(key) == 0)
    return false;
  // Stores the generation read before the lock; if it has moved since, the slot merely misses next
  // time.
  hit = SoundHit{pAudit, key, generation};
  return true;
}

unsigned long long kaDbAuditSoundGeneration()
{
  return s_soundGeneration.load(std::memory_order_acquire);
}

void kaDbAuditForgetSound()
{
  const std::lock_guard<std::mutex> lock(s_soundMutex);
  s_sound.clear();
  s_soundGeneration.fetch_add(1, std::memory_order_acq_rel);
}

void kaDbAuditSetFoundSound(const KaDbAuditInfo* pAudit, const void* pKey, unsigned kind)
{
  const std::uintptr_t key = soundKey(pKey, kind);
  const std::lock_guard<std::mutex> lock(s_soundMutex);
  s_sound[pAudit].insert(key);
  soundHitSlot(key) = SoundHit{pAudit, key, s_soundGeneration.load(std::memory_order_acquire)};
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
  // Stored before reporting, so a host can read the separate texts through getLastInfo while it
  // handles the line.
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
