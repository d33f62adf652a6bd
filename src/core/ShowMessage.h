#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace twr {

// The one way failures and diagnostics reach the user. The GUI installs a sink
// that shows a message box captioned "Tonewright" and returns when the user
// presses OK; twrtool prints to standard error; tests collect the texts.
// Called on the user-interface thread, or on a thread that holds its
// messages (HeldMessages).
void ShowMessage(std::string_view text);

// printf-style convenience for the texts with a number or a name in them.
void ShowMessageF(const char* format, ...) __attribute__((format(printf, 1, 2)));

using MessageSink = std::function<void(std::string_view)>;

// Installs a sink and returns the previous one. An empty sink restores the
// default (standard error).
MessageSink SetMessageSink(MessageSink sink);

// Collects every message shown while it lives; restores the previous sink on
// destruction. Used by tests and by twrtool's JSON output.
class MessageCollector {
public:
    MessageCollector();
    // Collect and also pass each text on to the sink that was installed before.
    enum class Forward { No, Yes };
    explicit MessageCollector(Forward forward);
    ~MessageCollector();
    MessageCollector(const MessageCollector&) = delete;
    MessageCollector& operator=(const MessageCollector&) = delete;

    const std::vector<std::string>& Texts() const { return m_texts; }
    void Clear() { m_texts.clear(); }

private:
    std::vector<std::string> m_texts;
    MessageSink m_previous;
};

// While it lives, ShowMessage on this thread only appends the texts to a
// list instead of showing them: work that runs off the user-interface thread
// (TrackWorkers.h) has its messages shown afterwards by the thread that
// started it. One per thread at a time.
class HeldMessages {
public:
    explicit HeldMessages(std::vector<std::string>& into);
    ~HeldMessages();
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;

private:
    std::vector<std::string>* m_previous;
};

} // namespace twr
