/*
 * Hands out serials from one process-wide atomic counter; relaxed order suffices because callers
 * need only distinct values.
 */
#include "core/RecordSerial.h"

#include <atomic>

namespace twr {

std::uint64_t NextRecordSerial()
{
    static std::atomic<std::uint64_t> last{kNoSerial};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace twr
