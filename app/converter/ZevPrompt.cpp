/*
 * Routes the program's messages and questions to a dialog, a sink or the console. The mode, sink
 * and dialogs are shared by the whole process and looked up at each message, so a setter affects
 * only the messages after it. Messages and questions pass through show(), which falls back to text
 * when nobody can answer; progress() bypasses it and never opens a dialog.
 */
#include "ZevPrompt.h"

#include <cstdio>

namespace
{
bool s_unattended = false;
ZevPrompt::Sink s_sink;
ZevPrompt::Dialogs s_dialogs;

void toConsole(ZevPrompt::Kind kind, const std::string& title, const std::string& text)
{
  const bool error = kind == ZevPrompt::kWarning || kind == ZevPrompt::kCritical || kind == ZevPrompt::kFailure;
  std::FILE* pOut = error ? stderr : stdout;
  // Title "Save" and text "done" give "Save: done"; the line end is added only where the text
  // lacks one.
  const std::string line = title.empty() ? text : title + ": " + text;
  std::fputs(line.c_str(), pOut);
  if (line.empty() || line.back() != '\n')
    std::fputc('\n', pOut);
  // Flushed at once, so that lines also appear promptly when the output is a pipe or file.
  std::fflush(pOut);
}

void emitText(ZevPrompt::Kind kind, const std::string& title, const std::string& text)
{
  if (s_sink)
    s_sink(kind, title, text);
  else
    toConsole(kind, title, text);
}

ZevPrompt::Button show(ZevPrompt::Kind kind, const std::string& title, const std::string& text, unsigned buttons,
                       ZevPrompt::Button defaultButton, bool warningIcon = false)
{
  // With no one to ask, the default button is the answer, so callers must pass one that is right
  // for a run without a user.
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

void ZevPrompt::information(const std::string& title, const std::string& text)
{
  show(kInformation, title, text, kOk, kOk);
}

void ZevPrompt::warning(const std::string& title, const std::string& text)
{
  show(kWarning, title, text, kOk, kOk);
}

void ZevPrompt::critical(const std::string& title, const std::string& text)
{
  show(kCritical, title, text, kOk, kOk);
}

ZevPrompt::Button ZevPrompt::question(const std::string& title, const std::string& text, unsigned buttons,
                                      Button defaultButton, bool warningIcon)
{
  return show(kQuestion, title, text, buttons, defaultButton, warningIcon);
}

void ZevPrompt::progress(const std::string& text, bool failure)
{
  // With a window, progress text is dropped here; unattended it goes out without a title, failures
  // as their own kind, which the console sends to stderr.
  if (s_unattended)
    emitText(failure ? kFailure : kProgress, std::string(), text);
}
