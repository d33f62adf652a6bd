#pragma once

#include "devices/Bounce.h"

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QRadioButton;

// The bits of the setting Flags (Factors/Flags) the dialog starts from.
inline constexpr std::int32_t kFlagBounceFullScale = 1 << 4;
inline constexpr std::int32_t kFlagBounceCompleteProject = 1 << 5;

// "Parameter for HD-Project" (dialog 129), opened by "Save as HD-Project...":
// what of the virtual project is bounced ("Only marked range" 155 or
// "Complete Project" 156) and whether it is scaled to full scale ("Calculate
// Maximum Amplitude " 204). Starts from the bits of flags; the choices are
// not written back. OK and Cancel. GUI thread only.
class ParameterForHdProjectDialog : public QDialog {
    Q_OBJECT

public:
    explicit ParameterForHdProjectDialog(std::int32_t flags, QWidget* parent = nullptr);

    twr::BounceWindow Window() const;
    twr::BounceLevel Level() const;

private:
    QRadioButton* m_markedRange;
    QRadioButton* m_completeProject;
    QCheckBox* m_maximum;
};
