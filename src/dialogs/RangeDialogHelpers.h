#pragma once

#include <QString>

class QDialog;
class QDialogButtonBox;

#include <cstdint>
#include <string>

// Helpers shared by the range, cursor, raster and object dialogs. GUI thread
// only.

// Object name of the control with the given dialog control number ("101"),
// so that tests and scripts can find it. OK is 1, Cancel 2.
QString ControlName(int id);

// The dialog's OK and Cancel buttons (object names "1" and "2", OK the
// default) wired to accept and reject; the caller places the box.
QDialogButtonBox* MakeOkCancelButtons(QDialog* dialog);

// Reads a real number (leading blanks, sign, digits, a decimal point and an
// exponent); stops at the first other character; no number gives 0.
double ReadDialogReal(const QString& text);

// Tempi the bar arithmetic accepts: above 0 and at most kMaxTempo BPM.
inline constexpr double kMaxTempo = 10000.0;
bool IsUsableTempo(double bpm);

// A name for a stored range, cursor or object: at most 29 bytes of UTF-8,
// cut at a character boundary.
std::string ToEntryName(const QString& text);
// A stored name as text.
QString FromEntryName(const char* name);
