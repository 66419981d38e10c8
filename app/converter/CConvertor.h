#ifndef C_CONVERTOR_H
#define C_CONVERTOR_H

#include "ExHostAppServices.h"
#include "RxSystemServicesImpl.h"
#include "ZevProgressView.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#ifdef ZEV_WINDOW_FORMS
#include "ZevWidgetProgress.h"

#include <QString>
#endif


// The program's one converter: system services of the process, host services of every drawing,
// progress meter of every load and save, and the batch loop. Lives on main's stack for the run. Paths and
// texts are UTF-8 and everything runs on the standard library, so that a command line never loads Qt; the
// window's forms (Qt strings and widgets) are where the window's library is.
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
    std::string input;
    std::string output;
    // Why the entry is not converted (the console's words); empty for a file to convert.
    std::string refusal;
    // The text of its .err when it differs from the refusal.
    std::string refusalLog;
    bool folder = false;
  };

  // Runs a whole batch. False when a batch is already running or the batch ended at a check before
  // the file loop; true when the loop ran (to its end or up to a stop). The view (none for a command line)
  // shows the progress and is kept until the next batch.
  bool startConvertion(const std::string& inputPath, const std::string& filter, bool recurse, bool audit,
                       const std::string& outputPath, KaDb::DwgVersion version, KaDb::SaveType saveType,
                       std::shared_ptr<ZevProgressView> pView, bool noQuestions);
#ifdef ZEV_WINDOW_FORMS
  // The window's form: its status line and bars (a line edit and two progress bars, any may be null).
  bool startConvertion(const QString& inputPath, const QString& filter, bool recurse, bool audit,
                       const QString& outputPath, KaDb::DwgVersion version, KaDb::SaveType saveType,
                       QObject* pStatus, QObject* pFileBar, QObject* pMeterBar, bool noQuestions)
  {
    return startConvertion(inputPath.toStdString(), filter.toStdString(), recurse, audit, outputPath.toStdString(),
                           version, saveType, std::make_shared<ZevWidgetProgress>(pStatus, pFileBar, pMeterBar),
                           noQuestions);
  }
#endif
  bool isBusy() const { return m_busy; }

  // Converts one file; false when it failed (its .err says why). Warnings of a converted file go to
  // "<output>.log". Only the stop (447) is thrown.
  bool convertFile(const std::string& inputPath, const std::string& outputPath);
  // The outcome of the last file for its console line: "done", "done, N warnings, see <log>",
  // "failed, see <err>", with the reason and the text when a log could not be written.
  const std::string& fileOutcome() const { return m_fileOutcome; }
  bool fileOutcomeIsError() const { return m_fileOutcomeIsError; }
  // Appends the matches of a folder (sub-folders first when recursing) with their output paths,
  // and the matches and folders that cannot be converted with their reason.
  // The folders are absolute.
  void collectConversionFiles(const std::string& inputDir, const std::vector<std::string>& nameFilters, bool recurse,
                              const std::string& outputDir, const std::string& outputSuffix, std::vector<Job>& jobs);
  // Writes a log under a temporary name and renames it into place. False with the reason when it
  // cannot: the path is an input, holds another log of this batch, or the write failed.
  bool writeLog(const std::string& path, const std::string& text, std::string* pReason);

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
  bool isInput(const std::string& path) const;
  void showStatus(const std::string& text, bool append = false);
  // Removes a log of an earlier run; never an input or a log of this batch.
  void dropStaleLog(const std::string& path);
  // Counts a refused entry as failed, writes its .err and prints its console line.
  void refuse(const Job& job, const std::string& line);
  // Marks entries that would share an output as refused (names compared also ignoring case where the
  // output folder's disk does).
  static void refuseClashes(std::vector<Job>& jobs, bool caseIgnored);
  // The console text of a log that could not be written, with the text it should have held.
  static std::string unwritten(const std::string& path, const std::string& reason, const std::string& text);

  bool m_initialized = false;
  bool m_busy = false;
  bool m_stopRequested = false;
  bool m_noQuestions = false;
  // Absolute and cleaned; the process's folder until a batch changes into one.
  std::string m_inputDir;
  std::string m_outputDir;
  bool m_recurse = false;
  bool m_audit = false;
  KaDb::DwgVersion m_version = KaDb::kDHL_CURRENT;
  KaDb::SaveType m_saveType = KaDb::kDwg;
  std::shared_ptr<ZevProgressView> m_pView;
  // When events were last processed; none before the first time.
  std::optional<std::chrono::steady_clock::time_point> m_sinceEvents;
  int m_pendingMeterSteps = 0;
  std::mutex m_warningsMutex;
  std::vector<std::string> m_warnings;
  std::string m_fileOutcome;
  bool m_fileOutcomeIsError = false;
  std::string m_outputRoot;
  // The logs written in this batch and their text: none is replaced or removed by a later entry.
  std::map<std::string, std::string> m_writtenLogs;
  // The outputs this batch wrote: the only files beside the inputs it may replace.
  std::set<std::string> m_writtenOutputs;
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
