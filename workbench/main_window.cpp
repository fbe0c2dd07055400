#include "workbench/main_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>

#include "workbench/compare_tab.h"
#include "workbench/fit_tab.h"
#include "workbench/solve_model.h"
#include "workbench/solve_tab.h"
#include "workbench/sweep_tab.h"

namespace demarre::workbench {
namespace {

constexpr const char* kLastScenarioKey = "lastScenario";
constexpr const char* kGeometryKey = "geometry";
const QString kScenarioFilter = QObject::tr("DeMarre scenarios (*.demarre.json);;All files (*)");

}  // namespace

MainWindow::MainWindow(const QString& file, QWidget* parent) : QMainWindow(parent) {
    solveModel_ = new SolveModel(&document_, this);
    tabs_ = new QTabWidget;
    tabs_->setObjectName("tabs");
    tabs_->setAccessibleName("Tabs");
    // In the order of Scenario::currentTab.
    tabs_->addTab(new SolveTab(solveModel_), tr("&Solve"));
    tabs_->addTab(new SweepTab(new SweepModel(&document_, this)), tr("S&weep"));
    tabs_->addTab(
        new CompareTab(new ShellsModel(&document_, this), new CompareModel(&document_, this)),
        tr("Co&mpare"));
    fitTab_ = new FitTab(new FitModel(&document_, this));
    tabs_->addTab(fitTab_, tr("F&it"));
    setCentralWidget(tabs_);
    setAcceptDrops(true);

    QMenu* fileMenu = menuBar()->addMenu(tr("&File"));
    fileMenu->addAction(tr("&New"), QKeySequence::New, this, &MainWindow::NewStudy);
    fileMenu->addAction(tr("&Open…"), QKeySequence::Open, this, &MainWindow::OpenWithDialog);
    fileMenu->addAction(tr("&Save"), QKeySequence::Save, this, &MainWindow::Save);
    fileMenu->addAction(tr("Save &As…"), QKeySequence::SaveAs, this, &MainWindow::SaveAsWithDialog);
    fileMenu->addSeparator();
    exportAction_ = fileMenu->addAction(tr("&Export…"), QKeySequence(tr("Ctrl+E")), this,
                                        &MainWindow::ExportWithDialog);
    fileMenu->addSeparator();
    fileMenu->addAction(tr("&Quit"), QKeySequence::Quit, this, &QWidget::close);
    QMenu* editMenu = menuBar()->addMenu(tr("&Edit"));
    editMenu->addAction(tr("&Copy"), QKeySequence::Copy, this, &MainWindow::Copy);

    connect(&document_, &Document::stateChanged, this, &MainWindow::UpdateTitle);
    connect(&document_, &Document::replaced, this, [this] {
        tabs_->setCurrentIndex(std::min(document_.Scenario().currentTab, tabs_->count() - 1));
    });
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        // Which tab shows is kept with the study but is not a change to save.
        document_.Edit().currentTab = index;
        UpdateActions();
    });
    statusBar();

    QSettings settings;
    resize(1200, 700);
    restoreGeometry(settings.value(kGeometryKey).toByteArray());
    if (!file.isEmpty()) {
        Open(file);
    } else if (const QString last = settings.value(kLastScenarioKey).toString(); !last.isEmpty()) {
        // A study moved or broken since is not worth a dialog at start-up.
        if (const QString error = document_.Load(last); !error.isEmpty())
            statusBar()->showMessage(tr("Could not reopen %1: %2").arg(last, error));
    }
    UpdateTitle();
    UpdateActions();
}

bool MainWindow::Open(const QString& path) {
    const QString error = document_.Load(path);
    if (error.isEmpty()) {
        QSettings().setValue(kLastScenarioKey, QFileInfo(path).absoluteFilePath());
        statusBar()->showMessage(tr("Opened %1").arg(QFileInfo(path).fileName()), 5000);
        return true;
    }
    statusBar()->showMessage(tr("Could not open %1").arg(QFileInfo(path).fileName()));
    QMessageBox::warning(this, tr("Open scenario"),
                         tr("Could not open %1:\n%2\n\nNothing that was open has changed.")
                             .arg(QDir::toNativeSeparators(path), error));
    return false;
}

bool MainWindow::SaveTo(const QString& path) {
    const QString error = document_.Save(path);
    if (error.isEmpty()) {
        QSettings().setValue(kLastScenarioKey, QFileInfo(path).absoluteFilePath());
        statusBar()->showMessage(tr("Saved %1").arg(QFileInfo(path).fileName()), 5000);
        return true;
    }
    QMessageBox::warning(this, tr("Save scenario"),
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
    tabs_->setCurrentWidget(fitTab_);
    fitTab_->OpenCsv(path);
}

void MainWindow::NewStudy() {
    if (MayDiscard()) document_.Reset();
}

void MainWindow::OpenWithDialog() {
    if (!MayDiscard()) return;
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Open scenario"), QFileInfo(document_.Path()).path(), kScenarioFilter);
    if (!path.isEmpty()) Open(path);
}

bool MainWindow::Save() {
    if (document_.Path().isEmpty()) return SaveAsWithDialog();
    return SaveTo(document_.Path());
}

bool MainWindow::SaveAsWithDialog() {
    QString path = QFileDialog::getSaveFileName(
        this, tr("Save scenario"),
        document_.Path().isEmpty() ? tr("study.demarre.json") : document_.Path(), kScenarioFilter);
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

void MainWindow::UpdateTitle() {
    // "study.demarre.json* — DeMarre Workbench"; an unsaved new study is
    // "Untitled*".
    const QString mark = document_.IsModified() ? "*" : "";
    QString title = "DeMarre Workbench";
    if (!document_.Path().isEmpty())
        title = QFileInfo(document_.Path()).fileName() + mark + " — " + title;
    else if (document_.IsModified())
        title = tr("Untitled") + mark + " — " + title;
    setWindowTitle(title);
    setWindowFilePath(document_.Path());
}

void MainWindow::UpdateActions() {
    Tab* tab = CurrentTab();
    exportAction_->setEnabled(tab && !tab->ExportFilters().isEmpty());
}

bool MainWindow::MayDiscard() {
    if (!document_.IsModified()) return true;
    const auto answer = QMessageBox::question(
        this, tr("Unsaved changes"),
        tr("The study has changes that are not saved. Save them first?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Save) return Save();
    return answer == QMessageBox::Discard;
}

Tab* MainWindow::CurrentTab() const { return qobject_cast<Tab*>(tabs_->currentWidget()); }

}  // namespace demarre::workbench
