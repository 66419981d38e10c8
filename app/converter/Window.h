#ifndef WINDOW_H
#define WINDOW_H

#include <QRect>
#include <QStringList>
#include <QUrl>
#include <QWidget>

class CConvertor;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSettings;
class QTextBrowser;

// The program's window: folders, options, filter and output choice, Start/Stop, progress and the
// about page. Started with a full command line it fills itself from the arguments, converts
// unattended and closes.
class Window : public QWidget
{
  Q_OBJECT

public:
  enum Mode
  {
    kInvalid = 0,
    kWindow = 1,
    kCommandLine = 2
  };

  explicit Window(const QStringList& arguments);
  ~Window() override;

  void setConvertor(CConvertor* pConvertor) { m_pConvertor = pConvertor; }
  bool isValid() const { return m_pConvertor && m_mode != kInvalid; }
  int mode() const { return m_mode; }
  // What the program ends with: 0 window mode or every file converted without a warning; 1 a batch
  // that did not run, was stopped or had a file that failed; 2 an invalid command line; 3 every file
  // converted, some with warnings.
  int exitCode() const { return m_exitCode; }

  static QString getInitialDocPath() { return QStringLiteral("/sdcard"); }
  static const QString& usageText();
  // Number of predefined filters.
  static constexpr int kPredefinedFilters = 3;
  // The stored geometry, or the centred 700 x 580 one when it is too small or leaves the desktop.
  static QRect placement(const QSettings& settings, const QRect& screen, const QRect& desktop);
  // The settings store of the program.
  static QString settingsApplicationName();

public slots:
  bool changedInputDirectory();
  bool changedOutputDirectory();
  void pressedStartStopButton();

private slots:
  void selectInputDirectory();
  void selectOutputDirectory();
  void changedBannerSource(const QUrl& url);
  void clickedBannerAnchor(const QUrl& url);

protected:
  void closeEvent(QCloseEvent* pEvent) override;

private:
  void build(QSettings& settings);
  void applyArguments(const QStringList& arguments);
  void invalid(const QString& text);

  QLineEdit* m_pInput = nullptr;
  QLineEdit* m_pOutput = nullptr;
  QLineEdit* m_pStatus = nullptr;
  QCheckBox* m_pRecurse = nullptr;
  QCheckBox* m_pAudit = nullptr;
  QComboBox* m_pFilter = nullptr;
  QComboBox* m_pOutputChoice = nullptr;
  QPushButton* m_pStartStop = nullptr;
  QProgressBar* m_pProgress = nullptr;
  QTextBrowser* m_pBanner = nullptr;
  int m_mode = kInvalid;
  CConvertor* m_pConvertor = nullptr;
  int m_exitCode = 0;
};

#endif
