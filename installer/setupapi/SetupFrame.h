#pragma once

#include <QWidget>

// The setup frame: a full-screen background window with the caption and a
// waveform drawn across it, behind the setup dialogs. Object name "SetupFrame".
// The user leaves setup through its dialogs, so closing the frame window
// itself is ignored; its owner destroys it.
class SetupFrame final : public QWidget {
    Q_OBJECT
public:
    SetupFrame(const QString& caption, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QString m_caption;
};
