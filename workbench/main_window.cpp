#include "workbench/main_window.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <limits>

#include "workbench/compare_tab.h"
#include "workbench/fit_tab.h"
#include "workbench/range_tab.h"
#include "workbench/solve_model.h"
#include "workbench/solve_tab.h"
#include "workbench/sweep_tab.h"

namespace demarre::workbench {
namespace {

// Under its first name, so that the study last open still opens after an update.
constexpr const char* kLastStudyKey = "lastScenario";
constexpr const char* kGeometryKey = "geometry";
constexpr const char* kTableDigitsKey = "tableDigits";
const QString kStudyFilter = QObject::tr("DeMarre studies (*.demarre.json);;All files (*)");

}  // namespace

MainWindow::MainWindow(const QString& file, QWidget* parent) : QMainWindow(parent) {
    solveModel_ = new SolveModel(&study_, this);
    tabs_ = new QTabWidget;
    tabs_->setObjectName("tabs");
    tabs_->setAccessibleName("Tabs");
    // In the order of Study::currentTab. Each in a scroll area, so that
    // the window shrinks to fit a small screen (or a large scale factor) and
    // a tab scrolls instead.
    const auto scrolled = [](QWidget* tab) {
        auto* area = new QScrollArea;
        area->setWidget(tab);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setFocusPolicy(Qt::NoFocus);  // Tab goes to the tab's controls, not to the area
        return area;
    };
    auto* sweep = new SweepModel(&study_, this);
    auto* compare = new CompareModel(&study_, this);
    auto* fit = new FitModel(&study_, this);
    auto* range = new RangeModel(&study_, this);
    tables_ = {sweep, compare, fit, range};
    tabs_->addTab(scrolled(new SolveTab(solveModel_)), tr("&Solve"));
    tabs_->addTab(scrolled(new SweepTab(sweep)), tr("S&weep"));
    tabs_->addTab(scrolled(new CompareTab(new ShellsModel(&study_, this), compare)),
                  tr("Co&mpare"));
    fitTab_ = new FitTab(fit);
    fitIndex_ = tabs_->addTab(scrolled(fitTab_), tr("F&it"));
    tabs_->addTab(scrolled(new RangeTab(range)), tr("&Range"));
    setCentralWidget(tabs_);
    // Qt cuts a paste at 32,767 characters without a word; a field takes any
    // length, and the engine refuses what is too long with a message.
    for (QLineEdit* field : findChildren<QLineEdit*>())
        field->setMaxLength(std::numeric_limits<int>::max());
    setAcceptDrops(true);

    // The keys are written out rather than taken from the platform's
    // standard ones, which some platforms leave empty (Save As among them).
    fileMenu_ = menuBar()->addMenu(tr("&File"));
    fileMenu_->addAction(tr("&New"), QKeySequence(tr("Ctrl+N")), this, &MainWindow::NewStudy);
    fileMenu_->addAction(tr("&Open…"), QKeySequence(tr("Ctrl+O")), this,
                         &MainWindow::OpenWithDialog);
    fileMenu_->addAction(tr("&Save"), QKeySequence(tr("Ctrl+S")), this, &MainWindow::Save);
    fileMenu_->addAction(tr("Save &As…"), QKeySequence(tr("Ctrl+Shift+S")), this,
                         &MainWindow::SaveAsWithDialog);
    fileMenu_->addSeparator();
    exportAction_ = fileMenu_->addAction(tr("&Export…"), QKeySequence(tr("Ctrl+E")), this,
                                         &MainWindow::ExportWithDialog);
    fileMenu_->addSeparator();
    fileMenu_->addAction(tr("&Quit"), QKeySequence(tr("Ctrl+Q")), this, &QWidget::close);
    editMenu_ = menuBar()->addMenu(tr("&Edit"));
    editMenu_->addAction(tr("&Copy"), QKeySequence::Copy, this, &MainWindow::Copy);
    // How many digits the tables show is the person's, not the study's: kept
    // between runs. Copy and Export take every digit whatever is shown.
    QMenu* viewMenu = menuBar()->addMenu(tr("&View"));
    QMenu* digitsMenu = viewMenu->addMenu(tr("Table &digits"));
    auto* digitsGroup = new QActionGroup(this);
    const int digits = QSettings().value(kTableDigitsKey, CsvTableModel::kDefaultDigits).toInt();
    for (const int n : {3, 4, 6, 8, 10, 12, 15, 0}) {
        QAction* action =
            digitsMenu->addAction(n == 0 ? tr("&All (as written)") : tr("%1 significant").arg(n));
        action->setCheckable(true);
        action->setChecked(n == digits);
        action->setData(n);
        digitsGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, n] { SetTableDigits(n); });
    }
    SetTableDigits(digits);
    QMenu* helpMenu = menuBar()->addMenu(tr("&Help"));
    helpMenu->addAction(tr("&Keys"), QKeySequence(tr("F1")), this, &MainWindow::ShowKeys);
    helpMenu->addAction(tr("&Read Me"), this, &MainWindow::ShowReadme);
    helpMenu->addAction(tr("&About DeMarre Workbench"), this, &MainWindow::ShowAbout);
    qApp->installEventFilter(this);

    connect(&study_, &OpenStudy::stateChanged, this, &MainWindow::UpdateTitle);
    connect(&study_, &OpenStudy::replaced, this, [this] {
        tabs_->setCurrentIndex(std::min(study_.Study().currentTab, tabs_->count() - 1));
    });
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        // Which tab shows is kept with the study but is not a change to save.
        study_.Edit().currentTab = index;
        UpdateActions();
    });
    statusBar();

    QSettings settings;
    resize(1200, 700);
    restoreGeometry(settings.value(kGeometryKey).toByteArray());
    if (!file.isEmpty()) {
        Open(file);
    } else if (const QString last = settings.value(kLastStudyKey).toString(); !last.isEmpty()) {
        // A study moved or broken since is not worth a dialog at start-up.
        if (const QString error = study_.Load(last); !error.isEmpty())
            statusBar()->showMessage(tr("Could not reopen %1: %2").arg(last, error));
    }
    UpdateTitle();
    UpdateActions();
}

bool MainWindow::Open(const QString& path) {
    const QString error = study_.Load(path);
    if (error.isEmpty()) {
        QSettings().setValue(kLastStudyKey, QFileInfo(path).absoluteFilePath());
        statusBar()->showMessage(tr("Opened %1").arg(QFileInfo(path).fileName()), 5000);
        return true;
    }
    statusBar()->showMessage(tr("Could not open %1").arg(QFileInfo(path).fileName()));
    QMessageBox::warning(this, tr("Open study"),
                         tr("Could not open %1:\n%2\n\nNothing that was open has changed.")
                             .arg(QDir::toNativeSeparators(path), error));
    return false;
}

bool MainWindow::SaveTo(const QString& path) {
    const QString error = study_.Save(path);
    if (error.isEmpty()) {
        QSettings().setValue(kLastStudyKey, QFileInfo(path).absoluteFilePath());
        statusBar()->showMessage(tr("Saved %1").arg(QFileInfo(path).fileName()), 5000);
        return true;
    }
    QMessageBox::warning(this, tr("Save study"),
                         tr("Could not save %1:\n%2").arg(QDir::toNativeSeparators(path), error));
    return false;
}

bool MainWindow::ExportTo(const QString& path) {
    Tab* tab = CurrentTab();
    const QString error = tab ? tab->Export(path) : tr("nothing to export");
    if (error.isEmpty()) {
        statusBar()->showMessage(tr("Exported %1").arg(QFileInfo(path).fileName()), 5000);
        return true;
    }
    QMessageBox::warning(this, tr("Export"),
                         tr("Could not export %1:\n%2").arg(QDir::toNativeSeparators(path), error));
    return false;
}

// The tabs' models read the open study. A window still shown is hidden by
// QWidget's destructor, after the members are gone, and hiding asks the
// tables for their rows: take the tabs down while the open study lives.
MainWindow::~MainWindow() { delete tabs_; }

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!MayDiscard()) {
        event->ignore();
        return;
    }
    QSettings().setValue(kGeometryKey, saveGeometry());
    event->accept();
}

namespace {

// The local CSV file a drag carries, or nothing.
QString DroppedCsv(const QMimeData* mime) {
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1) return {};
    const QUrl url = mime->urls().front();
    if (!url.isLocalFile() || !url.toLocalFile().endsWith(".csv", Qt::CaseInsensitive)) return {};
    return url.toLocalFile();
}

}  // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedCsv(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QString path = DroppedCsv(event->mimeData());
    if (path.isEmpty()) return;
    event->acceptProposedAction();
    tabs_->setCurrentIndex(fitIndex_);
    fitTab_->OpenCsv(path);
}

void MainWindow::NewStudy() {
    if (MayDiscard()) study_.Reset();
}

void MainWindow::OpenWithDialog() {
    if (!MayDiscard()) return;
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Open study"), QFileInfo(study_.Path()).path(), kStudyFilter);
    if (!path.isEmpty()) Open(path);
}

bool MainWindow::Save() {
    if (study_.Path().isEmpty()) return SaveAsWithDialog();
    return SaveTo(study_.Path());
}

bool MainWindow::SaveAsWithDialog() {
    QString path = QFileDialog::getSaveFileName(
        this, tr("Save study"), study_.Path().isEmpty() ? tr("study.demarre.json") : study_.Path(),
        kStudyFilter);
    if (path.isEmpty()) return false;
    if (!path.endsWith(".json")) path += ".demarre.json";
    return SaveTo(path);
}

void MainWindow::ExportWithDialog() {
    Tab* tab = CurrentTab();
    if (!tab || tab->ExportFilters().isEmpty()) return;
    const QString path = QFileDialog::getSaveFileName(this, tr("Export"), {}, tab->ExportFilters());
    if (!path.isEmpty()) ExportTo(path);
}

void MainWindow::Copy() {
    QWidget* focus = QApplication::focusWidget();
    if (auto* edit = qobject_cast<QLineEdit*>(focus)) return edit->copy();
    if (auto* text = qobject_cast<QPlainTextEdit*>(focus)) return text->copy();
    auto* view = qobject_cast<QAbstractItemView*>(focus);
    if (!view && CurrentTab()) view = CurrentTab()->Table();
    if (!view) return;
    const QString tsv = SelectionAsTsv(view);
    if (!tsv.isEmpty()) QGuiApplication::clipboard()->setText(tsv);
}

void MainWindow::SetTableDigits(int digits) {
    for (CsvTableModel* table : tables_) table->SetDigits(digits);
    QSettings().setValue(kTableDigitsKey, digits);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // A text field claims Ctrl+E (end of line) before the menu's shortcut
    // sees it; declining the claim lets Export run, as the menu promises.
    if (event->type() == QEvent::ShortcutOverride && isActiveWindow()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (QKeySequence(key->keyCombination()) == exportAction_->shortcut() &&
            (qobject_cast<QLineEdit*>(watched) || qobject_cast<QPlainTextEdit*>(watched))) {
            event->ignore();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

QString MainWindow::KeysText() const {
    QStringList lines;
    for (const QMenu* menu : {fileMenu_, editMenu_})
        for (const QAction* action : menu->actions())
            if (!action->shortcut().isEmpty())
                lines << action->shortcut().toString(QKeySequence::NativeText) + "\t" +
                             action->text().remove('&').remove(QString::fromUtf8("…"));
    lines << tr("F1\tthis list of keys")
          << tr("Alt+S, Alt+W, Alt+M, Alt+I, Alt+R\tthe Solve, Sweep, Compare, Fit and Range tabs")
          << tr("Ctrl+Tab, Ctrl+Shift+Tab\tthe next and the previous tab")
          << tr("Tab, Shift+Tab\tthe next and the previous control")
          << tr("Alt+underlined letter\tthe control or menu it names")
          << tr("Up, Down\ta selector's entries or a group's buttons")
          << tr("Enter\tin the Fit tab's file field: open the file typed");
    return lines.join('\n');
}

QString MainWindow::ReadmePath() {
    // Installed with the program; in a build tree, the source's own.
    for (const QString& path :
         {QString::fromUtf8(DEMARRE_INSTALLED_README), QString::fromUtf8(DEMARRE_SOURCE_README)})
        if (QFileInfo::exists(path)) return path;
    return QString::fromUtf8(DEMARRE_INSTALLED_README);
}

QString MainWindow::AboutText() {
    return tr("DeMarre Workbench %1\n\n"
              "Solves, sweeps, compares and fits the DeMarre relation "
              "V = K·d^D·b^B/(m^M·cos^A θ).\n\n"
              "Licence: GNU General Public License, version 3 or later (GPL-3.0-or-later). "
              "It comes with no warranty; the licence's text is installed beside the README.")
        .arg(QString::fromUtf8(DEMARRE_VERSION));
}

void MainWindow::ShowKeys() {
    QMessageBox box(QMessageBox::NoIcon, tr("Keys"), tr("Keys of the DeMarre Workbench"),
                    QMessageBox::Close, this);
    QString text = KeysText();
    box.setInformativeText(text.replace('\t', QStringLiteral(" — ")));
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
}

void MainWindow::ShowReadme() {
    QMessageBox box(
        QMessageBox::Information, tr("Read Me"),
        tr("The README describes every tab, the keys, the study files and the command line:\n\n%1")
            .arg(QDir::toNativeSeparators(ReadmePath())),
        QMessageBox::Close, this);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
}

void MainWindow::ShowAbout() {
    QMessageBox::about(this, tr("About DeMarre Workbench"), AboutText());
}

void MainWindow::UpdateTitle() {
    // "study.demarre.json* — DeMarre Workbench"; an unsaved new study is
    // "Untitled*".
    const QString mark = study_.IsModified() ? "*" : "";
    QString title = "DeMarre Workbench";
    if (!study_.Path().isEmpty())
        title = QFileInfo(study_.Path()).fileName() + mark + " — " + title;
    else if (study_.IsModified())
        title = tr("Untitled") + mark + " — " + title;
    setWindowTitle(title);
    setWindowFilePath(study_.Path());
}

void MainWindow::UpdateActions() {
    Tab* tab = CurrentTab();
    exportAction_->setEnabled(tab && !tab->ExportFilters().isEmpty());
}

bool MainWindow::MayDiscard() {
    if (!study_.IsModified()) return true;
    const auto answer = QMessageBox::question(
        this, tr("Unsaved changes"),
        tr("The study has changes that are not saved. Save them first?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Save) return Save();
    return answer == QMessageBox::Discard;
}

Tab* MainWindow::CurrentTab() const {
    const auto* area = qobject_cast<QScrollArea*>(tabs_->currentWidget());
    return area ? qobject_cast<Tab*>(area->widget()) : nullptr;
}

}  // namespace demarre::workbench
