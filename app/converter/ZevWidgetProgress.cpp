/*
 * Drives a status line and two bars purely through named Qt properties, so it needs QObject but no
 * particular widget class. Each call tests its pointer first and does nothing when the widget was
 * not given or has been destroyed. A batch starts a bar with setRange, which puts it at zero, and
 * then moves it with setValue or step.
 */
#include "ZevWidgetProgress.h"

#include <QCoreApplication>
#include <QString>
#include <QVariant>

#include <algorithm>

ZevWidgetProgress::ZevWidgetProgress(QObject* pStatus, QObject* pFileBar, QObject* pMeterBar)
    : m_pStatus(pStatus), m_pFileBar(pFileBar), m_pMeterBar(pMeterBar)
{
}

QObject* ZevWidgetProgress::barOf(Bar bar) const
{
  return bar == kFileBar ? m_pFileBar.data() : m_pMeterBar.data();
}

void ZevWidgetProgress::showStatus(const std::string& text, bool append)
{
  if (!m_pStatus)
    return;
  const QString line = QString::fromStdString(text);
  m_pStatus->setProperty("text", append ? m_pStatus->property("text").toString() + line : line);
}

bool ZevWidgetProgress::hasBar(Bar bar) const
{
  return barOf(bar) != nullptr;
}

void ZevWidgetProgress::setRange(Bar bar, int max)
{
  // Minimum first: a maximum below the old minimum would move it.
  if (QObject* pBar = barOf(bar))
  {
    pBar->setProperty("minimum", 0);
    pBar->setProperty("maximum", max);
    pBar->setProperty("value", 0);
  }
}

void ZevWidgetProgress::setValue(Bar bar, int value)
{
  if (QObject* pBar = barOf(bar))
    pBar->setProperty("value", value);
}

void ZevWidgetProgress::step(Bar bar, int steps)
{
  if (QObject* pBar = barOf(bar))
  {
    // The maximum is read back from the bar, which keeps the sum in range: at 98 of 100, a step of
    // 5 sets 100 rather than 103.
    const int maximum = pBar->property("maximum").toInt();
    pBar->setProperty("value", std::min(pBar->property("value").toInt() + steps, maximum));
  }
}

void ZevWidgetProgress::processEvents()
{
  QCoreApplication::processEvents();
}
