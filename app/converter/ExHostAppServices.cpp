/*
 * Supplies the host services with a console progress meter and a hatch pattern manager made on
 * demand. The object is its own meter: setLimit fixes the total and zeroes the counts,
 * meterProgress adds one step per call, and a progress line appears once the percentage has moved
 * far enough. The pattern manager is built under a mutex and kept for later calls.
 */
#include "ExHostAppServices.h"
#include "KaError.h"
#include "KaRxClass.h"
#include "KaRxDynamicLinker.h"
#include "KaRxInit.h"
// The manager's interface only: its operations are virtual, the entity module that made it runs them.
#include "../../modules/entities/KaHatchPatternManager.h"

#include <cstdio>

namespace
{
// An instance of a class named in the class dictionary, loading its module first when the class
// is not there yet.
KaRxObjectPtr safeCreateObject(const KaString& className, const KaString& moduleName)
{
  auto lookUp = [&]() -> KaRxObjectPtr {
    KaRxClass* pClass = static_cast<KaRxClass*>(karxClassDictionary()->getAt(className).get());
    return pClass ? pClass->create() : KaRxObjectPtr();
  };
  KaRxObjectPtr pObject = lookUp();
  // Loading the module does not prove that it registered the class, so the lookup runs again; a
  // result that is still null ends in eKeyNotFound, and callers never receive null.
  if (pObject.isNull() && !moduleName.isEmpty() && karxLoadApp(moduleName))
    pObject = lookUp();
  if (pObject.isNull())
    throw KaError(eKeyNotFound, className + L" class was not found");
  return pObject;
}
} // namespace

ExHostAppServices::ExHostAppServices() = default;

KaDbHostAppProgressMeter* ExHostAppServices::newProgressMeter()
{
  return this;
}

// Must free nothing: the meter handed out is this very object.
void ExHostAppServices::releaseProgressMeter(KaDbHostAppProgressMeter*) {}

void ExHostAppServices::warning(const char*, const KaString&) {}

KaHatchPatternManager* ExHostAppServices::patternManager()
{
  std::lock_guard<std::recursive_mutex> lock(m_patternMutex);
  if (m_pPatternManager.isNull())
  {
    KaRxObjectPtr pObject = safeCreateObject(L"KaHatchPatternManager", L"XV_DbEntities");
    // Only an object of that class has the interface the cast below promises.
    if (!pObject->isA() || pObject->isA()->name() != L"KaHatchPatternManager")
      throw KaError(eNotThatKindOfClass, KaString(L"KaHatchPatternManager"));
    static_cast<KaHatchPatternManager*>(pObject.get())->setApplicationService(this);
    // Stored only after the service is set, so an exception above leaves the member null and the
    // next call tries again.
    m_pPatternManager = pObject;
  }
  return static_cast<KaHatchPatternManager*>(m_pPatternManager.get());
}

void ExHostAppServices::printConsole(const KaString& text)
{
  std::fputs(text.toUtf8().c_str(), stdout);
}

void ExHostAppServices::start(const KaString& displayString)
{
  KaDbHostAppProgressMeter::start(displayString);
  if (!m_outputOff)
    printConsole(KaString().format(L"%ls------- Started %ls\n", m_prefix.c_str(), displayString.c_str()));
}

void ExHostAppServices::stop()
{
  KaDbHostAppProgressMeter::stop();
  if (!m_outputOff)
    printConsole(KaString().format(L"%ls------- Stopped\n", m_prefix.c_str()));
}

void ExHostAppServices::setLimit(int max)
{
  KaDbHostAppProgressMeter::setLimit(max);
  m_limit = max;
  m_count = 0;
  m_lastPrinted = 0;
  if (!m_outputOff)
    printConsole(KaString().format(L"%lsMeter Limit: %d\n", m_prefix.c_str(), max));
}

void ExHostAppServices::meterProgress()
{
  KaDbHostAppProgressMeter::meterProgress();
  ++m_count;
  // A limit of zero or less leaves before the divisions below, though the step has been counted.
  if (m_outputOff || m_limit <= 0)
    return;
  const double percent = static_cast<double>(m_count) / static_cast<double>(m_limit) * 100.0;
  const double last = static_cast<double>(m_lastPrinted) / static_cast<double>(m_limit) * 100.0;
  // With a limit of 200 a step is 0.5 per cent: the first prints nothing, the second reaches 1.0
  // and prints, and the next line comes at step 4.
  if (percent - last > 0.7)
  {
    printConsole(KaString().format(L"%lsProgress: %2.2lf%%\n", m_prefix.c_str(), percent));
    m_lastPrinted = m_count;
  }
}
