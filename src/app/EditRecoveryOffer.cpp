/*
 * Gathers candidate directories, removes duplicates, asks about each set of recoverable edits
 * found in them, then recovers or discards it. Every directory's work area is swept only after all
 * offers are answered.
 */
#include "app/EditRecoveryOffer.h"

#include "app/RecentFiles.h"
#include "core/AppSettings.h"
#include "core/WorkArea.h"
#include "formats/EditRecovery.h"
#include "view/GuiProjectHost.h"

#include <QFileInfo>
#include <QMessageBox>

#include <algorithm>

using namespace twr;

namespace {

std::string ParentDirectory(const std::string& path)
{
    // "/x/y/area" gives "/x/y"; a path without a slash gives "."; "/area" gives an empty string.
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool AskRecover(QWidget* parent, const RecoverableEdits& edits)
{
    // The question's wording depends on whether the project ever had a saved file.
    const char* what = edits.neverSaved ? "\nwas never saved; the program ended unexpectedly.\n"
                                          "Recover its samples as a new project? (No discards them.)"
                                        : "\nhas changes that were not saved when the program ended unexpectedly.\n"
                                          "Recover them? (No discards them.)";
    QMessageBox box(QMessageBox::Question, "Tonewright", QString::fromUtf8(edits.projectPath) + what,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName("recoverQuestion");
    // Yes is the default, so pressing Enter recovers.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

} // namespace

std::vector<std::string> RecoveryDirectories()
{
    std::vector<std::string> directories;
    // An empty HD directory setting adds nothing.
    if (gSettings.hdDirectory[0] != '\0')
        directories.emplace_back(gSettings.hdDirectory);
    for (const QString& file : RecentFiles())
        directories.push_back(QFileInfo(file).absolutePath().toStdString());
    for (const std::string& area : ListedWorkAreas())
        directories.push_back(ParentDirectory(area));
    return directories;
}

int OfferEditRecovery(QWidget* parent, std::vector<std::string> directories)
{
    // Several recent files in one folder list it repeatedly; sorting and removing duplicates means
    // each directory is searched and swept once.
    std::sort(directories.begin(), directories.end());
    directories.erase(std::unique(directories.begin(), directories.end()), directories.end());
    int recovered = 0;
    for (const RecoverableEdits& edits : FindRecoverableEdits(directories)) {
        if (!AskRecover(parent, edits)) {
            DiscardEdits(edits);
            continue;
        }
        // Counted only when recovery produced a project and ShowNewProject accepted it.
        if (Project* project = RecoverEdits(edits); project && ShowNewProject(project))
            ++recovered;
    }
    for (const std::string& directory : directories)
        SweepWorkArea(directory);
    return recovered;
}
