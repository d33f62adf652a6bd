/*
 * Builds the CLI11 validator that checks and normalises whole decimal numbers.
 */
#include "ArgumentChecks.h"

#include <charconv>
#include <string>
#include <system_error>

CLI::Validator WholeNumber(std::int64_t least)
{
    return CLI::Validator(
        [least](std::string& text) -> std::string {
            std::int64_t value = 0;
            const char* end = text.data() + text.size();
            const auto [stop, error] = std::from_chars(text.data(), end, value);
            // from_chars reads base 10 only, so "0x10" stops after its '0' and is refused.
            if (error == std::errc::result_out_of_range)
                return text + " is out of range";
            if (error != std::errc() || stop != end)
                return text + " is not a whole decimal number";
            if (value < least)
                return text + " is less than " + std::to_string(least);
            // The text is rewritten in plain decimal, so "010" reaches the option as "10", never
            // as octal.
            text = std::to_string(value);
            return {};
        },
        "");
}
