// The converter program: a window, or with a full command line an unattended batch.
#include "CConvertor.h"
#include "KaStaticRxObject.h"
#include "Window.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char* argv[])
{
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
