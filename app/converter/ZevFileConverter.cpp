// The converter program: a window, or with a full command line an unattended batch.
#include "CConvertor.h"
#include "KaAssert.h"
#include "KaStaticRxObject.h"
#include "Window.h"

#include <QApplication>

#include <cstdlib>

namespace
{
// Console text of the run-time and the core: nothing in this program offers a console for it, so it
// is dropped (the program's own messages go to the terminal through its prompts).
int writeConsoleFunc(const wchar_t*, va_list)
{
  return 0;
}
} // namespace

int main(int argc, char* argv[])
{
  kaExSetPrintConsoleInsideFunc(&writeConsoleFunc);
  CConvertor::installSignalHandlers();
  // A command line runs unattended, also on a machine without a display.
  if (argc >= 2 && !std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  Window window(QApplication::arguments());
  KaStaticRxObject<CConvertor> convertor;
  convertor.init();
  window.setConvertor(&convertor);
  int exitCode = window.exitCode();
  if (window.isValid())
  {
    window.show();
    const int loopResult = QApplication::exec();
    exitCode = window.mode() == Window::kCommandLine ? window.exitCode() : loopResult;
  }
  convertor.uninit();
  return exitCode;
}
