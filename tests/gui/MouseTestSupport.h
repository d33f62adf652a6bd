#pragma once

// Fixture of the mouse and command tests of project windows: documents
// with shown views (physical and virtual projects), synthesised mouse
// events, objects on virtual tracks, and a check that what incremental
// drawing left on the screen is what a full redraw draws.

#include "ViewTestSupport.h"

#include "core/PlayListEntry.h"
#include "core/Pools.h"
#include "edit/ClipEdit.h"
#include "edit/ClipProject.h"
#include "edit/ObjectCreation.h"
#include "edit/PlayListEntryOps.h"
#include "view/CTwr4Doc.h"
#include "view/CTwr4View.h"
#include "view/ObjectDrawing.h"
#include "view/ViewGeometry.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <memory>
#include <vector>

using namespace twr;

namespace twrtest {

class MouseTest : public ViewTest {
protected:
    struct Window {
        std::unique_ptr<CTwr4Doc> doc;
        std::unique_ptr<CTwr4View> view;
        Project* Get() const { return doc->GetProject(); }
    };

    void TearDown() override
    {
        // Virtual projects hold uses of their sources' tracks: they go first.
        CloseClipProject(FindClip(1));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it) {
            (*it)->view.reset();
            (*it)->doc.reset();
        }
        m_windows.clear();
        ViewTest::TearDown();
    }

    // A shown window of a new project at the screen position.
    Window& Open(const ProjectSpec& shape, QPoint at = {0, 0}, QSize size = {800, 600})
    {
        auto window = std::make_unique<Window>();
        ProjectParams params = ToParams(shape, TempPath());
        window->doc = std::make_unique<CTwr4Doc>(params);
        EXPECT_TRUE(window->doc->GetProject());
        window->view = std::make_unique<CTwr4View>(window->doc.get());
        window->view->move(at);
        window->view->resize(size);
        window->view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window->view.get()));
        m_windows.push_back(std::move(window));
        return *m_windows.back();
    }

    // Closes the window the way its frame does: the view goes, then the
    // document with its project.
    static void Close(Window& window)
    {
        window.view.reset();
        window.doc.reset();
    }

    Window& OpenSource(std::int32_t tracks = 2, std::int32_t length = 100000)
    {
        Window& w = Open({.length = length, .tracks = tracks, .name = "SOURCE.RAP"});
        for (std::int32_t t = 0; t < tracks; ++t)
            WriteTrack(GetTrack(w.Get(), t), Pattern(length, 16, static_cast<std::uint32_t>(t + 1)));
        return w;
    }

    Window& OpenVirtual(std::int32_t tracks = 4, std::int32_t length = 10000, QPoint at = {0, 0})
    {
        return Open({.length = length, .tracks = tracks, .kind = ProjectKind::Virtual, .name = "ARRANGE.VIP"}, at);
    }

    // An object on track t of the virtual project playing the source's
    // track 0 from sourceStart.
    PlayListEntry* AddObject(Project* project, std::int32_t t, SampleIndex start, SampleIndex end, Project* source,
                             SampleIndex sourceStart = 0)
    {
        SampleInfo* track = GetTrack(project, t);
        if (!track)
            return nullptr;
        PlayListEntry* object =
            PlaceObject(track, {source, GetTrack(source, 0), sourceStart, sourceStart + end - start, start});
        if (object)
            std::snprintf(object->name, sizeof object->name, "Obj%d", static_cast<int>(start));
        return object;
    }

    // Every section of every track shows first .. last.
    static void ShowWindow(Project* project, SampleIndex first, SampleIndex last)
    {
        for (SampleInfo* track : Nodes<SampleInfo>(project->tracks)) {
            for (Section& s : track->sections) {
                s.first = first;
                s.last = last;
            }
        }
    }

    static void Send(CTwr4View* view, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint at,
                     Qt::KeyboardModifiers keys)
    {
        QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, buttons, keys);
        QApplication::sendEvent(view, &event);
    }
    static void Press(CTwr4View* view, Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers keys = {})
    {
        Send(view, QEvent::MouseButtonPress, button, button, at, keys);
    }
    static void Move(CTwr4View* view, Qt::MouseButton held, QPoint at, Qt::KeyboardModifiers keys = {})
    {
        Send(view, QEvent::MouseMove, Qt::NoButton, held, at, keys);
    }
    static void Release(CTwr4View* view, Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers keys = {})
    {
        Send(view, QEvent::MouseButtonRelease, button, Qt::NoButton, at, keys);
    }
    static void DoubleClick(CTwr4View* view, Qt::MouseButton button, QPoint at)
    {
        Send(view, QEvent::MouseButtonDblClick, button, button, at, {});
    }
    static void Drag(CTwr4View* view, Qt::MouseButton button, QPoint from, QPoint to, Qt::KeyboardModifiers keys = {})
    {
        Press(view, button, from, keys);
        Move(view, button, to, keys);
        Release(view, button, to, keys);
    }

    // The point of sample `sample` in Section s, `rowsDown` rows below its top.
    static QPoint At(const Section& s, SampleIndex sample, int rowsDown)
    {
        return {SampleToX(s, sample), s.top + rowsDown};
    }

    // True when the window shows what a full redraw of its project draws.
    static bool MatchesFullRedraw(CTwr4View* view)
    {
        const QImage shown = view->Image().copy();
        view->RedrawWindow();
        return shown == view->Image();
    }

    static ColourRef PixelOf(const CTwr4View* view, int x, int y) { return FromQRgb(view->Image().pixel(x, y)); }

    // Pixels of the colour in left .. right - 1, top .. bottom - 1 of the view.
    static int CountIn(const CTwr4View* view, int left, int top, int right, int bottom, ColourRef colour)
    {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                count += PixelOf(view, x, y) == colour ? 1 : 0;
        return count;
    }
    static int CountIn(const CTwr4View* view, const Section& s, ColourRef colour)
    {
        return CountIn(view, s.left, s.top, s.left + s.width + 1, s.top + s.height + 1, colour);
    }

private:
    std::vector<std::unique_ptr<Window>> m_windows;
};

} // namespace twrtest
