#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A small JSON writer for twrtool's output. Values are appended in document
// order; commas, colons and indentation are placed by the writer:
//
//   JsonWriter json;
//   json.BeginObject();
//   json.Key("tracks").BeginArray().Number(1).Number(2).EndArray();
//   json.Key("name").String("Take 1");
//   json.EndObject();
//   std::fputs(json.Text().c_str(), stdout);
//
// Strings are written as valid JSON whatever bytes they hold: control
// characters are escaped and bytes that are not UTF-8 become U+FFFD.
// Non-finite reals become null. Misuse (a value where a key is due, an
// unbalanced End...) is a programming error caught by assertions.
class JsonWriter {
public:
    enum class Style {
        Pretty, // one member per line, indented by two blanks
        Compact // no blanks at all
    };
    explicit JsonWriter(Style style = Style::Pretty) : m_style(style) {}

    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    // The name of the next member of the current object.
    JsonWriter& Key(std::string_view name);

    JsonWriter& String(std::string_view text);
    JsonWriter& Number(std::int64_t value);
    JsonWriter& Number(double value);
    template <std::integral T>
    requires(!std::same_as<T, bool>) JsonWriter& Number(T value) { return Number(static_cast<std::int64_t>(value)); }
    JsonWriter& Bool(bool value);
    JsonWriter& Null();

    // The document so far; complete when every Begin has had its End.
    const std::string& Text() const { return m_text; }
    bool IsComplete() const { return m_scopes.empty() && !m_text.empty(); }

private:
    enum class Scope { Object, Array };
    struct Level {
        Scope scope = Scope::Object;
        bool empty = true;
        bool keyPending = false;
    };
    void BeforeValue();
    JsonWriter& Open(Scope scope, char bracket);
    JsonWriter& Close(Scope scope, char bracket);
    void NewLine();

    Style m_style;
    std::string m_text;
    std::vector<Level> m_scopes;
};

// text as a JSON string literal, quotes included.
std::string JsonQuote(std::string_view text);
