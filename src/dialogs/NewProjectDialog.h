#pragma once

#include "project/Project.h"

#include <QDialog>

class QLineEdit;
class QRadioButton;

// "New Project" (dialog 101): track count, bits, length and kind of a new
// project. Object names: "101" tracks (1..8), "102" bits (1..16), "103"
// length (0..2147483647 samples), "107" the first button of the type group
// ("Physical"), "108" the second ("Virtual"). OK checks the ranges and keeps
// the dialog open on a value outside them.
class NewProjectDialog : public QDialog {
    Q_OBJECT

public:
    explicit NewProjectDialog(QWidget* parent = nullptr);

    std::int32_t Tracks() const { return m_tracks; }
    std::int32_t Bits() const { return m_bits; }
    std::int32_t Length() const { return m_length; }
    twr::ProjectKind Kind() const { return m_kind; }

    void accept() override;

private:
    QLineEdit* m_tracksEdit;
    QLineEdit* m_bitsEdit;
    QLineEdit* m_lengthEdit;
    QRadioButton* m_physical;
    QRadioButton* m_virtual;
    std::int32_t m_tracks = 2;
    std::int32_t m_bits = 8;
    std::int32_t m_length = 100;
    twr::ProjectKind m_kind = twr::ProjectKind::Physical;
};
