#ifndef WINDOW_H
#define WINDOW_H

#include <QRect>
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
// about page. A command line runs without it (ZevCommandLine).
class Window : public QWidget
{
  Q_OBJECT

public:
  Window();
  ~Window() override;

  void setConvertor(CConvertor* pConvertor) { m_pConvertor = pConvertor; }
  bool isValid() const { return m_pConvertor != nullptr; }

  static QString getInitialDocPath() { return QStringLiteral("/sdcard"); }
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
  CConvertor* m_pConvertor = nullptr;
};

#endif
