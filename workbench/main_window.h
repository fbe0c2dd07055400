#pragma once
// The workbench's main window: the tabs over one open study, the File, Edit
// and Help menus, the title with the file's name and unsaved mark, and the
// memory of the last study and the window's geometry between runs.

#include <QMainWindow>
#include <vector>

#include "workbench/open_study.h"

class QAction;
class QTabWidget;

namespace demarre::workbench {

class CsvTableModel;
class FitTab;
class SolveModel;
class Tab;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Opens `file` when given, otherwise the study open at the end of the
    // last run, if it can still be read.
    explicit MainWindow(const QString& file = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    OpenStudy* GetStudy() { return &study_; }

    // The steps behind the menu's actions, without their file dialogs. Each
    // returns whether it succeeded; a failure is shown to the person.
    bool Open(const QString& path);
    bool SaveTo(const QString& path);
    bool ExportTo(const QString& path);
    // Significant digits the tables show (0: as written); kept between runs.
    void SetTableDigits(int digits);

    // The Help menu's texts: every key the window answers to, where the
    // README is, and the version and licence.
    QString KeysText() const;
    static QString ReadmePath();
    static QString AboutText();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Lets the window's own shortcuts through from text fields (Ctrl+E is
    // end-of-line there otherwise).
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A CSV file dropped on the window opens in the Fit tab.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void NewStudy();
    void OpenWithDialog();
    bool Save();
    bool SaveAsWithDialog();
    void ExportWithDialog();
    void Copy();
    void ShowKeys();
    void ShowReadme();
    void ShowAbout();
    void UpdateTitle();
    void UpdateActions();
    // Asks whether to save unsaved changes; false when the person cancels.
    bool MayDiscard();
    Tab* CurrentTab() const;

    OpenStudy study_;
    SolveModel* solveModel_;
    QTabWidget* tabs_;
    FitTab* fitTab_;
    int fitIndex_ = 0;
    QAction* exportAction_;
    QMenu* fileMenu_;
    QMenu* editMenu_;
    std::vector<CsvTableModel*> tables_;
};

}  // namespace demarre::workbench
