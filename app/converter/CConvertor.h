#ifndef C_CONVERTOR_H
#define C_CONVERTOR_H

#include "ExHostAppServices.h"
#include "RxSystemServicesImpl.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <set>
#include <utility>

class QLineEdit;
class QProgressBar;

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
  // Warnings without a group go to the log of the file at work; grouped ones are dropped.
  void warning(const char* group, const KaString& text) override;

  // Runs a whole batch. False when a batch is already running or the batch ended at a check before
  // the file loop; true when the loop ran (to its end or up to a stop).
  bool startConvertion(const QString& inputPath, const QString& filter, bool recurse, bool audit,
                       const QString& outputPath, KaDb::DwgVersion version, KaDb::SaveType saveType,
                       QLineEdit* pStatus, QProgressBar* pFileBar, QProgressBar* pMeterBar, bool noQuestions);
  bool isBusy() const { return m_busy; }

  // Converts one file; false when it failed (its log says why). Only the stop (447) is thrown.
  bool convertFile(const QString& inputPath, const QString& outputPath);
  // Appends the matches of a folder (sub-folders first when recursing) and their output paths.
  void collectConversionFiles(QDir inputDir, const QStringList& nameFilters, bool recurse, QDir outputDir,
                              const QString& outputSuffix, QStringList& inputs, QStringList& outputs);
  static void writeErrorLog(const QString& text, const QString& path);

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
  int failedFiles() const { return m_failed; }
  bool terminated() const { return m_terminated; }

private:
  bool isInput(const QString& path) const;
  void showStatus(const QString& text, bool append = false);
  // The ".back" rule and the delete of an output being replaced; never touches an input.
  void clearOutput(const QString& outputPath);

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
  QPointer<QLineEdit> m_pStatus;
  QPointer<QProgressBar> m_pFileBar;
  QPointer<QProgressBar> m_pMeterBar;
  QElapsedTimer m_sinceEvents;
  int m_pendingMeterSteps = 0;
  QString m_log;
  // The files of the batch's inputs (device and inode), so that no name or link of an input is
  // ever replaced.
  std::set<std::pair<unsigned long long, unsigned long long>> m_inputs;
  int m_converted = 0;
  int m_failed = 0;
  bool m_terminated = false;
};

#endif
