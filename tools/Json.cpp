/*
 * Builds JSON text incrementally: each value call first runs BeforeValue, which places the comma
 * and line break a container needs, then appends its own text, while m_scopes holds one Level per
 * open object or array. Key writes the separator and the quoted name and leaves keyPending set, so
 * the object's next value skips the separator. Open pushes a Level and Close pops it. JsonQuote,
 * used for keys and strings alike, copies valid UTF-8 and escapes the rest.
 */
#include "Json.h"

#include <cassert>
#include <charconv>
#include <cmath>

namespace {

// Length of the valid UTF-8 sequence at the start of text, or 0 when the
// bytes there are no valid sequence (overlong forms and surrogates included).
std::size_t Utf8SequenceLength(std::string_view text)
{
    // Expects non-empty text, since byte(0) is read unchecked; JsonQuote calls it only inside its
    // non-empty loop.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 fall to the final else, as they could only start overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // Narrowing the second byte's range rules out the remaining bad forms: after E0 only
        // A0..BF (no overlong), after ED only 80..9F (no surrogates), after F0 only 90..BF, after
        // F4 only 80..8F (nothing above U+10FFFF). For example ED A0 80 returns 0.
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

} // namespace

std::string JsonQuote(std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    while (!text.empty()) {
        const auto c = static_cast<unsigned char>(text.front());
        const std::size_t length = Utf8SequenceLength(text);
        if (length == 0) {
            out += "\\ufffd";
            text.remove_prefix(1);
            continue;
        }
        if (length > 1) {
            out.append(text.substr(0, length));
            text.remove_prefix(length);
            continue;
        }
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
        text.remove_prefix(1);
    }
    out += '"';
    return out;
}

void JsonWriter::NewLine()
{
    if (m_style == Style::Compact)
        return;
    m_text += '\n';
    m_text.append(2 * m_scopes.size(), ' ');
}

void JsonWriter::BeforeValue()
{
    if (m_scopes.empty()) {
        assert(m_text.empty() && "a JSON document holds one value");
        return;
    }
    Level& level = m_scopes.back();
    // Inside an object, Key has already written the comma and line break, so the value only clears
    // keyPending.
    if (level.scope == Scope::Object) {
        assert(level.keyPending && "an object member needs its Key first");
        level.keyPending = false;
        return;
    }
    if (!level.empty)
        m_text += ',';
    level.empty = false;
    NewLine();
}

JsonWriter& JsonWriter::Key(std::string_view name)
{
    assert(!m_scopes.empty() && m_scopes.back().scope == Scope::Object && !m_scopes.back().keyPending);
    // With assertions compiled out, a Key outside any container writes nothing instead of reading
    // an empty m_scopes.
    if (m_scopes.empty())
        return *this;
    Level& level = m_scopes.back();
    if (!level.empty)
        m_text += ',';
    level.empty = false;
    level.keyPending = true;
    NewLine();
    m_text += JsonQuote(name);
    m_text += m_style == Style::Pretty ? ": " : ":";
    return *this;
}

JsonWriter& JsonWriter::Open(Scope scope, char bracket)
{
    BeforeValue();
    m_text += bracket;
    m_scopes.push_back({scope});
    return *this;
}

JsonWriter& JsonWriter::Close([[maybe_unused]] Scope scope, char bracket)
{
    assert(!m_scopes.empty() && m_scopes.back().scope == scope && !m_scopes.back().keyPending);
    if (m_scopes.empty())
        return *this;
    // Popped before NewLine so the closing bracket is indented at the parent's depth; an empty
    // container gets no line break and prints as {} or [].
    const bool empty = m_scopes.back().empty;
    m_scopes.pop_back();
    if (!empty)
        NewLine();
    m_text += bracket;
    if (m_scopes.empty() && m_style == Style::Pretty)
        m_text += '\n';
    return *this;
}

JsonWriter& JsonWriter::BeginObject()
{
    return Open(Scope::Object, '{');
}

JsonWriter& JsonWriter::EndObject()
{
    return Close(Scope::Object, '}');
}

JsonWriter& JsonWriter::BeginArray()
{
    return Open(Scope::Array, '[');
}

JsonWriter& JsonWriter::EndArray()
{
    return Close(Scope::Array, ']');
}

JsonWriter& JsonWriter::String(std::string_view text)
{
    BeforeValue();
    m_text += JsonQuote(text);
    return *this;
}

JsonWriter& JsonWriter::Number(std::int64_t value)
{
    BeforeValue();
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    m_text.append(buffer, result.ptr);
    return *this;
}

JsonWriter& JsonWriter::Number(double value)
{
    // Null runs BeforeValue itself, so this returns before the separator would be written twice.
    if (!std::isfinite(value))
        return Null();
    BeforeValue();
    // Shortest text that reads back as the same double; a whole number keeps
    // a ".0" so that readers see a real number.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const std::string_view digits(buffer, result.ptr);
    m_text += digits;
    // E.g. 3.0 prints as 3 and gains .0, while 1e+20 already has an e and stays as it is.
    if (digits.find_first_of(".e") == std::string_view::npos)
        m_text += ".0";
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value)
{
    BeforeValue();
    m_text += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Null()
{
    BeforeValue();
    m_text += "null";
    return *this;
}
