/*
 * Keeps one process-wide ViewCommandHooks in a function-local static, replaced by
 * SetViewCommandHooks and read by CurrentViewCommandHooks.
 */
#include "view/ViewCommandHooks.h"

#include <utility>

namespace {

ViewCommandHooks& Hooks()
{
    static ViewCommandHooks hooks;
    return hooks;
}

} // namespace

void SetViewCommandHooks(ViewCommandHooks hooks)
{
    Hooks() = std::move(hooks);
}

const ViewCommandHooks& CurrentViewCommandHooks()
{
    return Hooks();
}
