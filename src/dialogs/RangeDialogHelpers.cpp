/*
 * Small shared pieces for the dialogs: object names from control numbers, a standard OK/Cancel
 * box, a strict decimal reader, a tempo bound, and conversion between text and fixed-size stored
 * names.
 */
#include "dialogs/RangeDialogHelpers.h"

#include "core/PlayListEntry.h"

#include <QByteArray>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

#include <charconv>
#include <cmath>

using namespace twr;

QString ControlName(int id)
{
    return QString::number(id);
}

QDialogButtonBox* MakeOkCancelButtons(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(ControlName(1));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(ControlName(2));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

double ReadDialogReal(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    // Example: " -1.5e2x" skips the blank, records the sign and parses 1.5e2, stopping at x, which
    // gives -150. The sign is handled here because from_chars rejects a leading '+'.
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // Only plain decimal notation: no "inf", "nan" or hexadecimal numbers.
    if (p == end || !((*p >= '0' && *p <= '9') || *p == '.'))
        return 0.0;
    double value = 0.0;
    const auto result = std::from_chars(p, end, value, std::chars_format::general);
    // Out-of-range input such as 1e999 fails with an error and yields 0, the same as text with no
    // number.
    if (result.ec != std::errc{} || !std::isfinite(value))
        return 0.0;
    return negative ? -value : value;
}

bool IsUsableTempo(double bpm)
{
    // NaN fails both comparisons and so is rejected.
    return bpm > 0.0 && bpm <= kMaxTempo;
}

std::string ToEntryName(const QString& text)
{
    constexpr qsizetype kLimit = kEntryNameSize - 1;
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() <= kLimit)
        return bytes.toStdString();
    qsizetype cut = kLimit;
    // Step back over continuation bytes so that no character is split.
    while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(bytes.constData(), static_cast<std::size_t>(cut));
}

QString FromEntryName(const char* name)
{
    // The length is bounded by kEntryNameSize, so a stored name without a terminating zero is
    // still read only within its buffer.
    return QString::fromUtf8(name, static_cast<qsizetype>(qstrnlen(name, kEntryNameSize)));
}
