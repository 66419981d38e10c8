#ifndef KA_DB_HOST_APP_PROGRESS_METER_H
#define KA_DB_HOST_APP_PROGRESS_METER_H

#include "KaRootExport.h"
#include "KaString.h"

// Progress of a long operation (load, save, undo): start, a limit, one step at a time, stop.
// This base shows nothing; it only keeps the state, which a host's meter may use for its display.
class KA_EXPORT KaDbHostAppProgressMeter
{
public:
  KaDbHostAppProgressMeter() = default;
  virtual ~KaDbHostAppProgressMeter();

  virtual void start(const KaString& displayString = KaString());
  virtual void stop();
  virtual void meterProgress();
  // A negative limit counts as 0 (no known end).
  virtual void setLimit(int max);

  bool isRunning() const { return m_running; }
  const KaString& displayString() const { return m_displayString; }
  int limit() const { return m_limit; }
  // Steps since the last setLimit.
  KaInt64 progress() const { return m_progress; }

private:
  KaString m_displayString;
  int m_limit = 0;
  KaInt64 m_progress = 0;
  bool m_running = false;
};

#endif
