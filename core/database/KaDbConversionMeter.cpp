/*
 * Adds an in-progress flag to the progress meter, raised after the base start and lowered before
 * the base stop.
 */
#include "KaDbConversionMeter.h"

void KaDbConversionMeter::start(const KaString& displayString)
{
  KaDbHostAppProgressMeter::start(displayString);
  m_inProgress = true;
}

void KaDbConversionMeter::stop()
{
  m_inProgress = false;
  KaDbHostAppProgressMeter::stop();
}
