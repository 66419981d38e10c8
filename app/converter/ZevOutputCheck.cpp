#include "ZevOutputCheck.h"

#include <QFile>

QString ZevOutputCheck::sequenceFault(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QStringLiteral("the file cannot be read back: %1").arg(file.errorString());
  // The sequence open, if any: what it holds, its owner and the owner's line.
  QByteArray held;
  QByteArray owner;
  qint64 ownerLine = 0;
  // The entity being read: its type, its line, and whether its group 66 says attributes follow.
  QByteArray current;
  qint64 currentLine = 0;
  bool follows = false;
  qint64 line = 0;
  while (!file.atEnd())
  {
    const QByteArray code = file.readLine().trimmed();
    const QByteArray value = file.readLine().trimmed();
    line += 2; // the line of the value; its code's is the one before
    if (code == "66" && current == "INSERT")
      follows = value.toInt() == 1;
    if (code != "0")
      continue;
    if (held.isEmpty() && (current == "POLYLINE" || (current == "INSERT" && follows)))
    {
      held = current == "POLYLINE" ? QByteArrayLiteral("VERTEX") : QByteArrayLiteral("ATTRIB");
      owner = current;
      ownerLine = currentLine;
    }
    if (!held.isEmpty() && value == "SEQEND")
      held.clear();
    else if (!held.isEmpty() && value != held)
      return QStringLiteral("the %1 at line %2 is not ended by a SEQEND (%3 at line %4)")
          .arg(QString::fromLatin1(owner))
          .arg(ownerLine)
          .arg(QString::fromLatin1(value.left(40)))
          .arg(line - 1);
    else if (held.isEmpty() && value == "SEQEND")
      return QStringLiteral("the SEQEND at line %1 ends no sequence").arg(line - 1);
    current = value;
    currentLine = line - 1;
    follows = false;
  }
  if (!held.isEmpty())
    return QStringLiteral("the %1 at line %2 is not ended by a SEQEND (the file ends)")
        .arg(QString::fromLatin1(owner))
        .arg(ownerLine);
  return QString();
}
