#ifndef EX_HOST_APP_SERVICES_H
#define EX_HOST_APP_SERVICES_H

#include "KaDbHostAppProgressMeter.h"
#include "KaDbHostAppServices2.h"

// Host services of the program with a console progress meter of its own.
class ExHostAppServices : public KaDbHostAppServices2, public KaDbHostAppProgressMeter
{
public:
  ExHostAppServices();

  // The object's own meter; nothing is allocated or freed.
  KaDbHostAppProgressMeter* newProgressMeter() override;
  void releaseProgressMeter(KaDbHostAppProgressMeter* pMeter) override;
  void warning(const char* group, const KaString& text) override;
  using KaDbHostAppServices2::warning;
  // Created by class name from the entity module on first request.
  KaHatchPatternManager* patternManager() override;

  // The meter: one console line per start, stop and limit, and a progress line whenever the
  // per cent done has moved on by more than 0.7 since the last one.
  void start(const KaString& displayString = KaString()) override;
  void stop() override;
  void meterProgress() override;
  void setLimit(int max) override;

protected:
  // Where the meter's lines go: the console.
  virtual void printConsole(const KaString& text);

private:
  KaString m_prefix;
  KaInt64 m_limit = 0;
  KaInt64 m_count = 0;
  KaInt64 m_lastPrinted = 0;
  bool m_outputOff = false;
  KaRxObjectPtr m_pPatternManager;
  std::recursive_mutex m_patternMutex;
};

#endif
