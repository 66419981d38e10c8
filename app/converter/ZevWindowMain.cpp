// The program's window, in a module of its own: only a run without arguments loads it and Qt, which it
// needs (ZevFileConverter.cpp).
#include "CConvertor.h"
#include "KaStaticRxObject.h"
#include "Window.h"
#include "ZevPrompt.h"

#include <QApplication>
#include <QMessageBox>

namespace
{
QMessageBox::StandardButton answer(ZevPrompt::Kind kind, const QString& title, const QString& text,
                                   QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                                   bool warningIcon)
{
  QWidget* pParent = QApplication::activeWindow();
  switch (kind)
  {
  case ZevPrompt::kQuestion:
    if (warningIcon)
      return QMessageBox::warning(pParent, title, text, buttons, defaultButton);
    return QMessageBox::question(pParent, title, text, buttons, defaultButton);
  case ZevPrompt::kWarning:
    return QMessageBox::warning(pParent, title, text, buttons, defaultButton);
  case ZevPrompt::kCritical:
    return QMessageBox::critical(pParent, title, text, buttons, defaultButton);
  default:
    return QMessageBox::information(pParent, title, text, buttons, defaultButton);
  }
}

// The prompts' buttons have the values of the standard buttons.
static_assert(ZevPrompt::kOk == QMessageBox::Ok && ZevPrompt::kYes == QMessageBox::Yes &&
              ZevPrompt::kYesToAll == QMessageBox::YesToAll && ZevPrompt::kNo == QMessageBox::No &&
              ZevPrompt::kNoToAll == QMessageBox::NoToAll && ZevPrompt::kRetry == QMessageBox::Retry &&
              ZevPrompt::kIgnore == QMessageBox::Ignore && ZevPrompt::kNoButton == QMessageBox::NoButton);
ZevPrompt::Button showBox(ZevPrompt::Kind kind, const std::string& title, const std::string& text, unsigned buttons,
                          ZevPrompt::Button defaultButton, bool warningIcon)
{
  return static_cast<ZevPrompt::Button>(
      answer(kind, QString::fromStdString(title), QString::fromStdString(text),
             QMessageBox::StandardButtons::fromInt(static_cast<int>(buttons)),
             static_cast<QMessageBox::StandardButton>(defaultButton), warningIcon));
}
} // namespace

extern "C" __attribute__((visibility("default"))) int zevWindowMain(int argc, char* argv[])
{
  // This module holds its own copy of the convertor: its temporary files are the ones a signal removes.
  CConvertor::installSignalHandlers();
  QApplication application(argc, argv);
  ZevPrompt::setDialogs(&showBox);
  Window window;
  KaStaticRxObject<CConvertor> convertor;
  convertor.init();
  window.setConvertor(&convertor);
  window.show();
  const int exitCode = QApplication::exec();
  convertor.uninit();
  ZevPrompt::setDialogs(nullptr);
  return exitCode;
}
