/*
 * Renders an nlohmann ordered_json value as twrtool's indented text by walking it recursively:
 * AppendValue switches on the value's type and hands objects and arrays to AppendContainer, which
 * calls AppendValue again one depth deeper for each member. Strings go through AppendString, which
 * validates UTF-8 sequence by sequence and escapes single bytes with AppendEscapedByte; numbers go
 * through std::to_chars. Nothing is shared between calls except the output string passed down.
 */
#include "JsonPrinter.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace {

// Length of the valid UTF-8 sequence at the start of text, or 0 when the
// bytes there are no valid sequence (overlong forms and surrogates included).
std::size_t Utf8SequenceLength(std::string_view text)
{
    // text must be non-empty; AppendString calls this only while bytes remain.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // The narrowed second-byte limits reject overlong forms after E0 and F0, surrogates after
        // ED and code points above U+10FFFF after F4.
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    }
    else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    }
    else
        return 0;
    if (text.size() < length)
        return 0;
    if (byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    }
    return length;
}

void AppendEscapedByte(std::string& out, unsigned char c)
{
    static constexpr char kHex[] = "0123456789abcdef";
    switch (c) {
    case '"':
        out += "\\\"";
        break;
    case '\\':
        out += "\\\\";
        break;
    case '\b':
        out += "\\b";
        break;
    case '\f':
        out += "\\f";
        break;
    case '\n':
        out += "\\n";
        break;
    case '\r':
        out += "\\r";
        break;
    case '\t':
        out += "\\t";
        break;
    default:
        if (c < 0x20 || c == 0x7F) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
        else
            out += static_cast<char>(c);
    }
}

void AppendString(std::string& out, std::string_view text)
{
    out += '"';
    while (!text.empty()) {
        const std::size_t length = Utf8SequenceLength(text);
        if (length == 0) {
            out += "\\ufffd";
            text.remove_prefix(1);
        }
        else if (length > 1) {
            out.append(text.substr(0, length));
            text.remove_prefix(length);
        }
        else {
            AppendEscapedByte(out, static_cast<unsigned char>(text.front()));
            text.remove_prefix(1);
        }
    }
    out += '"';
}

template <typename Integer>
void AppendInteger(std::string& out, Integer value)
{
    // 24 bytes fit the longest int64 or uint64 text, which is 20 characters.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendReal(std::string& out, double value)
{
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const std::string_view digits(buffer, result.ptr);
    out += digits;
    // A whole real such as 2.0 prints as 2 and gets .0 added; text with a point or an exponent is
    // kept as it is.
    if (digits.find_first_of(".e") == std::string_view::npos)
        out += ".0";
}

void NewLine(std::string& out, std::size_t depth)
{
    out += '\n';
    out.append(2 * depth, ' ');
}

void AppendValue(std::string& out, const Json& value, std::size_t depth);

void AppendContainer(std::string& out, const Json& container, std::size_t depth, char open, char close)
{
    out += open;
    bool first = true;
    // Iterates with the iterator rather than range-for so member.key() is available; it is called
    // only for objects because nlohmann's key() throws on array iterators.
    for (auto member = container.begin(); member != container.end(); ++member) {
        if (!first)
            out += ',';
        first = false;
        NewLine(out, depth + 1);
        if (container.is_object()) {
            AppendString(out, member.key());
            out += ": ";
        }
        AppendValue(out, member.value(), depth + 1);
    }
    // Only a non-empty container puts its closing bracket on a new line at the parent's depth, so
    // empty ones print as {} and [].
    if (!first)
        NewLine(out, depth);
    out += close;
}

void AppendValue(std::string& out, const Json& value, std::size_t depth)
{
    switch (value.type()) {
    case Json::value_t::object:
        AppendContainer(out, value, depth, '{', '}');
        break;
    case Json::value_t::array:
        AppendContainer(out, value, depth, '[', ']');
        break;
    case Json::value_t::string:
        AppendString(out, value.get_ref<const Json::string_t&>());
        break;
    case Json::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        break;
    case Json::value_t::number_integer:
        AppendInteger(out, value.get<std::int64_t>());
        break;
    case Json::value_t::number_unsigned:
        AppendInteger(out, value.get<std::uint64_t>());
        break;
    case Json::value_t::number_float:
        AppendReal(out, value.get<double>());
        break;
    case Json::value_t::null:
    case Json::value_t::binary:    // twrtool builds no binary values
    case Json::value_t::discarded: // only a failed parse yields one
        out += "null";
        break;
    }
}

} // namespace

std::string JsonText(const Json& document)
{
    std::string out;
    AppendValue(out, document, 0);
    out += '\n';
    return out;
}

void PrintJson(const Json& document)
{
    const std::string text = JsonText(document);
    // fwrite takes the length from the string rather than stopping at a NUL byte.
    std::fwrite(text.data(), 1, text.size(), stdout);
}
