#include "CConvertor.h"
#include "KaDbDwgVersionNames.h"
#include "KaAssert.h"
#include "KaGeContext.h"
#include "ZevAssert.h"
#include "KaBaseFileBuf.h"
#include "KaDbDatabase.h"
#include "KaViVezaModule.h"
#include "ZevOutputCheck.h"
#include "ZevPrompt.h"
#include "ZevStrings.h"
#include "dwgAudit.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const QString kTitle = QStringLiteral("ZevFileConverter");
const QString kErrorTitle = QStringLiteral("Error");

// The last answer to the replace question, the default button of the next one.
QMessageBox::StandardButton s_lastAnswer = QMessageBox::YesToAll;

// A progress bar from 0 to max, at 0 (minimum first: a maximum below the old minimum would move it).
void setBarRange(QObject* pBar, int max)
{
  pBar->setProperty("minimum", 0);
  pBar->setProperty("maximum", max);
  pBar->setProperty("value", 0);
}

void stepBar(QObject* pBar, int steps)
{
  const int maximum = pBar->property("maximum").toInt();
  pBar->setProperty("value", std::min(pBar->property("value").toInt() + steps, maximum));
}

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

QString systemReason(int error)
{
  return QString::fromLocal8Bit(std::strerror(error));
}

// Whether names in the folder are told apart by case: its path with the case of a name along it changed
// leads elsewhere (or nowhere). A path with no letters is taken as telling them apart.
bool namesDifferInCase(const QString& folder)
{
  const auto identity = fileIdentity(folder);
  QString path = QFileInfo(folder).absoluteFilePath();
  for (qsizetype end = path.size(); end > 0; end = path.lastIndexOf(QLatin1Char('/'), end - 1))
  {
    const qsizetype start = path.lastIndexOf(QLatin1Char('/'), end - 1) + 1;
    QString changed = path;
    for (qsizetype i = start; i < end; ++i)
      changed[i] = changed[i].isUpper() ? changed[i].toLower() : changed[i].toUpper();
    if (changed != path)
      return fileIdentity(changed.left(end)) != fileIdentity(path.left(end)) || !identity;
    if (start == 0)
      break;
  }
  return true;
}

// Why a folder cannot be listed and entered; empty when it can.
QString folderProblem(const QString& path)
{
  const QByteArray name = QFile::encodeName(path);
  DIR* pDir = ::opendir(name.constData());
  if (!pDir)
    return systemReason(errno);
  ::closedir(pDir);
  if (::access(name.constData(), X_OK) != 0)
    return systemReason(errno);
  return QString();
}

// Why a file cannot be opened for reading; empty when it can. Never waits on a pipe.
QString readProblem(const QString& path)
{
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return systemReason(errno);
  ::close(fd);
  return QString();
}

// The temporary file being written, for the signal handler: a buffer filled before the pointer is
// set, so that the handler reads only a complete path and calls nothing but unlink and raise. Two
// buffers in turn, so that a handler running on another thread never reads a path being replaced.
char s_temporaryPaths[2][4096];
int s_nextTemporaryPath = 0;
std::atomic<const char*> s_temporary{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);

void armTemporary(const QString& path)
{
  s_temporary.store(nullptr);
  const QByteArray name = QFile::encodeName(path);
  char* pBuffer = s_temporaryPaths[s_nextTemporaryPath];
  if (static_cast<std::size_t>(name.size()) >= sizeof s_temporaryPaths[0])
    return; // longer than any path the system opens
  std::memcpy(pBuffer, name.constData(), static_cast<std::size_t>(name.size()) + 1);
  s_nextTemporaryPath ^= 1;
  s_temporary.store(pBuffer);
}

void disarmTemporary()
{
  s_temporary.store(nullptr);
}

extern "C" void removeTemporaryAndEnd(int signal)
{
  if (const char* pPath = s_temporary.exchange(nullptr))
    ::unlink(pPath);
  // The action is the default again (SA_RESETHAND): raised once more, the signal ends the process
  // with its own status as soon as this handler returns.
  ::raise(signal);
}

// One warning is one line of the log.
QString oneLine(const QString& text)
{
  QStringList parts;
  for (const QString& part : text.split(QLatin1Char('\n')))
    if (!part.trimmed().isEmpty())
      parts.append(part.trimmed());
  return parts.join(QStringLiteral("; "));
}

// The suffixes of name filters that are all "*.<letters, digits, '.', '-' or '_'>" (as the window's
// choices are), empty for any other: such names are told by their end, without the regular expressions
// a folder's listing compiles for its filters (a tenth of a small drawing's conversion).
QStringList plainSuffixes(const QStringList& nameFilters)
{
  QStringList suffixes;
  for (const QString& filter : nameFilters)
  {
    if (filter.size() < 3 || !filter.startsWith(QStringLiteral("*.")))
      return {};
    for (qsizetype i = 1; i < filter.size(); ++i)
    {
      const char16_t ch = filter[i].unicode();
      const bool plain = (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') ||
                         ch == u'.' || ch == u'-' || ch == u'_';
      if (!plain)
        return {};
    }
    suffixes.append(filter.mid(1));
  }
  return suffixes;
}

QString indented(const QString& text)
{
  QString lines;
  for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    lines += QStringLiteral("\n  ") + line;
  return lines;
}
} // namespace

void CConvertor::installSignalHandlers()
{
  struct sigaction action = {};
  action.sa_handler = &removeTemporaryAndEnd;
  sigemptyset(&action.sa_mask);
  const int handled[] = {SIGINT, SIGTERM, SIGHUP};
  for (const int signal : handled)
    sigaddset(&action.sa_mask, signal);
  action.sa_flags = SA_RESETHAND;
  for (const int signal : handled)
  {
    struct sigaction previous = {};
    if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
      continue; // e.g. a run under nohup
    ::sigaction(signal, &action, nullptr);
  }
}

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
  const QString line = oneLine(toQString(text));
  if (line.isEmpty())
    return;
  std::lock_guard<std::mutex> lock(m_warningsMutex);
  m_warnings.append(line);
}

bool CConvertor::isInput(const QString& path) const
{
  const auto identity = fileIdentity(path);
  return identity && m_inputs.count(*identity) > 0;
}

void CConvertor::showStatus(const QString& text, bool append)
{
  if (m_pStatus)
    m_pStatus->setProperty("text", append ? m_pStatus->property("text").toString() + text : text);
}

bool CConvertor::writeLog(const QString& path, const QString& text, QString* pReason)
{
  const auto written = m_writtenLogs.constFind(path);
  if (written != m_writtenLogs.constEnd())
  {
    if (*written == text)
      return true;
    *pReason = QStringLiteral("it holds the log of another file of this batch");
    return false;
  }
  if (isInput(path))
  {
    *pReason = QStringLiteral("it is an input of this batch");
    return false;
  }
  // Under a temporary name first, so that a full disk or a stop never leaves a cut log that looks whole.
  const QFileInfo info(path);
  QString temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt)
  {
    temporary = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') +
                QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".tmp");
    fd = ::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt > 16))
    {
      *pReason = systemReason(errno);
      return false;
    }
  }
  armTemporary(temporary);
  const QByteArray bytes = text.toUtf8();
  int error = 0;
  for (qsizetype done = 0; done < bytes.size() && !error;)
  {
    const ssize_t count = ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
    if (count > 0)
      done += count;
    else if (count < 0 && errno != EINTR)
      error = errno;
  }
  if (::close(fd) != 0 && !error)
    error = errno;
  if (!error && std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0)
    error = errno;
  if (error)
    ::unlink(QFile::encodeName(temporary).constData());
  disarmTemporary();
  if (error)
  {
    *pReason = systemReason(error);
    return false;
  }
  m_writtenLogs.insert(path, text);
  return true;
}

QString CConvertor::unwritten(const QString& path, const QString& reason, const QString& text)
{
  return QStringLiteral("; cannot write %1 (%2), it would hold:").arg(path, reason) + indented(text);
}

void CConvertor::dropStaleLog(const QString& path)
{
  const QFileInfo info(path);
  if ((info.exists() || info.isSymLink()) && !info.isDir() && !m_writtenLogs.contains(path) && !isInput(path))
    QFile::remove(path);
}

void CConvertor::refuse(const Job& job, const QString& line)
{
  ++m_failed;
  QString text = line + QStringLiteral("failed: ") + job.refusal;
  if (!job.folder)
  {
    const QString errorLog = job.output + QStringLiteral(".err");
    const QString log = job.refusalLog.isEmpty() ? job.refusal + QLatin1Char('\n') : job.refusalLog;
    QString reason;
    if (writeLog(errorLog, log, &reason))
      text += QStringLiteral(", see %1").arg(errorLog);
    else
      text += unwritten(errorLog, reason, log);
  }
  ZevPrompt::progress(text, true);
}

void CConvertor::refuseClashes(std::vector<Job>& jobs, bool caseIgnored)
{
  // Outputs that differ only in case are one file where the disk ignores case: they clash there.
  std::map<QString, std::vector<std::size_t>> byOutput;
  for (std::size_t i = 0; i < jobs.size(); ++i)
    if (!jobs[i].folder)
      byOutput[caseIgnored ? jobs[i].output.toCaseFolded() : jobs[i].output].push_back(i);
  for (const auto& [key, members] : byOutput)
  {
    if (members.size() < 2)
      continue;
    QString log = QStringLiteral("Not converted: these inputs would be written to the same output, none is:\n");
    for (const std::size_t i : members)
      log += QStringLiteral("  \"%1\" -> \"%2\"\n").arg(jobs[i].input, jobs[i].output);
    for (const std::size_t i : members)
    {
      QStringList others;
      for (const std::size_t j : members)
        if (j != i)
          others.append(QStringLiteral("\"%1\"").arg(jobs[j].input));
      jobs[i].refusal =
          QStringLiteral("refused, %1 would be written to the same output").arg(others.join(QStringLiteral(", ")));
      jobs[i].refusalLog = log;
    }
  }
}

bool CConvertor::startConvertion(const QString& inputPath, const QString& filter, bool recurse, bool audit,
                                 const QString& outputPath, KaDb::DwgVersion version, KaDb::SaveType saveType,
                                 QObject* pStatus, QObject* pFileBar, QObject* pMeterBar,
                                 bool noQuestions)
{
  if (m_busy)
    return false;
  m_busy = true;
  m_noQuestions = noQuestions;
  m_stopRequested = false;
  m_converted = m_warned = m_failed = m_skipped = 0;
  m_terminated = false;
  m_inputs.clear();
  m_writtenLogs.clear();
  m_writtenOutputs.clear();
  auto refuseBatch = [&](const QString& text) {
    if (!text.isEmpty())
      ZevPrompt::warning(kErrorTitle, text);
    m_busy = false;
    return false;
  };

  if (inputPath.isEmpty() || !m_inputDir.cd(inputPath))
    return refuseBatch(QStringLiteral("Invalid or empty input path specified"));
  if (const QString problem = folderProblem(m_inputDir.absolutePath()); !problem.isEmpty())
    return refuseBatch(QStringLiteral("Input folder \"%1\" cannot be read: %2").arg(m_inputDir.absolutePath(), problem));
  if (outputPath.isEmpty())
    return refuseBatch(QStringLiteral("Empty output path specified"));
  if (!QDir(outputPath).exists())
  {
    if (!noQuestions &&
        ZevPrompt::question(kTitle, QStringLiteral("Directory %1 does not exist.\nDo you want to create it.").arg(outputPath),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
      return refuseBatch(QString());
    if (!QDir().mkpath(outputPath))
      return refuseBatch(QStringLiteral("Unable to create output folder [%1]").arg(outputPath));
  }
  if (!m_outputDir.cd(outputPath))
    return refuseBatch(QStringLiteral("Invalid output path specified"));
  m_outputRoot = canonical(m_outputDir.absolutePath());
  m_version = version;
  m_saveType = saveType;
  // The same folder is the same file of the system, whatever the case of its names.
  if (fileIdentity(m_inputDir.absolutePath()) == fileIdentity(m_outputDir.absolutePath()))
  {
    const bool clash = saveType == KaDb::kDwg ? filter.contains(QStringLiteral(".dwg"), Qt::CaseInsensitive)
                                              : filter.contains(QStringLiteral(".dxf"), Qt::CaseInsensitive);
    if (clash)
      return refuseBatch(QStringLiteral("Output folder must be different than input folder."));
  }
  m_recurse = recurse;
  m_audit = audit;
  m_pStatus = pStatus;
  m_pFileBar = pFileBar;
  m_pMeterBar = pMeterBar;
  if (m_pFileBar)
    m_pFileBar->setProperty("value", 0);

  const QString suffix = saveType == KaDb::kDwg ? QStringLiteral(".dwg") : QStringLiteral(".dxf");
  QString patterns = filter;
  patterns.replace(QStringLiteral("; "), QStringLiteral(";")).replace(QStringLiteral(" ;"), QStringLiteral(";"));
  const QStringList nameFilters = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);

  std::vector<Job> jobs;
  collectConversionFiles(m_inputDir, nameFilters, recurse, m_outputDir, suffix, jobs);
  if (jobs.empty())
    return refuseBatch(QStringLiteral("There is no matched files in input folder."));
  refuseClashes(jobs, !namesDifferInCase(m_outputDir.absolutePath()));
  for (const Job& job : jobs)
    if (!job.folder)
      if (const auto identity = fileIdentity(job.input))
        m_inputs.insert(*identity);

  if (m_pFileBar)
    setBarRange(m_pFileBar, static_cast<int>(jobs.size()));
  QMessageBox::StandardButton remembered = noQuestions ? QMessageBox::Yes : QMessageBox::NoButton;
  const int count = static_cast<int>(jobs.size());
  for (int i = 0; i < count; ++i)
  {
    Job& job = jobs[static_cast<std::size_t>(i)];
    const QString& input = job.input;
    const QString& output = job.output;
    const QString line = QStringLiteral("[%1/%2] %3 -> %4: ").arg(i + 1).arg(count).arg(input, output);
    showStatus(QFileInfo(input).fileName());
    if (job.refusal.isEmpty() && !job.folder)
      if (const QString problem = readProblem(input); !problem.isEmpty())
        job.refusal = QStringLiteral("the input cannot be read: %1").arg(problem);
    const QFileInfo outInfo(output);
    if (job.refusal.isEmpty() && (outInfo.exists() || outInfo.isSymLink()) && isInput(output))
    {
      // Whatever the filter and folder links, an input of the batch is never replaced.
      job.refusal = QStringLiteral("the output is an input");
      job.refusalLog = QStringLiteral("Output \"%1\" is an input of this batch and is not replaced.\n").arg(output);
    }
    if (job.refusal.isEmpty() && outInfo.isDir() && !outInfo.isSymLink())
      job.refusal = QStringLiteral("a folder stands at the output \"%1\", not replaced").arg(output);
    if (job.refusal.isEmpty() && (outInfo.exists() || outInfo.isSymLink()) && !m_writtenOutputs.contains(output) &&
        fileIdentity(outInfo.absolutePath()) == fileIdentity(QFileInfo(input).absolutePath()))
    {
      // Beside the inputs, a file of that name is the user's own, whatever the filter matched.
      job.refusal = QStringLiteral("\"%1\" is a file of the input folder that this batch did not write, not replaced")
                        .arg(output);
    }
    if (!job.refusal.isEmpty())
    {
      refuse(job, line);
      checkProgress(1, 0);
      continue;
    }
    if (outInfo.exists() || outInfo.isSymLink())
    {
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
        ++m_skipped;
        ZevPrompt::progress(line + QStringLiteral("skipped"));
        checkProgress(1, 0);
        continue;
      }
    }
    // The earlier file stays until the new one is complete: the rename into place replaces it.
    const bool earlier = outInfo.exists() || outInfo.isSymLink();
    try
    {
      const bool converted = convertFile(input, output);
      if (converted)
        m_writtenOutputs.insert(output);
      const QString replaced =
          converted && earlier ? QStringLiteral(" (replaced the earlier \"%1\")").arg(output) : QString();
      ZevPrompt::progress(line + m_fileOutcome + replaced, m_fileOutcomeIsError);
    }
    catch (const KaError&)
    {
      m_terminated = true;
      m_busy = false;
      ZevPrompt::progress(line + QStringLiteral("Terminated by user."), true);
      return true;
    }
    checkProgress(1, 0);
  }
  const QString summary = QStringLiteral("Done: %1 converted (%2 with warnings), %3 failed, %4 skipped")
                              .arg(m_converted)
                              .arg(m_warned)
                              .arg(m_failed)
                              .arg(m_skipped);
  showStatus(summary);
  ZevPrompt::progress(summary);
  m_busy = false;
  return true;
}

void CConvertor::collectConversionFiles(QDir inputDir, const QStringList& nameFilters, bool recurse, QDir outputDir,
                                        const QString& outputSuffix, std::vector<Job>& jobs)
{
  if (recurse)
  {
    const QFileInfoList folders =
        inputDir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& folder : folders)
    {
      const QString name = folder.fileName();
      const QString inputPath = inputDir.absoluteFilePath(name);
      const QString outputPath = outputDir.absoluteFilePath(name);
      if (folder.isSymLink())
      {
        // Links are not followed into folders: a link to a parent would never end.
        ZevPrompt::progress(QStringLiteral("%1: linked folder, not followed").arg(inputPath));
        continue;
      }
      if (canonical(inputPath) == m_outputRoot)
        continue;
      if (const QString problem = folderProblem(inputPath); !problem.isEmpty())
      {
        jobs.push_back({inputPath, outputPath, QStringLiteral("the folder cannot be read: %1").arg(problem), QString(), true});
        continue;
      }
      if (!QFileInfo(outputPath).isDir() && ::mkdir(QFile::encodeName(outputPath).constData(), 0777) != 0)
      {
        jobs.push_back({inputPath, outputPath,
                        QStringLiteral("the output folder cannot be made: %1").arg(systemReason(errno)), QString(), true});
        continue;
      }
      QDir subInput(inputDir);
      QDir subOutput(outputDir);
      if (!subInput.cd(name) || !subOutput.cd(name))
      {
        jobs.push_back({inputPath, outputPath, QStringLiteral("the folder cannot be entered"), QString(), true});
        continue;
      }
      collectConversionFiles(subInput, nameFilters, recurse, subOutput, outputSuffix, jobs);
    }
  }
  // System entries too: a broken link or a pipe that matches is named, not passed over.
  const QStringList suffixes = plainSuffixes(nameFilters);
  const QFileInfoList files = inputDir.entryInfoList(suffixes.isEmpty() ? nameFilters : QStringList(),
                                                     QDir::Files | QDir::System | QDir::NoDotAndDotDot,
                                                     QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& file : files)
  {
    if (!suffixes.isEmpty() && std::none_of(suffixes.begin(), suffixes.end(), [&](const QString& suffix) {
          return file.fileName().endsWith(suffix, Qt::CaseInsensitive);
        }))
      continue;
    Job job;
    job.input = file.absoluteFilePath();
    job.output = outputDir.absoluteFilePath(file.completeBaseName() + outputSuffix);
    if (file.isSymLink() && !file.exists())
    {
      struct stat st;
      const bool loop = ::stat(QFile::encodeName(job.input).constData(), &st) != 0 && errno == ELOOP;
      job.refusal = loop ? QStringLiteral("link loop: \"%1\" leads back to itself through links").arg(job.input)
                         : QStringLiteral("broken link to \"%1\"").arg(file.symLinkTarget());
    }
    else if (!file.isFile())
      job.refusal = QStringLiteral("not a regular file");
    jobs.push_back(job);
  }
}

bool CConvertor::convertFile(const QString& inputPath, const QString& outputPath)
{
  {
    std::lock_guard<std::mutex> lock(m_warningsMutex);
    m_warnings.clear();
  }
  const QString errorLog = outputPath + QStringLiteral(".err");
  const QString warningLog = outputPath + QStringLiteral(".log");
  dropStaleLog(errorLog);
  dropStaleLog(warningLog);
  const QString inputName = QFileInfo(inputPath).fileName();
  const QString outputName = QFileInfo(outputPath).fileName();
  auto takeWarnings = [&] {
    std::lock_guard<std::mutex> lock(m_warningsMutex);
    QStringList warnings;
    warnings.swap(m_warnings);
    return warnings;
  };
  auto fail = [&](const QString& message) {
    ++m_failed;
    QString log;
    for (const QString& warning : takeWarnings())
      log += QStringLiteral("Zev Warning: %1\n").arg(warning);
    log += message;
    QString reason;
    m_fileOutcomeIsError = true;
    m_fileOutcome = writeLog(errorLog, log + QLatin1Char('\n'), &reason) ? QStringLiteral("failed, see %1").arg(errorLog)
                                                      : QStringLiteral("failed") + unwritten(errorLog, reason, log);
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
      // Every repair is a line of the file's log.
      dwgAudit auditInfo(this);
      auditInfo.setFixErrors(true);
      showStatus(inputName + QStringLiteral(" auditing"));
      pDb->auditDatabase(&auditInfo);
      // Errors counted without a line of their own still reach the log, as one line.
      if (auditInfo.numErrors() > auditInfo.lines())
        warning(nullptr, toKaString(QStringLiteral("Audit: %1 errors found and %2 fixed in all, %3 of them without "
                                                   "a line of their own")
                                        .arg(auditInfo.numErrors())
                                        .arg(auditInfo.numFixes())
                                        .arg(auditInfo.numErrors() - auditInfo.lines())));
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
    disarmTemporary();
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
        errno = 0;
        pStream = kaSystemServices()->createFile(toKaString(candidate), Zev::kFileRead | Zev::kFileWrite,
                                                 Zev::kShareDenyReadWrite, Zev::kCreateNew);
        temporary = candidate;
        armTemporary(temporary);
      }
      catch (const KaError& e)
      {
        const int error = errno; // the open's, before anything else may change it
        // Only a name that is already taken is worth another try.
        if (e.code() == eCantOpenFile && QFileInfo::exists(candidate) && attempt <= 16)
          continue;
        if (e.code() != eCantOpenFile || !error)
          throw;
        throw KaError(eCantOpenFile, toKaString(QStringLiteral("the temporary file \"%1\" cannot be made: %2")
                                                    .arg(candidate, systemReason(error))));
      }
    }
    qsizetype saveStart = 0;
    {
      std::lock_guard<std::mutex> lock(m_warningsMutex);
      saveStart = m_warnings.size();
    }
    pDb->writeFile(pStream.get(), m_saveType, m_version, true, 16);
    if (m_saveType == KaDb::kDwg && m_version <= KaDb::kDHL_R12)
    {
      // A DWG file before R13 is made from the drawing's DXF form of its version: the lines of its save
      // name that form, the file written is DWG.
      const QString form = QStringLiteral("DXF ") + toQString(KaDb::DwgVersionToStr(m_version));
      const QString file = QStringLiteral("DWG ") + toQString(KaDb::DwgVersionToStr(m_version));
      std::lock_guard<std::mutex> lock(m_warningsMutex);
      for (qsizetype i = saveStart; i < m_warnings.size(); ++i)
        m_warnings[i].replace(form, file);
    }
    if (KaBaseFileBuf* pFile = dynamic_cast<KaBaseFileBuf*>(pStream.get()))
      pFile->close(); // a failed flush is a failed write
    pStream.release();
    // A broken sequence would cost every entity after it in any reader: such an output never takes its place.
    if (m_saveType == KaDb::kDxf)
      if (const QString fault = ZevOutputCheck::sequenceFault(temporary); !fault.isEmpty())
      {
        dropTemporary();
        return fail(QStringLiteral("Output \"%1\" not written, its structure is broken: %2\n").arg(outputPath, fault));
      }
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(outputPath).constData()) != 0)
      throw KaError(eFileWriteError, toKaString(QStringLiteral("\"%1\" cannot be renamed to \"%2\": %3")
                                                    .arg(temporary, outputPath, systemReason(errno))));
    disarmTemporary();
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
  const QStringList warnings = takeWarnings();
  m_fileOutcomeIsError = false;
  if (warnings.isEmpty())
  {
    m_fileOutcome = QStringLiteral("done");
    return true;
  }
  ++m_warned;
  const QString log = warnings.join(QLatin1Char('\n')) + QLatin1Char('\n');
  m_fileOutcome = QStringLiteral("done, %1 warnings").arg(warnings.size());
  QString reason;
  if (writeLog(warningLog, log, &reason))
    m_fileOutcome += QStringLiteral(", see %1").arg(warningLog);
  else
  {
    m_fileOutcome += unwritten(warningLog, reason, log);
    m_fileOutcomeIsError = true;
  }
  return true;
}

void CConvertor::checkProgress(int fileSteps, int meterSteps)
{
  // A drawing reports progress once per object: the window is updated and its events are processed
  // every few milliseconds, not hundreds of thousands of times a second.
  m_pendingMeterSteps += meterSteps;
  const bool onlyAStep = fileSteps == 0 && meterSteps != 0;
  // The clock itself is read every 32 steps only: a read costs as much as the rest of a step.
  if (onlyAStep && m_sinceEvents.isValid() && (m_pendingMeterSteps % 32 != 0 || m_sinceEvents.elapsed() < 25))
    return;
  m_sinceEvents.start();
  if (fileSteps && m_pFileBar)
    stepBar(m_pFileBar, fileSteps);
  if (m_pendingMeterSteps && m_pMeterBar)
    stepBar(m_pMeterBar, m_pendingMeterSteps);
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
    setBarRange(m_pMeterBar, max);
  checkStop(0, 0);
}
