#ifndef ZEV_PROMPT_H
#define ZEV_PROMPT_H

#include <QMessageBox>
#include <QString>

#include <functional>

// The program's message boxes. Unattended (a command-line run) nothing is shown: the text goes to
// the console and a question takes its default answer, so a run never waits on a dialog. The boxes
// themselves come from the window's library (setDialogs): a command line never loads the widgets.
class ZevPrompt
{
public:
  enum Kind
  {
    kInformation,
    kWarning,
    kCritical,
    kQuestion,
    kProgress,
    // A progress line of a file that failed or whose log could not be written.
    kFailure
  };

  static void setUnattended(bool unattended);
  static bool unattended();
  // Where unattended texts go; the default prints errors to stderr and the rest to stdout.
  using Sink = std::function<void(Kind kind, const QString& title, const QString& text)>;
  static void setSink(Sink sink);
  // What shows a box when attended; without it a box is a console line and a question its default.
  using Dialogs = std::function<QMessageBox::StandardButton(Kind kind, const QString& title, const QString& text,
                                                            QMessageBox::StandardButtons buttons,
                                                            QMessageBox::StandardButton defaultButton, bool warningIcon)>;
  static void setDialogs(Dialogs dialogs);

  static void information(const QString& title, const QString& text);
  static void warning(const QString& title, const QString& text);
  static void critical(const QString& title, const QString& text);
  static QMessageBox::StandardButton question(const QString& title, const QString& text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton, bool warningIcon = false);
  // A line of progress: printed only unattended, to stderr for a failure.
  static void progress(const QString& text, bool failure = false);
};

#endif
