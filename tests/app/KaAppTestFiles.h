/*
 * Gives a test its own temporary folder, with helpers to build paths in it, write files there and
 * read files back whole.
 */
#ifndef KA_APP_TEST_FILES_H
#define KA_APP_TEST_FILES_H

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <string>

// Files of one test, in a folder removed with the test.
class KaAppTestFiles
{
public:
  QString path(const QString& name) const { return m_dir.filePath(name); }
  std::string narrow(const QString& name) const { return path(name).toStdString(); }

  QString write(const QString& name, const QByteArray& content) const
  {
    const QString full = path(name);
    // Lets a name carry a folder, as in "in/a.dxf"; opening the file would not make it.
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
    return full;
  }

  static QByteArray read(const QString& full)
  {
    QFile file(full);
    // A file that can't be opened gives the same empty array as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

private:
  QTemporaryDir m_dir;
};

#endif
