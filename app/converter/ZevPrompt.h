#ifndef ZEV_PROMPT_H
#define ZEV_PROMPT_H

#include <functional>
#include <string>

// The program's message boxes. Unattended (a command-line run) nothing is shown: the text goes to
// the console and a question takes its default answer, so a run never waits on a dialog. The boxes
// themselves come from the window's module (setDialogs): a command line never loads Qt.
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

  // A box's buttons, with the values of the widget library's standard buttons, so that the window hands
  // them on as they are.
  enum Button : unsigned
  {
    kNoButton = 0,
    kOk = 0x00000400,
    kYes = 0x00004000,
    kYesToAll = 0x00008000,
    kNo = 0x00010000,
    kNoToAll = 0x00020000,
    kRetry = 0x00080000,
    kIgnore = 0x00100000
  };

  static void setUnattended(bool unattended);
  static bool unattended();
  // Where unattended texts go (UTF-8); the default prints errors to stderr and the rest to stdout.
  using Sink = std::function<void(Kind kind, const std::string& title, const std::string& text)>;
  static void setSink(Sink sink);
  // What shows a box when attended; without it a box is a console line and a question its default.
  using Dialogs = std::function<Button(Kind kind, const std::string& title, const std::string& text, unsigned buttons,
                                       Button defaultButton, bool warningIcon)>;
  static void setDialogs(Dialogs dialogs);

  static void information(const std::string& title, const std::string& text);
  static void warning(const std::string& title, const std::string& text);
  static void critical(const std::string& title, const std::string& text);
  // The buttons are an or of Button values.
  static Button question(const std::string& title, const std::string& text, unsigned buttons, Button defaultButton,
                         bool warningIcon = false);
  // A line of progress: printed only unattended, to stderr for a failure.
  static void progress(const std::string& text, bool failure = false);
};

#endif
