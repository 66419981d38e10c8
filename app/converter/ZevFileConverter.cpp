// The converter program: a window, or with arguments an unattended batch.
#include "CConvertor.h"
#include "KaAssert.h"
#include "KaStaticRxObject.h"
#include "Window.h"
#include "ZevCommandLine.h"

#include <QApplication>
#include <QCoreApplication>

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
  // A command line runs unattended at once: no window, no display and no event loop to wait on.
  if (argc >= 2)
  {
    QCoreApplication application(argc, argv);
    const ZevCommandLine commandLine(QCoreApplication::arguments());
    KaStaticRxObject<CConvertor> convertor;
    convertor.init();
    const int exitCode = commandLine.run(convertor);
    convertor.uninit();
    return exitCode;
  }
  QApplication application(argc, argv);
  Window window;
  KaStaticRxObject<CConvertor> convertor;
  convertor.init();
  window.setConvertor(&convertor);
  window.show();
  const int exitCode = QApplication::exec();
  convertor.uninit();
  return exitCode;
}
