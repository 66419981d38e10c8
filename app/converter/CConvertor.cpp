#include "CConvertor.h"
#include "KaAssert.h"
#include "KaGeContext.h"
#include "ZevAssert.h"
#include "KaBaseFileBuf.h"
#include "KaDbDatabase.h"
#include "KaError_FileWriteError.h"
#include "KaViVezaModule.h"
#include "ZevPrompt.h"
#include "ZevStrings.h"
#include "dwgAudit.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QRandomGenerator>

#include <cstdio>
#include <optional>
#include <sys/stat.h>

namespace
{
const QString kTitle = QStringLiteral("ZevFileConverter");
const QString kErrorTitle = QStringLiteral("Error");

// The last answer to the replace question, the default button of the next one.
QMessageBox::StandardButton s_lastAnswer = QMessageBox::YesToAll;

QString canonical(const QString& path)
{
  return QFileInfo(path).canonicalFilePath();
}

// The file a path leads to, through any links; none for a path that leads nowhere.
std::optional<std::pair<unsigned long long, unsigned long long>> fileIdentity(const QString& path)
{
  struct stat st;
  if (::stat(QFile::encodeName(path).constData(), &st) != 0)
    return std::nullopt;
  return std::make_pair(static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino));
}

QString describe(const KaError& e)
{
  return toQString(e.description());
}
} // namespace

CConvertor::CConvertor() = default;

CConvertor::~CConvertor()
{
  uninit();
}

namespace
{
// The geometry's errors are thrown to whoever asked; the program has nothing to add.
void geErrorSink(const char*) {}
} // namespace

void CConvertor::init()
{
  kaSetAssertFunc(&assertHandler);
  kaSetCheckAssertGroupFunc(&assertGroupFilter);
  KaGeContext::gErrorFunc = &geErrorSink;
  kaInitializeViVeza(static_cast<RxSystemServicesImpl*>(this));
  m_initialized = true;
  m_busy = false;
}

void CConvertor::uninit()
{
  if (!m_initialized)
    return;
  m_initialized = false;
  kaUninitializeViVeza();
}

KaString CConvertor::formatMessage(unsigned int code, va_list* pArgs)
{
  return RxSystemServicesImpl::formatMessage(code, pArgs);
}

void CConvertor::warning(const char* group, const KaString& text)
{
  if (group && *group)
    return;
  m_log += QStringLiteral("Zev Warning: %1\n").arg(toQString(text));
}

bool CConvertor::isInput(const QString& path) const
{
  const auto identity = fileIdentity(path);
  return identity && m_inputs.count(*identity) > 0;
}

void CConvertor::showStatus(const QString& text, bool append)
{
  if (m_pStatus)
    m_pStatus->setText(append ? m_pStatus->text() + text : text);
}

void CConvertor::writeErrorLog(const QString& text, const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
    return;
  file.write((text + QLatin1Char('\n')).toUtf8());
}

bool CConvertor::startConvertion(const QString& inputPath, const QString& filter, bool recurse, bool audit,
                                 const QString& outputPath, KaDb::DwgVersion version, KaDb::SaveType saveType,
                                 QLineEdit* pStatus, QProgressBar* pFileBar, QProgressBar* pMeterBar,
                                 bool noQuestions)
{
  if (m_busy)
    return false;
  m_busy = true;
  m_noQuestions = noQuestions;
  m_stopRequested = false;
  m_converted = m_failed = 0;
  m_terminated = false;
  m_inputs.clear();
  auto refuse = [&](const QString& text) {
    if (!text.isEmpty())
      ZevPrompt::warning(kErrorTitle, text);
    m_busy = false;
    return false;
  };

  if (inputPath.isEmpty() || !m_inputDir.cd(inputPath))
    return refuse(QStringLiteral("Invalid or empty input path specified"));
  if (outputPath.isEmpty())
    return refuse(QStringLiteral("Empty output path specified"));
  if (!QDir(outputPath).exists())
  {
    if (!noQuestions &&
        ZevPrompt::question(kTitle, QStringLiteral("Directory %1 does not exist.\nDo you want to create it.").arg(outputPath),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
      return refuse(QString());
    if (!QDir().mkpath(outputPath))
      return refuse(QStringLiteral("Unable to create output folder [%1]").arg(outputPath));
  }
  if (!m_outputDir.cd(outputPath))
    return refuse(QStringLiteral("Invalid output path specified"));
  m_version = version;
  m_saveType = saveType;
  if (m_inputDir.absolutePath().toLower() == m_outputDir.absolutePath().toLower())
  {
    const bool clash = saveType == KaDb::kDwg ? filter.contains(QStringLiteral(".dwg"), Qt::CaseInsensitive)
                                              : filter.contains(QStringLiteral(".dxf"), Qt::CaseInsensitive);
    if (clash)
      return refuse(QStringLiteral("Output folder must be different than input folder."));
  }
  m_recurse = recurse;
  m_audit = audit;
  m_pStatus = pStatus;
  m_pFileBar = pFileBar;
  m_pMeterBar = pMeterBar;
  if (m_pFileBar)
    m_pFileBar->setValue(0);

  const QString suffix = saveType == KaDb::kDwg ? QStringLiteral(".dwg") : QStringLiteral(".dxf");
  QString patterns = filter;
  patterns.replace(QStringLiteral("; "), QStringLiteral(";")).replace(QStringLiteral(" ;"), QStringLiteral(";"));
  const QStringList nameFilters = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);

  QStringList inputs;
  QStringList outputs;
  collectConversionFiles(m_inputDir, nameFilters, recurse, m_outputDir, suffix, inputs, outputs);
  if (inputs.isEmpty())
    return refuse(QStringLiteral("There is no matched files in input folder."));
  for (const QString& input : inputs)
    if (const auto identity = fileIdentity(input))
      m_inputs.insert(*identity);

  if (m_pFileBar)
  {
    m_pFileBar->setRange(0, static_cast<int>(inputs.size()));
    m_pFileBar->setValue(0);
  }
  QMessageBox::StandardButton remembered = noQuestions ? QMessageBox::Yes : QMessageBox::NoButton;
  const int count = static_cast<int>(inputs.size());
  for (int i = 0; i < count; ++i)
  {
    const QString& input = inputs[i];
    const QString& output = outputs[i];
    const QString line = QStringLiteral("[%1/%2] %3 -> %4: ").arg(i + 1).arg(count).arg(input, output);
    showStatus(QFileInfo(input).fileName());
    const QFileInfo outInfo(output);
    if (outInfo.exists() || outInfo.isSymLink())
    {
      if (isInput(output))
      {
        // Whatever the filter and folder links, an input of the batch is never replaced.
        const QString text = QStringLiteral("Output \"%1\" is an input of this batch and is not replaced.\n").arg(output);
        if (!isInput(output + QStringLiteral(".err")))
          writeErrorLog(text, output + QStringLiteral(".err"));
        ++m_failed;
        ZevPrompt::progress(line + QStringLiteral("failed: the output is an input"));
        checkProgress(1, 0);
        continue;
      }
      const bool nonEmptyFile = outInfo.isFile() && outInfo.size() > 0;
      bool replace = true;
      if (remembered != QMessageBox::NoButton)
        replace = !(nonEmptyFile && remembered == QMessageBox::NoToAll);
      else
      {
        const QMessageBox::StandardButton answer = ZevPrompt::question(
            kTitle, QStringLiteral("Destination file \"%1\" already exists.\nDo you want to replace it?").arg(output),
            QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::NoToAll, s_lastAnswer, true);
        s_lastAnswer = answer;
        if (answer == QMessageBox::YesToAll || answer == QMessageBox::NoToAll)
          remembered = answer;
        replace = answer == QMessageBox::Yes || answer == QMessageBox::YesToAll;
      }
      if (!replace)
      {
        ZevPrompt::progress(line + QStringLiteral("skipped"));
        checkProgress(1, 0);
        continue;
      }
      clearOutput(output);
    }
    try
    {
      const bool ok = convertFile(input, output);
      ZevPrompt::progress(line + (ok ? QStringLiteral("done") : QStringLiteral("failed, see %1.err").arg(output)));
    }
    catch (const KaError&)
    {
      m_terminated = true;
      m_busy = false;
      ZevPrompt::progress(line + QStringLiteral("Terminated by user."));
      return true;
    }
    checkProgress(1, 0);
  }
  showStatus(QStringLiteral("Done"));
  m_busy = false;
  return true;
}

void CConvertor::clearOutput(const QString& outputPath)
{
  const QFileInfo info(outputPath);
  if (info.isDir() && !info.isSymLink())
    QDir().rename(outputPath, outputPath + QStringLiteral(".back"));
  else
    QFile::remove(outputPath);
}

void CConvertor::collectConversionFiles(QDir inputDir, const QStringList& nameFilters, bool recurse, QDir outputDir,
                                        const QString& outputSuffix, QStringList& inputs, QStringList& outputs)
{
  if (recurse)
  {
    const QFileInfoList folders = inputDir.entryInfoList(
        QDir::Dirs | QDir::NoSymLinks | QDir::Readable | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& folder : folders)
    {
      QDir subInput(inputDir);
      if (!subInput.cd(folder.fileName()) || canonical(subInput.absolutePath()) == canonical(outputDir.absolutePath()))
        continue;
      QDir subOutput(outputDir);
      if (!subOutput.cd(folder.fileName()) && !(subOutput.mkdir(folder.fileName()) && subOutput.cd(folder.fileName())))
        continue;
      collectConversionFiles(subInput, nameFilters, recurse, subOutput, outputSuffix, inputs, outputs);
    }
  }
  const QFileInfoList files = inputDir.entryInfoList(
      nameFilters, QDir::Files | QDir::NoSymLinks | QDir::Readable | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& file : files)
  {
    inputs.append(file.absoluteFilePath());
    outputs.append(outputDir.absoluteFilePath(file.completeBaseName() + outputSuffix));
  }
}

bool CConvertor::convertFile(const QString& inputPath, const QString& outputPath)
{
  m_log.clear();
  const QString errorLog = outputPath + QStringLiteral(".err");
  const bool logIsInput = isInput(errorLog);
  if (!logIsInput && QFileInfo::exists(errorLog))
    QFile::remove(errorLog);
  const QString inputName = QFileInfo(inputPath).fileName();
  const QString outputName = QFileInfo(outputPath).fileName();
  auto fail = [&](const QString& message) {
    m_log += message;
    if (!logIsInput)
      writeErrorLog(m_log, errorLog);
    ++m_failed;
    return false;
  };
  auto userBreak = [&] { showStatus(QStringLiteral("Terminated by user.")); };

  KaDbDatabasePtr pDb;
  try
  {
    showStatus(inputName + QStringLiteral(" reading"));
    checkStop(0, 0);
    pDb = readFile(toKaString(inputPath), false, false, Zev::kShareDenyNo, KaString());
    showStatus(QStringLiteral(" done"), true);
  }
  catch (const KaError& e)
  {
    if (e.code() == eUserBreak)
    {
      userBreak();
      throw;
    }
    return fail(QStringLiteral("KaError thrown during readFile of drawing \"%1\" :\n  %2\n").arg(inputPath, describe(e)));
  }
  catch (...)
  {
    return fail(QStringLiteral("General Exception thrown during readFile of drawing \"%1\"\n").arg(inputPath));
  }

  if (m_audit)
  {
    try
    {
      dwgAudit auditInfo;
      auditInfo.setFixErrors(true);
      auditInfo.setPrintDest(KaAuditInfo::kSilent);
      showStatus(inputName + QStringLiteral(" auditing"));
      pDb->auditDatabase(&auditInfo);
      showStatus(QStringLiteral(" done"), true);
    }
    catch (const KaError& e)
    {
      if (e.code() == eUserBreak)
      {
        userBreak();
        throw;
      }
      return fail(QStringLiteral("KaError thrown during auditDatabase of \"%1\" :\n  %2\n").arg(inputPath, describe(e)));
    }
    catch (...)
    {
      return fail(QStringLiteral("General Exception thrown during auditDatabase of \"%1\"\n").arg(inputPath));
    }
  }

  // The drawing is written beside the output under a temporary name and moved into place only
  // when complete, so a failed or stopped write never leaves a file that looks converted.
  QString temporary;
  auto dropTemporary = [&] {
    if (!temporary.isEmpty())
      QFile::remove(temporary);
    temporary.clear();
  };
  try
  {
    showStatus(outputName + QStringLiteral(" writing"));
    pDb->closeInput();
    KaSmartPtr<KaStreamBuf> pStream;
    const QFileInfo outInfo(outputPath);
    for (int attempt = 0; pStream.isNull(); ++attempt)
    {
      const QString candidate = outInfo.absolutePath() + QStringLiteral("/.") + outInfo.fileName() + QLatin1Char('.') +
                                QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".tmp");
      try
      {
        pStream = kaSystemServices()->createFile(toKaString(candidate), Zev::kFileRead | Zev::kFileWrite,
                                                 Zev::kShareDenyReadWrite, Zev::kCreateNew);
        temporary = candidate;
      }
      catch (const KaError& e)
      {
        // Only a name that is already taken is worth another try.
        if (e.code() != eCantOpenFile || !QFileInfo::exists(candidate) || attempt > 16)
          throw;
      }
    }
    pDb->writeFile(pStream.get(), m_saveType, m_version, true, 16);
    if (KaBaseFileBuf* pFile = dynamic_cast<KaBaseFileBuf*>(pStream.get()))
      pFile->close(); // a failed flush is a failed write
    pStream.release();
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(outputPath).constData()) != 0)
      throw KaError_FileWriteError(toKaString(outputPath));
    temporary.clear();
    showStatus(QStringLiteral(" done"), true);
  }
  catch (const KaError& e)
  {
    dropTemporary();
    if (e.code() == eUserBreak)
    {
      userBreak();
      throw;
    }
    return fail(QStringLiteral("KaError thrown during writeFile to \"%1\" :\n  %2\n").arg(outputPath, describe(e)));
  }
  catch (...)
  {
    dropTemporary();
    return fail(QStringLiteral("General Exception thrown during writeFile to \"%1\"\n").arg(outputPath));
  }
  ++m_converted;
  return true;
}

void CConvertor::checkProgress(int fileSteps, int meterSteps)
{
  // A drawing reports progress once per object: the window is updated and its events are processed
  // every few milliseconds, not hundreds of thousands of times a second.
  m_pendingMeterSteps += meterSteps;
  const bool onlyAStep = fileSteps == 0 && meterSteps != 0;
  if (onlyAStep && m_sinceEvents.isValid() && m_sinceEvents.elapsed() < 25)
    return;
  m_sinceEvents.start();
  if (fileSteps && m_pFileBar)
    m_pFileBar->setValue(std::min(m_pFileBar->value() + fileSteps, m_pFileBar->maximum()));
  if (m_pendingMeterSteps && m_pMeterBar)
    m_pMeterBar->setValue(std::min(m_pMeterBar->value() + m_pendingMeterSteps, m_pMeterBar->maximum()));
  m_pendingMeterSteps = 0;
  QCoreApplication::processEvents();
}

void CConvertor::checkStop(int fileSteps, int meterSteps)
{
  checkProgress(fileSteps, meterSteps);
  if (!m_stopRequested)
    return;
  m_stopRequested = false;
  if (!m_noQuestions &&
      ZevPrompt::question(kTitle, QStringLiteral("Are you sure you want to terminate conversion?"),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
    return;
  throw KaError(eUserBreak);
}

void CConvertor::stopConvertion(bool withoutQuestion)
{
  m_stopRequested = true;
  // A stop that may ask never makes an unattended batch start asking other questions.
  m_noQuestions = m_noQuestions || withoutQuestion;
}

void CConvertor::start(const KaString&)
{
  checkStop(0, 0);
}

void CConvertor::stop()
{
  checkStop(0, 0);
}

void CConvertor::meterProgress()
{
  checkStop(0, 1);
}

void CConvertor::setLimit(int max)
{
  if (m_pMeterBar)
  {
    m_pMeterBar->setRange(0, max);
    m_pMeterBar->setValue(0);
  }
  checkStop(0, 0);
}
