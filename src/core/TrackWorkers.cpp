/*
 * Spreads numbered work items over threads. Item 0 runs on the calling thread; helper threads take
 * the remaining items from a shared atomic counter, and so does the caller once item 0 is done.
 * Each item off item 0 holds its messages and silences progress. After every thread has joined,
 * the caller rethrows item 0's failure first. Otherwise it shows held messages and rethrows
 * failures in item order.
 */
#include "core/TrackWorkers.h"

#include "core/Progress.h"
#include "core/ShowMessage.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace twr {

std::int32_t WorkerThreadLimit()
{
    if (const char* text = std::getenv("TWR_THREADS")) {
        char* end = nullptr;
        // Only a complete whole number of at least 1 counts: "4x" or "0" falls back to the core
        // count, and larger values are cut to 256.
        const long value = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && value >= 1)
            return static_cast<std::int32_t>(std::min(value, 256L));
    }
    // hardware_concurrency may report 0; the clamp makes that 1.
    return static_cast<std::int32_t>(std::clamp(std::thread::hardware_concurrency(), 1u, 256u));
}

void RunPerTrack(std::int32_t count, const std::function<void(std::int32_t)>& work)
{
    if (count <= 0)
        return;
    const std::int32_t limit = WorkerThreadLimit();
    if (count == 1 || limit <= 1) {
        for (std::int32_t i = 0; i < count; ++i)
            work(i);
        return;
    }
    const auto items = static_cast<std::size_t>(count);
    std::vector<std::vector<std::string>> held(items);
    std::vector<std::exception_ptr> failures(items);
    std::atomic<std::int32_t> next{1};
    // Takes the items not yet started, one after the other.
    const auto drain = [&] {
        // next++ is atomic, so each index reaches exactly one thread. The counter starts at 1
        // because item 0 belongs to the caller.
        for (std::int32_t i = next++; i < count; i = next++) {
            const auto slot = static_cast<std::size_t>(i);
            HeldMessages messages(held[slot]);
            ProgressSilence silence;
            try {
                work(i);
            }
            catch (...) {
                failures[slot] = std::current_exception();
            }
        }
    };
    std::vector<std::thread> threads;
    // The caller counts as one thread: count 5 with limit 8 starts 4 helpers.
    const std::int32_t helpers = std::min(count, limit) - 1;
    for (std::int32_t k = 0; k < helpers; ++k) {
        try {
            threads.emplace_back(drain);
        }
        catch (const std::system_error&) {
            break; // no more threads: the calling thread takes the rest
        }
    }
    std::exception_ptr first;
    try {
        work(0);
    }
    catch (...) {
        first = std::current_exception();
    }
    drain();
    for (std::thread& thread : threads)
        thread.join();
    if (first)
        std::rethrow_exception(first);
    // A rethrow leaves this loop, so the texts of items after the first failed item are not shown.
    for (std::size_t i = 1; i < items; ++i) {
        for (const std::string& text : held[i])
            ShowMessage(text);
        if (failures[i])
            std::rethrow_exception(failures[i]);
    }
}

} // namespace twr
