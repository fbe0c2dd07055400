#pragma once
// The workbench's layers:
//
//   widgets (the tabs) --edit--> models (QAbstractTableModel) --> OpenStudy
//                                  |                               (engine::Study)
//                                  +--(engine::Evaluate*)--> what the tabs show
//
// The open study holds the study as typed, its file and whether it has unsaved
// changes; the models read and edit it and ask the engine what it gives. No
// widget holds state of its own, so a loaded file shows everywhere at once.

#include <QObject>
#include <QString>

#include "engine/study/study_file.h"
#include "engine/study/unit_switch.h"

namespace demarre::workbench {

class OpenStudy : public QObject {
    Q_OBJECT
public:
    explicit OpenStudy(QObject* parent = nullptr) : QObject(parent) {}

    const engine::Study& Study() const { return study_; }
    // For the models' edits: call Changed() after each.
    engine::Study& Edit() { return study_; }
    void Changed();
    // Converts values between units for the models, remembering the typed
    // texts so that converting back gives them again.
    engine::UnitSwitch& Conversions() { return conversions_; }

    QString Path() const { return path_; }
    bool IsModified() const { return modified_; }

    // Replaces the study with the file's; on failure keeps everything as it
    // was and returns why.
    QString Load(const QString& path);
    // Writes the study to `path` (which becomes the open study's file); on
    // failure returns why.
    QString Save(const QString& path);
    // A fresh study with no file.
    void Reset();

signals:
    void edited();        // a model changed the study
    void replaced();      // the whole study was replaced (load, new)
    void stateChanged();  // the file or the unsaved mark changed

private:
    void SetState(const QString& path, bool modified);

    engine::Study study_;
    engine::UnitSwitch conversions_;
    QString path_;
    bool modified_ = false;
};

}  // namespace demarre::workbench
