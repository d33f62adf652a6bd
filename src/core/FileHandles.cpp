/*
 * Adjusts process limits at start-up. It raises the soft open-file limit toward a wanted count
 * within the hard limit, reports any shortfall, and ignores SIGXFSZ.
 */
#include "core/FileHandles.h"

#include "core/ShowMessage.h"

#include <sys/resource.h>

#include <algorithm>
#include <csignal>

namespace twr {

int RequestFileHandles(int wanted)
{
    rlimit limit{};
    // If the limit cannot be read, 0 is returned, which ReportFileHandles shows as a shortfall.
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    const auto want = static_cast<rlim_t>(std::max(wanted, 0));
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= want)
        return wanted;
    rlimit raised = limit;
    // With a finite hard limit, the soft limit rises only that far. For example, soft 64, hard 80
    // and wanted 90 set the limit to 80, and 80 is returned.
    raised.rlim_cur = (limit.rlim_max == RLIM_INFINITY) ? want : std::min(want, limit.rlim_max);
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
        limit = raised;
    // If setrlimit fails, limit still holds the old soft limit, so the old value is what gets
    // returned.
    return static_cast<int>(std::min(limit.rlim_cur, want));
}

void ReportFileHandles(int available, int wanted)
{
    if (available != wanted)
        ShowMessageF("Only %d file handles available!", available);
}

void FailWritesPastFileSizeLimit()
{
    (void)std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace twr
