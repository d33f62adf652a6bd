/*
 * Parses integers from field text and checks them against a range, reporting failures to the user.
 */
#include "dialogs/DialogFields.h"

#include "core/ShowMessage.h"

#include <QLineEdit>

#include <algorithm>

using namespace twr;

std::int64_t ReadDialogInteger(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    // Each step is clamped at 2^40, so long digit strings cannot overflow int64. Such a value
    // still falls outside any 32-bit range. For example, "  -12abc" reads as -12.
    constexpr std::int64_t kLimit = std::int64_t{1} << 40;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(kLimit, value * 10 + (text[i].unicode() - '0'));
    return negative ? -value : value;
}

std::optional<std::int32_t> CheckedInteger(QLineEdit* field, std::int32_t minimum, std::int32_t maximum)
{
    const std::int64_t value = ReadDialogInteger(field->text());
    if (value >= minimum && value <= maximum)
        return static_cast<std::int32_t>(value);
    ShowMessageF("Please enter an integer between %d and %d.", minimum, maximum);
    field->setFocus();
    // Selecting the text lets the user's next typing replace the refused value.
    field->selectAll();
    return std::nullopt;
}
