#pragma once

#include <QDialog>

#include <array>
#include <cstdint>

class QRadioButton;

// "Track Number for new VIP" (dialog 127): 1, 2, 4 or 8 tracks for a new
// virtual project. Object names "150".."153" for "1 Track" .. "8 Tracks".
// Starts at "1 Track" when the last choice was 1 and at "2 Tracks" otherwise.
// OK only; Escape or the close box cancel.
class TrackNumberDialog : public QDialog {
    Q_OBJECT

public:
    explicit TrackNumberDialog(std::int32_t lastChoice, QWidget* parent = nullptr);

    // 1, 2, 4 or 8.
    std::int32_t TrackCount() const;

private:
    std::array<QRadioButton*, 4> m_choices{};
};
