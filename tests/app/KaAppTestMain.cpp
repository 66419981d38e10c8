// The converter's tests need a Qt application; its settings store lives in a folder of the run.
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QTemporaryDir settingsHome;
  ::setenv("XDG_CONFIG_HOME", settingsHome.path().toUtf8().constData(), 1);
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsHome.path());
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
