/*
 * Builds the converter's window, keeps its fields in the settings store between runs and hands the
 * chosen options to the convertor. Construction reads the stored values into the widgets and the
 * destructor writes them back, both under one settings group. The Start button passes the widget
 * contents to the convertor and, while a conversion is busy, the same button or a close request
 * stops it. Typed folders are checked when editing ends and fall back to the stored ones. The
 * about page is loaded as a template whose placeholders are filled in after loading.
 */
#include "Window.h"
#include "CConvertor.h"
#include "KaqXvSaveAsFilters.h"
#include "ZevPrompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTextBrowser>
#include <QVBoxLayout>

#ifndef ZEV_NOTICE
// A build may define its own notice, which must be a string literal because it is passed to
// QStringLiteral.
#define ZEV_NOTICE "Zev"
#endif

// The resources live in the program's static library, whose initializer the linker may drop.
static void initResources()
{
  // Qt requires this macro to be used outside any namespace, which is why the function stands
  // apart from the unnamed namespace below.
  Q_INIT_RESOURCE(ZevFileConverter);
}

namespace
{
const QString kTitle = QStringLiteral("ZevFileConverter");
const QString kGroup = QStringLiteral("26.10");

// These hold the folders first read from the store and serve as the fallback for a rejected
// folder.
QString s_storedInput;
QString s_storedOutput;

QString storedFolder(QString& cache, const QString& key)
{
  // The store is read only while the cache is empty. Once a folder is cached, later changes in the
  // store go unnoticed, while a missing or empty entry is looked up again on each call.
  if (cache.isEmpty())
    cache = QSettings(QStringLiteral("Zev"), Window::settingsApplicationName()).value(key).toString();
  return cache;
}

QString storedInputFolder()
{
  return storedFolder(s_storedInput, QStringLiteral("26.10/InputPath"));
}

QString storedOutputFolder()
{
  return storedFolder(s_storedOutput, QStringLiteral("26.10/OutputPath"));
}

} // namespace

QString Window::settingsApplicationName()
{
  const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  // Cuts the program's file name at its first dot, so "conv.1.exe" gives "conv" and a name without
  // a dot stays whole. A renamed program therefore uses a different settings store.
  return name.left(name.indexOf(QLatin1Char('.')) < 0 ? name.size() : name.indexOf(QLatin1Char('.')));
}

QRect Window::placement(const QSettings& settings, const QRect& screen, const QRect& desktop)
{
  // The keys carry the group name themselves, so the settings must have no group open here. With
  // nothing stored and a 1920 x 1080 screen, x is (1920 - 700) / 2 = 610 and y is (1080 - 640) / 2
  // = 220.
  int w = settings.value(kGroup + QStringLiteral("/w"), 700).toInt();
  int h = settings.value(kGroup + QStringLiteral("/h"), 640).toInt();
  int x = settings.value(kGroup + QStringLiteral("/x"), (screen.width() - w) / 2).toInt();
  int y = settings.value(kGroup + QStringLiteral("/y"), (screen.height() - h) / 2).toInt();
  // One bad value discards the whole stored geometry. On a desktop 1920 wide, x = 1300 with w =
  // 700 reaches 2000 and is rejected.
  if (w < 400 || h < 300 || x < desktop.x() || y < desktop.y() || x + w > desktop.width() || y + h > desktop.height())
  {
    w = 700;
    h = 580;
    x = (screen.width() - 700) / 2;
    y = (screen.height() - 580) / 2;
  }
  return QRect(x, y, w, h);
}

Window::Window()
{
  QSettings settings(QStringLiteral("Zev"), settingsApplicationName());
  build(settings);
}

// Creates the widgets with their stored values, then connects the signals, then loads the banner
// and places the window. The object names are separate from the visible, translatable texts.
void Window::build(QSettings& settings)
{
  initResources();
  settings.beginGroup(kGroup);
  auto* pLayout = new QVBoxLayout(this);

  auto* pInputBox = new QGroupBox(tr("Input Folder"), this);
  auto* pInputRow = new QHBoxLayout(pInputBox);
  m_pInput = new QLineEdit(pInputBox);
  m_pInput->setObjectName(QStringLiteral("input"));
  m_pInput->setReadOnly(true);
  // Testing for the key keeps a stored empty path empty; the initial path is used only when
  // nothing was ever stored.
  m_pInput->setText(settings.contains(QStringLiteral("InputPath")) ? settings.value(QStringLiteral("InputPath")).toString()
                                                                  : getInitialDocPath());
  auto* pInputButton = new QPushButton(QStringLiteral("..."), pInputBox);
  pInputRow->addWidget(m_pInput);
  pInputRow->addWidget(pInputButton);
  pLayout->addWidget(pInputBox);

  auto* pOutputBox = new QGroupBox(tr("Output Folder"), this);
  auto* pOutputRow = new QHBoxLayout(pOutputBox);
  m_pOutput = new QLineEdit(pOutputBox);
  m_pOutput->setObjectName(QStringLiteral("output"));
  m_pOutput->setText(settings.value(QStringLiteral("OutputPath")).toString());
  auto* pOutputButton = new QPushButton(QStringLiteral("..."), pOutputBox);
  pOutputRow->addWidget(m_pOutput);
  pOutputRow->addWidget(pOutputButton);
  pLayout->addWidget(pOutputBox);

  auto* pOptions = new QWidget(this);
  auto* pGrid = new QGridLayout(pOptions);
  m_pRecurse = new QCheckBox(tr("Recurse folders"), pOptions);
  m_pRecurse->setObjectName(QStringLiteral("recurse"));
  m_pRecurse->setChecked(settings.value(QStringLiteral("Recurse"), false).toBool());
  m_pAudit = new QCheckBox(tr("Audit"), pOptions);
  m_pAudit->setObjectName(QStringLiteral("audit"));
  m_pAudit->setChecked(settings.value(QStringLiteral("Audit"), true).toBool());
  m_pFilter = new QComboBox(pOptions);
  m_pFilter->setObjectName(QStringLiteral("filter"));
  m_pFilter->addItems({QStringLiteral("*.DWG"), QStringLiteral("*.DXF"), QStringLiteral("*.DWG ; *.DXF")});
  // The default index is 3 - 1 = 2, the entry that covers both DWG and DXF.
  m_pFilter->setCurrentIndex(settings.value(QStringLiteral("FilterIndex"), kPredefinedFilters - 1).toInt());
  m_pFilter->setEditable(true);
  auto* pFilterLabel = new QLabel(tr("Input files filter:"), pOptions);
  pFilterLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  pFilterLabel->setBuddy(m_pFilter);
  m_pOutputChoice = new QComboBox(pOptions);
  m_pOutputChoice->setObjectName(QStringLiteral("outputVersion"));
  const KaqXvSaveAsFilters& choices = KaqXvSaveAsFilters::instance();
  // Each item carries its version as item data, which pressedStartStopButton() reads back, while
  // the save type is derived from the item text.
  for (const std::string& text : choices.texts())
    m_pOutputChoice->addItem(QString::fromStdString(text), static_cast<int>(choices.version(text)));
  // The stored number is a position in the choice list, so inserting or reordering choices changes
  // what an existing setting selects.
  m_pOutputChoice->setCurrentIndex(settings.value(QStringLiteral("OutputIndex"), 0).toInt());
  auto* pOutputLabel = new QLabel(tr("Output version:"), pOptions);
  pOutputLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  pOutputLabel->setBuddy(m_pOutputChoice);
  auto* pStartBox = new QGroupBox(pOptions);
  auto* pStartRow = new QVBoxLayout(pStartBox);
  m_pStartStop = new QPushButton(tr("Start"), pStartBox);
  m_pStartStop->setObjectName(QStringLiteral("startStop"));
  pStartRow->addWidget(m_pStartStop);
  pGrid->addWidget(m_pRecurse, 0, 0);
  pGrid->addWidget(m_pAudit, 1, 0);
  pGrid->addWidget(pFilterLabel, 0, 1);
  pGrid->addWidget(m_pFilter, 0, 2);
  pGrid->addWidget(pOutputLabel, 1, 1);
  pGrid->addWidget(m_pOutputChoice, 1, 2);
  pGrid->addWidget(pStartBox, 0, 3, 2, 1);
  pLayout->addWidget(pOptions);

  auto* pProgressBox = new QGroupBox(tr("Folder progress"), this);
  auto* pProgressRows = new QVBoxLayout(pProgressBox);
  m_pStatus = new QLineEdit(pProgressBox);
  m_pStatus->setObjectName(QStringLiteral("status"));
  m_pStatus->setEnabled(false);
  m_pProgress = new QProgressBar(pProgressBox);
  m_pProgress->setObjectName(QStringLiteral("progress"));
  m_pProgress->setTextVisible(false);
  pProgressRows->addWidget(m_pStatus);
  pProgressRows->addWidget(m_pProgress);
  pLayout->addWidget(pProgressBox);

  m_pBanner = new QTextBrowser(this);
  m_pBanner->setObjectName(QStringLiteral("banner"));
  m_pBanner->setFrameStyle(0);
  m_pBanner->setReadOnly(true);
  pLayout->addWidget(m_pBanner);
  // The group has to be closed before placement() is called, or its keys would be looked up as
  // "26.10/26.10/w" and the defaults would be used.
  settings.endGroup();

  // Queued slots run from the event loop after the signal has returned, so dialogs and prompts do
  // not open inside the widget's own event handling.
  connect(pInputButton, &QPushButton::clicked, this, &Window::selectInputDirectory, Qt::QueuedConnection);
  connect(m_pInput, &QLineEdit::editingFinished, this, &Window::changedInputDirectory, Qt::QueuedConnection);
  connect(pOutputButton, &QPushButton::clicked, this, &Window::selectOutputDirectory, Qt::QueuedConnection);
  connect(m_pOutput, &QLineEdit::editingFinished, this, &Window::changedOutputDirectory, Qt::QueuedConnection);
  connect(m_pStartStop, &QPushButton::clicked, this, &Window::pressedStartStopButton);
  // Connected before setSource() below, so that the first page load is also followed by the
  // placeholder replacement.
  connect(m_pBanner, &QTextBrowser::sourceChanged, this, &Window::changedBannerSource, Qt::QueuedConnection);
  // This must stay a direct connection: the slot has to call setSource() before the browser goes
  // on to follow the link itself.
  connect(m_pBanner, &QTextBrowser::anchorClicked, this, &Window::clickedBannerAnchor);
  m_pBanner->setSource(QUrl(QStringLiteral("qrc:/about.html")));

  setWindowTitle(kTitle);
  QPixmap logo(QStringLiteral(":zevlogo.png"));
  if (!logo.isNull())
  {
    // The image's outer background, judged by a corner colour, becomes transparent in the icon.
    logo.setMask(logo.createHeuristicMask());
    setWindowIcon(QIcon(logo));
  }
  if (const QScreen* pScreen = QGuiApplication::primaryScreen())
    setGeometry(placement(settings, pScreen->geometry(), pScreen->virtualGeometry()));
}

// The child widgets can still be read here, because QWidget's own destructor deletes them after
// this body has run.
Window::~Window()
{
  QSettings settings(QStringLiteral("Zev"), settingsApplicationName());
  settings.beginGroup(kGroup);
  settings.setValue(QStringLiteral("InputPath"), m_pInput->text());
  settings.setValue(QStringLiteral("OutputPath"), m_pOutput->text());
  settings.setValue(QStringLiteral("Recurse"), m_pRecurse->isChecked());
  settings.setValue(QStringLiteral("Audit"), m_pAudit->isChecked());
  // A filter entered by hand is added behind the predefined ones, from index 3 on, and will not be
  // in the list at the next start. The last stored index is then left as it was.
  if (m_pFilter->currentIndex() < kPredefinedFilters)
    settings.setValue(QStringLiteral("FilterIndex"), m_pFilter->currentIndex());
  settings.setValue(QStringLiteral("OutputIndex"), m_pOutputChoice->currentIndex());
  // geometry() leaves out the window frame, matching the setGeometry() call that restores it.
  const QRect place = geometry();
  settings.setValue(QStringLiteral("x"), place.x());
  settings.setValue(QStringLiteral("y"), place.y());
  settings.setValue(QStringLiteral("w"), place.width());
  settings.setValue(QStringLiteral("h"), place.height());
}

void Window::selectInputDirectory()
{
  const QString folder = QFileDialog::getExistingDirectory(nullptr, QString(), m_pInput->text());
  // A cancelled dialog returns an empty string, and the current folder stays.
  if (!folder.isEmpty())
    m_pInput->setText(folder);
}

void Window::selectOutputDirectory()
{
  // With no output folder yet, browsing starts at the input folder.
  const QString start = m_pOutput->text().isEmpty() ? m_pInput->text() : m_pOutput->text();
  const QString folder = QFileDialog::getExistingDirectory(nullptr, QString(), start);
  if (!folder.isEmpty())
    m_pOutput->setText(folder);
}

// Accepts an existing directory and rewrites it as an absolute path; anything else is replaced by
// the stored folder and answered with false.
bool Window::changedInputDirectory()
{
  const QFileInfo info(m_pInput->text());
  if (!m_pInput->text().isEmpty() && info.isDir())
  {
    m_pInput->setText(info.absoluteFilePath());
    return true;
  }
  m_pInput->setText(storedInputFolder());
  return false;
}

// Works like the input check, but offers to create a missing directory. The field ends with an
// absolute path on success and with the stored folder after a refusal or a failed creation.
bool Window::changedOutputDirectory()
{
  const QString text = m_pOutput->text();
  const QFileInfo info(text);
  if (!text.isEmpty() && info.isDir())
  {
    m_pOutput->setText(info.absoluteFilePath());
    return true;
  }
  if (ZevPrompt::question(kTitle.toStdString(),
                          QStringLiteral("Directory %1 does not exist.\nDo you want to create it.").arg(text).toStdString(),
                          ZevPrompt::kYes | ZevPrompt::kNo, ZevPrompt::kYes) != ZevPrompt::kYes)
  {
    m_pOutput->setText(storedOutputFolder());
    return false;
  }
  // mkpath() also creates missing parent directories. An empty text is never tried and goes on to
  // the warning.
  if (!text.isEmpty() && QDir().mkpath(text))
  {
    m_pOutput->setText(QFileInfo(text).absoluteFilePath());
    return true;
  }
  ZevPrompt::warning("Error", QStringLiteral("Unable to create output folder [%1]").arg(text).toStdString());
  m_pOutput->setText(storedOutputFolder());
  return false;
}

// Serves both states of the button. The convertor's busy state decides between start and stop, not
// the label.
void Window::pressedStartStopButton()
{
  if (!m_pConvertor)
    return;
  if (m_pConvertor->isBusy())
  {
    m_pConvertor->stopConvertion(false);
    return;
  }
  const QString choice = m_pOutputChoice->currentText();
  const auto version = static_cast<KaDb::DwgVersion>(m_pOutputChoice->currentData().toUInt());
  m_pStartStop->setText(tr("Stop"));
  // The label goes back to "Start" as soon as this call returns, so the call is expected to last
  // as long as the conversion. A click handled meanwhile enters this slot again and takes the busy
  // branch above.
  m_pConvertor->startConvertion(
      m_pInput->text(), m_pFilter->currentText(), m_pRecurse->isChecked(), m_pAudit->isChecked(), m_pOutput->text(),
      version, KaqXvSaveAsFilters::saveTypeOf(choice.toStdString()), m_pStatus, m_pProgress, nullptr, false);
  m_pStartStop->setText(tr("Start"));
}

void Window::closeEvent(QCloseEvent* pEvent)
{
  // A close request during a conversion only asks for the stop and keeps the window open; it has
  // to be closed again once the convertor is idle.
  if (m_pConvertor && m_pConvertor->isBusy())
  {
    m_pConvertor->stopConvertion(false);
    pEvent->ignore();
    return;
  }
  pEvent->accept();
}

void Window::changedBannerSource(const QUrl&)
{
  // Takes the loaded page back as HTML, replaces the placeholders and sets the result as the new
  // content.
  QString html = m_pBanner->toHtml();
  const QString notice = QStringLiteral(ZEV_NOTICE);
  const QColor window = QApplication::palette().color(QPalette::Active, QPalette::Window);
  // Writes a colour channel as two upper-case hex digits: 240 gives "F0" and 5 gives "05". Without
  // the padding the colour value would lose digits.
  const auto hex = [](int channel) { return QStringLiteral("%1").arg(channel, 2, 16, QLatin1Char('0')).toUpper(); };
  const std::pair<QString, QString> values[] = {
      {QStringLiteral("$(XV_COMPANY_NAME)"), notice},
      {QStringLiteral("$(XV_COPYRIGHT)"), notice},
      {QStringLiteral("$(XV_PRODUCT_NAME)"), QStringLiteral("Zev SDK")},
      {QStringLiteral("$(XV_PRODUCT_NAME_START)"), QStringLiteral("Zev")},
      {QStringLiteral("$(XV_VER_STR)"), QStringLiteral("%1.%2.%3").arg(26).arg(10).arg(0)},
      {QStringLiteral("$(XV_SHORT_VER_STR)"), QStringLiteral("26.10")},
      {QStringLiteral("$(QT_VER_STR)"), QStringLiteral("6.2.4")},
      {QStringLiteral("bgcolor=\"#ffffff\""),
       QStringLiteral("bgcolor=\"#%1%2%3\"").arg(hex(window.red()), hex(window.green()), hex(window.blue()))},
  };
  // Ignoring case lets the white background match however its hex digits are written.
  for (const auto& [placeholder, value] : values)
    html.replace(placeholder, value, Qt::CaseInsensitive);
  m_pBanner->setHtml(html);
}

void Window::clickedBannerAnchor(const QUrl& url)
{
  // Setting the source again inside this slot keeps the browser from navigating to the link, so
  // the about page stays while the desktop opens the address.
  m_pBanner->setSource(m_pBanner->source());
  QDesktopServices::openUrl(url);
}
