/*
 * Binds the play commands of one view to the program's SoundControl; every handler looks the
 * SoundControl up again each time it runs and hands it the view's project, so no handler keeps a
 * pointer to the SoundControl.
 */
#include "commands/PlayCommands.h"

#include "core/CommandIds.h"
#include "view/CTwr4View.h"
#include "view/SoundControl.h"

using namespace twr;

void InstallPlayCommands(CTwr4View* view)
{
    if (!view || !SoundControl::Current())
        return;
    using namespace CommandId;
    // The SoundControl lives as long as the application, longer than any view.
    const auto install = [view](int command, void (SoundControl::*play)(Project*)) {
        view->SetHandler(command, [view, play] {
            if (SoundControl* sound = SoundControl::Current())
                (sound->*play)(view->GetProject());
        });
    };
    install(kPlayOnce, &SoundControl::PlayOnce);
    install(kPlayLoop, &SoundControl::PlayLoop);
    install(kPlayInRange, &SoundControl::PlayIntoRange);
    view->SetHandler(kStop, [] {
        if (SoundControl* sound = SoundControl::Current())
            sound->Stop();
    });
    view->SetHandler(kPlayParameter, [view] {
        if (SoundControl* sound = SoundControl::Current())
            sound->ShowPlayParameterDialog(view->window(), view->GetProject());
    });
}
