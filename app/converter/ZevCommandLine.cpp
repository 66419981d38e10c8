#include "ZevCommandLine.h"
#include "CConvertor.h"
#include "KaqXvSaveAsFilters.h"
#include "ZevPrompt.h"

#include <QDir>
#include <QFileInfo>

namespace
{
const QString kTitle = QStringLiteral("ZevFileConverter");
const QString kErrorTitle = QStringLiteral("ZevFileConverter error");

// Empty, "0" and "OFF" are off; anything else is on.
bool switchedOn(const QString& argument)
{
  const QString word = argument.toUpper();
  return !(word.isEmpty() || word == QStringLiteral("0") || word == QStringLiteral("OFF"));
}
} // namespace

const QString& ZevCommandLine::usageText()
{
  static const QString text = QStringLiteral(
      "Command Line Format is:\n  Quoted Input Folder\n  Quoted Output Folder\n  Output_version\n"
      "    {\"ACAD9\",\"ACAD10\",\"ACAD12\",\n     \"ACAD13\",\"ACAD14\",\n     \"ACAD2000\",\"ACAD2004\",\n"
      "     \"ACAD2007\",\"ACAD2010\",\n     \"ACAD2013\",\"ACAD2018\"}\n  Output File type\n"
      "    {\"DWG\",\"DXF\",\"DXB\"}\n  Recurse Input Folder\n    {\"0\",\"1\"}\n  Audit each file\n"
      "    {\"0\",\"1\"}\n  [optional] Input files filter\n    (default: \"*.DWG;*.DXF\")\n");
  return text;
}

QString ZevCommandLine::informationFor(const QString& argument)
{
  if (argument == QStringLiteral("--version"))
    return QStringLiteral("ZevFileConverter " ZEV_VERSION "\n");
  if (argument != QStringLiteral("--help") && argument != QStringLiteral("-h"))
    return {};
  return QStringLiteral(
      "Usage: ZevFileConverter INPUT_FOLDER OUTPUT_FOLDER VERSION TYPE RECURSE AUDIT [FILTER]\n"
      "       ZevFileConverter                  the window (needs a display)\n"
      "       ZevFileConverter --help | --version\n"
      "\n"
      "Converts each drawing of INPUT_FOLDER that FILTER matches (default \"*.DWG;*.DXF\") into OUTPUT_FOLDER,\n"
      "unattended, a line per file and a summary line.\n"
      "  VERSION  ACAD9 ACAD10 ACAD12 ACAD13 ACAD14 ACAD2000 ACAD2004 ACAD2007 ACAD2010 ACAD2013 ACAD2018\n"
      "  TYPE     DWG, DXF (ASCII DXF) or DXB (binary DXF)\n"
      "  RECURSE  1: the subfolders too (into subfolders of OUTPUT_FOLDER), 0: not\n"
      "  AUDIT    1: check and repair each drawing, 0: not\n"
      "What a conversion left out, changed or repaired is listed in OUTPUT.log beside each output,\n"
      "why a file failed in OUTPUT.err.\n"
      "Exit status: 0 every file converted without a warning, 3 every file converted but some with warnings,\n"
      "1 a file failed or the run was stopped, 2 the command line is wrong.\n");
}

QString ZevCommandLine::normalisedFilter(QString filter)
{
  filter.replace(QStringLiteral("; "), QStringLiteral(";"));
  filter.replace(QStringLiteral(" ;"), QStringLiteral(";"));
  filter.replace(QStringLiteral(";"), QStringLiteral(" ; "));
  return filter;
}

ZevCommandLine::ZevCommandLine(const QStringList& arguments)
{
  ZevPrompt::setUnattended(true);
  const auto count = arguments.size();
  if (count != 7 && count != 8)
  {
    ZevPrompt::information(kTitle, usageText());
    return;
  }
  m_valid = check(arguments);
}

bool ZevCommandLine::refuse(const QString& text)
{
  ZevPrompt::critical(kErrorTitle, text);
  return false;
}

bool ZevCommandLine::check(const QStringList& arguments)
{
  const QString input = arguments.value(1);
  if (input.isEmpty())
    return refuse(QStringLiteral("Input Folder is empty."));
  if (const QFileInfo info(input); info.isDir())
    m_input = info.absoluteFilePath();
  else
    return refuse(QStringLiteral("Input Folder \"%1\" does not exist.").arg(input));

  // A missing output folder is made without a question.
  const QString output = arguments.value(2);
  if (output.isEmpty())
    return refuse(QStringLiteral("Output Folder is empty."));
  if (!QFileInfo(output).isDir() && !QDir().mkpath(output))
  {
    ZevPrompt::warning(QStringLiteral("Error"), QStringLiteral("Unable to create output folder [%1]").arg(output));
    return refuse(QStringLiteral("Output Folder \"%1\" is invalid.").arg(output));
  }
  m_output = QFileInfo(output).absoluteFilePath();

  const QString versionArgument = arguments.value(3).toUpper();
  if (!versionArgument.startsWith(QStringLiteral("ACAD")))
    return refuse(QStringLiteral("Output version \"%1\" is invalid.").arg(versionArgument));
  QString rest = versionArgument;
  rest.remove(QStringLiteral("ACAD"));
  QString versionName;
  if (rest.size() == 1 || rest.size() == 2)
    versionName = QStringLiteral("R") + rest;
  else if (rest.size() == 4)
    versionName = rest;
  else
    return refuse(QStringLiteral("Output version \"%1\" is invalid.").arg(rest));

  const QString type = arguments.value(4).toUpper();
  QString choice = versionName;
  if (type == QStringLiteral("DWG"))
    choice += QStringLiteral(" DWG");
  else if (type == QStringLiteral("DXF"))
    choice += QStringLiteral(" ASCII DXF");
  else if (type == QStringLiteral("DXB"))
    choice += QStringLiteral(" Binary DXF");
  else
    return refuse(QStringLiteral("Output File type \"%1\" is invalid.").arg(type));
  const KaqXvSaveAsFilters& choices = KaqXvSaveAsFilters::instance();
  if (!choices.texts().contains(choice))
    return refuse(QStringLiteral("Output version \"%1\" for file type \"%2\" is unsupported.").arg(versionArgument, type));
  m_choice = choice;
  m_version = choices.version(choice);
  m_saveType = KaqXvSaveAsFilters::saveTypeOf(choice);

  m_recurse = switchedOn(arguments.value(5));
  m_audit = switchedOn(arguments.value(6));
  QString filter = arguments.value(7).toUpper();
  if (filter.isEmpty())
    filter = QStringLiteral("*.DWG;*.DXF");
  m_filter = normalisedFilter(filter);
  return true;
}

int ZevCommandLine::run(CConvertor& convertor) const
{
  if (!m_valid)
    return 2;
  const bool ran = convertor.startConvertion(m_input, m_filter, m_recurse, m_audit, m_output, m_version, m_saveType,
                                             nullptr, nullptr, nullptr, true);
  if (!ran || convertor.failedFiles() > 0 || convertor.terminated())
    return 1;
  return convertor.warnedFiles() > 0 ? 3 : 0;
}
