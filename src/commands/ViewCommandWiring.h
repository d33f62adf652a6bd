#pragma once

#include "commands/FailedWrites.h"
#include "formats/EditRecovery.h"
#include "project/ProjectChanges.h"
#include "view/CTwr4Doc.h"
#include "view/CTwr4View.h"
#include "view/CommandTable.h"

#include <functional>
#include <utility>

class CTwr4View;
namespace twr {
struct Project;
}

// Installs command handlers of a project window on the class the command
// table names; commands without a row (reached from dialogs only) belong to
// the view.
class CommandInstaller {
public:
    explicit CommandInstaller(CTwr4View* view) : m_view(view), m_doc(view->GetDocument()) {}

    // The handler gets the project of the document at the time it runs; the
    // views show what the command changed once, when it has finished. A
    // command whose samples did not all reach their files is taken back.
    void Add(int command, std::function<void(twr::Project*)> run)
    {
        AddLive(command, [run = std::move(run)](twr::Project* project) {
            const twr::ProjectChangeScope scope;
            const WriteWatch watch = WatchWrites(project);
            run(project);
            (void)TakeBackFailedWrites(watch);
            // What a killed run would lose can be recovered at the next start.
            twr::KeepRecoveryRecords();
        });
    }

    // For dialogs whose every action shows in the view while they are open.
    void AddLive(int command, std::function<void(twr::Project*)> run)
    {
        const CommandInfo* info = FindCommand(command);
        if (info && info->handler == HandlerClass::Document) {
            // A view without a document (only made in tests) has no
            // document commands.
            if (!m_doc)
                return;
            CTwr4Doc* doc = m_doc;
            m_doc->SetHandler(command, [doc, run = std::move(run)] { run(doc->GetProject()); });
            return;
        }
        CTwr4View* view = m_view;
        m_view->SetHandler(command, [view, run = std::move(run)] { run(view->GetProject()); });
    }

    CTwr4View* View() const { return m_view; }

private:
    CTwr4View* m_view;
    CTwr4Doc* m_doc;
};

// Installs the handlers of the range, cursor, raster, unit and object
// commands of a project window, each on the class the command table
// assigns it (the view or its document), together with the commands that
// open the range, cursor, raster, bar and object dialogs. Called once by
// the view's constructor. GUI thread only.
void InstallRangeAndObjectCommands(CTwr4View* view);
