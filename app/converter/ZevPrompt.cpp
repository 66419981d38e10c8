#include "ZevPrompt.h"

#include <cstdio>

namespace
{
bool s_unattended = false;
ZevPrompt::Sink s_sink;
ZevPrompt::Dialogs s_dialogs;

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

QMessageBox::StandardButton show(ZevPrompt::Kind kind, const QString& title, const QString& text,
                                 QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                                 bool warningIcon = false)
{
  if (s_unattended || !s_dialogs)
  {
    emitText(kind, title, text);
    return defaultButton;
  }
  return s_dialogs(kind, title, text, buttons, defaultButton, warningIcon);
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

void ZevPrompt::setDialogs(Dialogs dialogs)
{
  s_dialogs = std::move(dialogs);
}

void ZevPrompt::information(const QString& title, const QString& text)
{
  show(kInformation, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void ZevPrompt::warning(const QString& title, const QString& text)
{
  show(kWarning, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void ZevPrompt::critical(const QString& title, const QString& text)
{
  show(kCritical, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

QMessageBox::StandardButton ZevPrompt::question(const QString& title, const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton, bool warningIcon)
{
  return show(kQuestion, title, text, buttons, defaultButton, warningIcon);
}

void ZevPrompt::progress(const QString& text, bool failure)
{
  if (s_unattended)
    emitText(failure ? kFailure : kProgress, QString(), text);
}
