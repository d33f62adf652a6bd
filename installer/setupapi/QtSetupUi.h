#pragma once

#include "SetupUi.h"

#include <QPointer>

#include <memory>
#include <vector>

class QProgressDialog;
class QWidget;
class SetupDialog;
class SetupFrame;

// The interactive face of the toolkit: the frame, the numbered dialogs as
// modal QDialogs, a progress dialog ("CopyProgress") while files are copied
// and QMessageBox boxes. Needs a QApplication.
class QtSetupUi final : public SetupUi {
public:
    QtSetupUi();
    ~QtSetupUi() override;
    QtSetupUi(const QtSetupUi&) = delete;
    QtSetupUi& operator=(const QtSetupUi&) = delete;

    void ShowFrame(std::string_view caption) override;
    void CloseFrame() override;
    void RunDialog(int id, int helpId, SymbolTable& symbols) override;
    void PopDialogs(int count) override;
    void BeginProgress(int total) override;
    void StepProgress(int done, std::string_view fileName) override;
    void EndProgress() override;
    void ShowErrorBox(std::string_view caption, std::string_view text) override;
    void ShowWarningBox(std::string_view caption, std::string_view text) override;

    // The dialog stack, bottom first (for tests).
    std::vector<int> Stack() const;

private:
    QWidget* Owner() const;

    std::unique_ptr<SetupFrame> m_frame;
    std::vector<std::unique_ptr<SetupDialog>> m_stack;
    std::unique_ptr<QProgressDialog> m_progress;
};
