#ifndef ZEV_WIDGET_PROGRESS_H
#define ZEV_WIDGET_PROGRESS_H

#include "ZevProgressView.h"

#include <QObject>
#include <QPointer>

// The window's status line and bars as a batch's progress, reached through their properties and held
// weakly: a widget that is gone is left alone.
class ZevWidgetProgress : public ZevProgressView
{
public:
  ZevWidgetProgress(QObject* pStatus, QObject* pFileBar, QObject* pMeterBar);

  void showStatus(const std::string& text, bool append) override;
  bool hasBar(Bar bar) const override;
  void setRange(Bar bar, int max) override;
  void setValue(Bar bar, int value) override;
  void step(Bar bar, int steps) override;
  void processEvents() override;

private:
  QObject* barOf(Bar bar) const;

  QPointer<QObject> m_pStatus;
  QPointer<QObject> m_pFileBar;
  QPointer<QObject> m_pMeterBar;
};

#endif
