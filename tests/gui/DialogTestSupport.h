#pragma once

// Fixture of the dialog tests: the engine lists, the default settings, a
// collector for the messages, and a way to answer a modal dialog that a
// button opens.

#include "TestSupport.h"

#include "core/AppSettings.h"
#include "core/PlayListEntry.h"
#include "core/Pools.h"
#include "core/SampleInfo.h"
#include "core/Types.h"
#include "edit/ObjectCreation.h"
#include "edit/PlayListEntryOps.h"
#include "project/Project.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>

#include <functional>
#include <vector>

using namespace twr;

namespace twrtest {

// Runs answer on the next modal dialog that opens (from the event loop
// of its exec()), then lets the caller go on.
inline void AnswerNextDialog(std::function<void(QDialog*)> answer)
{
    QTimer::singleShot(0, [answer = std::move(answer)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "no modal dialog open";
        answer(dialog);
    });
}

template <class T>
T* Control(QWidget* dialog, const char* name)
{
    T* control = dialog->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << "no control " << name;
    return control;
}

// Types text into a field and leaves it, as a user does.
inline void Enter(QWidget* dialog, const char* name, const QString& text)
{
    auto* edit = Control<QLineEdit>(dialog, name);
    edit->setText(text);
    emit edit->editingFinished();
}

// A selected-or-not object on track t of the virtual project, playing track 0
// of source from sourceStart; it holds one use of that track.
inline PlayListEntry* AddSourceObject(Project* vip, int t, SampleIndex start, SampleIndex end, Project* source,
                                      SampleIndex sourceStart, std::uint32_t flags)
{
    PlayListEntry* object =
        PlaceObject(GetTrack(vip, t), {source, GetTrack(source, 0), sourceStart, sourceStart + (end - start), start});
    if (object)
        object->flags = flags;
    return object;
}

class DialogTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_savedSettings = gSettings;
        gSettings.smpteFrameRate = 25;
        gSettings.objectDrawMode1 = 19;
        gSettings.objectDrawMode2 = 2;
    }

    void TearDown() override
    {
        // Newest first: a virtual project holds uses of its sources' tracks.
        while (!m_projects.empty())
            m_projects.pop_back();
        gSettings = m_savedSettings;
        EngineTest::TearDown();
    }

    // A project that lives until the end of the test.
    Project* NewProject(const ProjectSpec& shape)
    {
        m_projects.push_back(MakeProject(shape));
        return m_projects.back().get();
    }

private:
    AppSettings m_savedSettings{};
    std::vector<ProjectPtr> m_projects;
};

} // namespace twrtest
