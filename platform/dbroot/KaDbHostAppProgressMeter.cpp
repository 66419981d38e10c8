/*
 * Keeps the meter's text, running flag, limit and step count.
 */
#include "KaDbHostAppProgressMeter.h"

KaDbHostAppProgressMeter::~KaDbHostAppProgressMeter() = default;

void KaDbHostAppProgressMeter::start(const KaString& displayString)
{
  m_displayString = displayString;
  m_running = true;
}

void KaDbHostAppProgressMeter::stop()
{
  m_running = false;
}

void KaDbHostAppProgressMeter::meterProgress()
{
  ++m_progress;
}

void KaDbHostAppProgressMeter::setLimit(int max)
{
  // A new limit restarts the count; start and stop leave it alone.
  m_limit = max < 0 ? 0 : max;
  m_progress = 0;
}
