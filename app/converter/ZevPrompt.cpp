#include "ZevPrompt.h"

#include <QApplication>

#include <cstdio>

namespace
{
bool s_unattended = false;
ZevPrompt::Sink s_sink;

void toConsole(ZevPrompt::Kind kind, const QString& title, const QString& text)
{
  const bool error = kind == ZevPrompt::kWarning || kind == ZevPrompt::kCritical || kind == ZevPrompt::kFailure;
  std::FILE* pOut = error ? stderr : stdout;
  const QByteArray line = (title.isEmpty() ? text : title + QStringLiteral(": ") + text).toUtf8();
  std::fputs(line.constData(), pOut);
  if (!line.endsWith('\n'))
    std::fputc('\n', pOut);
  std::fflush(pOut);
}

void emitText(ZevPrompt::Kind kind, const QString& title, const QString& text)
{
  if (s_sink)
    s_sink(kind, title, text);
  else
    toConsole(kind, title, text);
}
} // namespace

void ZevPrompt::setUnattended(bool unattended)
{
  s_unattended = unattended;
}

bool ZevPrompt::unattended()
{
  return s_unattended;
}

void ZevPrompt::setSink(Sink sink)
{
  s_sink = std::move(sink);
}

void ZevPrompt::information(const QString& title, const QString& text)
{
  if (s_unattended)
    emitText(kInformation, title, text);
  else
    QMessageBox::information(QApplication::activeWindow(), title, text, QMessageBox::Ok);
}

void ZevPrompt::warning(const QString& title, const QString& text)
{
  if (s_unattended)
    emitText(kWarning, title, text);
  else
    QMessageBox::warning(QApplication::activeWindow(), title, text, QMessageBox::Ok);
}

void ZevPrompt::critical(const QString& title, const QString& text)
{
  if (s_unattended)
    emitText(kCritical, title, text);
  else
    QMessageBox::critical(QApplication::activeWindow(), title, text, QMessageBox::Ok);
}

QMessageBox::StandardButton ZevPrompt::question(const QString& title, const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton, bool warningIcon)
{
  if (s_unattended)
  {
    emitText(kQuestion, title, text);
    return defaultButton;
  }
  if (warningIcon)
    return QMessageBox::warning(QApplication::activeWindow(), title, text, buttons, defaultButton);
  return QMessageBox::question(QApplication::activeWindow(), title, text, buttons, defaultButton);
}

void ZevPrompt::progress(const QString& text, bool failure)
{
  if (s_unattended)
    emitText(failure ? kFailure : kProgress, QString(), text);
}
