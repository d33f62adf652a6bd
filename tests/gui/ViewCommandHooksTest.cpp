/*
 * Checks how a view gets its command handlers and focus notice from the hooks registered with
 * SetViewCommandHooks. Without hooks it implements only its own section commands; with the
 * application's hooks it also gets the registered ones. TearDown puts the hooks saved before the
 * test back.
 */
#include "ViewTestSupport.h"

#include "core/CommandIds.h"
#include "view/ViewCommandHooks.h"

#include <QCoreApplication>
#include <QFocusEvent>

#include <memory>
#include <vector>

using namespace twr;
using namespace CommandId;

namespace twrtest {
namespace {

// The view owns only its section and zoom commands; everything else reaches
// it through the hooks the application registered at start-up.
class ViewCommandHooksTest : public ViewTest {
protected:
    void TearDown() override
    {
        SetViewCommandHooks(m_saved);
        ViewTest::TearDown();
    }
    // Captured when the fixture is built, before a test body replaces the hooks.
    const ViewCommandHooks m_saved = CurrentViewCommandHooks();
};

TEST_F(ViewCommandHooksTest, AViewGetsTheRegisteredHandlersAndOnlyItsOwnWithout)
{
    ASSERT_TRUE(m_saved.install) << "the application registers the handlers of the project windows";
    // Views read the hooks when they are constructed, so each variant needs a new view.
    SetViewCommandHooks({});
    const auto bare = std::make_unique<CTwr4View>(nullptr);
    EXPECT_TRUE(bare->IsImplemented(kOneSection));
    EXPECT_TRUE(bare->IsImplemented(kSplitRange));
    EXPECT_FALSE(bare->IsImplemented(kGrid));
    EXPECT_FALSE(bare->IsImplemented(kRangeManager));

    SetViewCommandHooks(m_saved);
    const auto wired = std::make_unique<CTwr4View>(nullptr);
    EXPECT_TRUE(wired->IsImplemented(kOneSection));
    EXPECT_TRUE(wired->IsImplemented(kGrid));
    EXPECT_TRUE(wired->IsImplemented(kRangeManager));
}

TEST_F(ViewCommandHooksTest, FocusReachesTheFocusHookExceptFromAClosingMenu)
{
    std::vector<Project*> focused;
    SetViewCommandHooks({.install = {}, .focused = [&focused](Project* project) { focused.push_back(project); }});
    const auto view = std::make_unique<CTwr4View>(nullptr);
    // Focus that comes back from a closing popup menu must not reach the hook.
    QFocusEvent fromMenu(QEvent::FocusIn, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(view.get(), &fromMenu);
    EXPECT_TRUE(focused.empty());
    QFocusEvent turnedTo(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(view.get(), &turnedTo);
    // The hook receives the view's project, which is null because the view has none.
    EXPECT_EQ(focused, std::vector<Project*>{nullptr});
}

} // namespace
} // namespace twrtest
