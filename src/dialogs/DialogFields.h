#pragma once

#include <QString>

#include <cstdint>
#include <optional>

class QLineEdit;

// Data exchange helpers of the dialogs' number fields.

// Reads a field's text as a decimal integer: leading blanks and a sign are
// allowed, reading stops at the first other character, no digits give 0.
// Values beyond 32 bits are clamped.
std::int64_t ReadDialogInteger(const QString& text);

// The field's number when it lies in minimum..maximum; otherwise shows
// "Please enter an integer between <minimum> and <maximum>.", puts the focus
// on the field and returns nothing.
std::optional<std::int32_t> CheckedInteger(QLineEdit* field, std::int32_t minimum, std::int32_t maximum);
