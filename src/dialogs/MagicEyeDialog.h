#pragma once

#include <QDialog>

class CEyeButton;

// "Magic Eye..." (dialog 139): a 3D picture that is also the OK button
// (object name "1"); pressing it closes the box.
class MagicEyeDialog : public QDialog {
    Q_OBJECT

public:
    explicit MagicEyeDialog(QWidget* parent = nullptr);

    CEyeButton* Eye() const { return m_eye; }

private:
    CEyeButton* m_eye;
};
