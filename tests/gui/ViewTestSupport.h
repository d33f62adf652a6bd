#pragma once

// Fixture of the project-view tests: a project shown in an off-screen
// device context the size of a window, with the default colours.

#include "TestSupport.h"

#include "core/AppSettings.h"
#include "core/SampleInfo.h"
#include "project/Project.h"
#include "view/CTwr4View.h"
#include "view/DeviceContext.h"
#include "view/ProjectWindows.h"
#include "view/ViewGeometry.h"

#include <memory>

using namespace twr;

namespace twrtest {

inline constexpr ColourRef kTestBackground = 0xC0C0C0;
inline constexpr ColourRef kTestForeground = 0x000000;

// Every shown Section of every track shows the whole project and the whole
// amplitude range; nothing has been drawn yet.
inline void ShowWhole(Project* project)
{
    for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
        for (Section& s : track->sections) {
            s.first = 0;
            s.last = project->length;
            s.upper = track->maxValue;
            s.lower = track->minValue;
        }
    }
}

class ViewTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_savedSettings = gSettings;
        gSettings.foregroundColour = static_cast<std::int32_t>(kTestForeground);
        gSettings.backgroundColour = static_cast<std::int32_t>(kTestBackground);
        gSettings.gridColour = 0;
        gSettings.gridStyle = 0;
    }

    void TearDown() override
    {
        m_window.reset();
        gSettings = m_savedSettings;
        EngineTest::TearDown();
    }

    // Shows the project in a width x height device context (without a
    // document) and lays its sections out.
    void Show(Project* project, int width, int height)
    {
        if (!m_window)
            m_window = std::make_unique<CTwr4View>(nullptr);
        m_dc.Resize(width, height);
        RegisterProjectView(project, m_window.get(), &m_dc);
        m_rects = LayoutSections(project, width, height);
    }

    // Pixels of the colour in the rectangle left .. right - 1, top .. bottom - 1.
    int CountPixels(int left, int top, int right, int bottom, ColourRef colour) const
    {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                count += m_dc.GetPixel(x, y) == colour ? 1 : 0;
        return count;
    }

    int CountPixels(const Section& s, ColourRef colour) const
    {
        return CountPixels(s.left, s.top, s.left + s.width + 1, s.top + s.height + 1, colour);
    }

    CTwr4View* ViewWindow() const { return m_window.get(); }

    DeviceContext m_dc;
    SectionRects m_rects{};

private:
    std::unique_ptr<CTwr4View> m_window;
    AppSettings m_savedSettings{};
};

} // namespace twrtest
