#ifndef C_CONVERTOR_H
#define C_CONVERTOR_H

#include "ExHostAppServices.h"
#include "RxSystemServicesImpl.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QHash>
#include <QSet>

#include <mutex>
#include <set>
#include <utility>
#include <vector>


// The program's one converter: system services of the process, host services of every drawing,
// progress meter of every load and save, and the batch loop. Lives on main's stack for the run.
class CConvertor : public RxSystemServicesImpl, public ExHostAppServices
{
public:
  CConvertor();
  ~CConvertor() override;

  // Starts the run-time and the core with this object as the system services.
  void init();
  // Ends them once; later calls do nothing.
  void uninit();
  bool isInitialized() const { return m_initialized; }

  void addRef() override {}
  void release() override {}
  KaString formatMessage(unsigned int code, va_list* pArgs = nullptr) override;
  // Warnings without a group go to the log of the file at work, one line each; grouped ones are
  // dropped.
  void warning(const char* group, const KaString& text) override;

  // SIGINT, SIGTERM and SIGHUP remove the temporary file being written, then end the process as the
  // signal would have. Signals the process was started ignoring stay ignored.
  static void installSignalHandlers();

  // One entry of a batch: a file to convert, or a file or folder refused before its turn.
  struct Job
  {
    QString input;
    QString output;
    // Why the entry is not converted (the console's words); empty for a file to convert.
    QString refusal;
    // The text of its .err when it differs from the refusal.
    QString refusalLog;
    bool folder = false;
  };

  // Runs a whole batch. False when a batch is already running or the batch ended at a check before
  // the file loop; true when the loop ran (to its end or up to a stop).
  bool startConvertion(const QString& inputPath, const QString& filter, bool recurse, bool audit,
                       const QString& outputPath, KaDb::DwgVersion version, KaDb::SaveType saveType,
                       QObject* pStatus, QObject* pFileBar, QObject* pMeterBar, bool noQuestions);
  bool isBusy() const { return m_busy; }

  // Converts one file; false when it failed (its .err says why). Warnings of a converted file go to
  // "<output>.log". Only the stop (447) is thrown.
  bool convertFile(const QString& inputPath, const QString& outputPath);
  // The outcome of the last file for its console line: "done", "done, N warnings, see <log>",
  // "failed, see <err>", with the reason and the text when a log could not be written.
  const QString& fileOutcome() const { return m_fileOutcome; }
  bool fileOutcomeIsError() const { return m_fileOutcomeIsError; }
  // Appends the matches of a folder (sub-folders first when recursing) with their output paths,
  // and the matches and folders that cannot be converted with their reason.
  void collectConversionFiles(QDir inputDir, const QStringList& nameFilters, bool recurse, QDir outputDir,
                              const QString& outputSuffix, std::vector<Job>& jobs);
  // Writes a log under a temporary name and renames it into place. False with the reason when it
  // cannot: the path is an input, holds another log of this batch, or the write failed.
  bool writeLog(const QString& path, const QString& text, QString* pReason);

  // Advances the bars and processes pending events.
  void checkProgress(int fileSteps, int meterSteps);
  // The same, then turns a stop request (confirmed unless no questions) into 447.
  void checkStop(int fileSteps, int meterSteps);
  void stopConvertion(bool withoutQuestion);

  void start(const KaString& displayString = KaString()) override;
  void stop() override;
  void meterProgress() override;
  void setLimit(int max) override;

  // Outcome of the last batch.
  int convertedFiles() const { return m_converted; }
  // Converted, but with warnings (counted among the converted too).
  int warnedFiles() const { return m_warned; }
  int failedFiles() const { return m_failed; }
  bool terminated() const { return m_terminated; }

private:
  bool isInput(const QString& path) const;
  void showStatus(const QString& text, bool append = false);
  // Removes a log of an earlier run; never an input or a log of this batch.
  void dropStaleLog(const QString& path);
  // Counts a refused entry as failed, writes its .err and prints its console line.
  void refuse(const Job& job, const QString& line);
  // Marks entries that would share an output as refused (names compared also ignoring case where the
  // output folder's disk does).
  static void refuseClashes(std::vector<Job>& jobs, bool caseIgnored);
  // The console text of a log that could not be written, with the text it should have held.
  static QString unwritten(const QString& path, const QString& reason, const QString& text);

  bool m_initialized = false;
  bool m_busy = false;
  bool m_stopRequested = false;
  bool m_noQuestions = false;
  QDir m_inputDir;
  QDir m_outputDir;
  bool m_recurse = false;
  bool m_audit = false;
  KaDb::DwgVersion m_version = KaDb::kDHL_CURRENT;
  KaDb::SaveType m_saveType = KaDb::kDwg;
  // A line edit and two progress bars, reached through their properties: a command line runs without
  // the widget library.
  QPointer<QObject> m_pStatus;
  QPointer<QObject> m_pFileBar;
  QPointer<QObject> m_pMeterBar;
  QElapsedTimer m_sinceEvents;
  int m_pendingMeterSteps = 0;
  std::mutex m_warningsMutex;
  QStringList m_warnings;
  QString m_fileOutcome;
  bool m_fileOutcomeIsError = false;
  QString m_outputRoot;
  // The logs written in this batch and their text: none is replaced or removed by a later entry.
  QHash<QString, QString> m_writtenLogs;
  // The outputs this batch wrote: the only files beside the inputs it may replace.
  QSet<QString> m_writtenOutputs;
  // The files of the batch's inputs (device and inode), so that no name or link of an input is
  // ever replaced.
  std::set<std::pair<unsigned long long, unsigned long long>> m_inputs;
  int m_converted = 0;
  int m_warned = 0;
  int m_failed = 0;
  int m_skipped = 0;
  bool m_terminated = false;
};

#endif
