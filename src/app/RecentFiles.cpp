/*
 * Keeps the recent-file list in memory together with a changed flag. Add, Remove and Clear edit
 * the list. ReadRecentFiles replaces it from the settings file's "Recent File List" section, and
 * WriteRecentFiles writes it back only when something changed. FillRecentFileItems rebuilds a
 * menu's numbered entries from the list on every call.
 */
#include "app/RecentFiles.h"

#include "core/ConfigPaths.h"
#include "core/IniFile.h"
#include "core/ShowMessage.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include <string>

using namespace twr;

namespace {

constexpr const char* kSection = "Recent File List";
constexpr const char* kItemProperty = "recentFileItem";

QStringList gFiles;
bool gChanged = false;

std::string KeyOf(int index)
{
    // Keys count from 1: index 0 is "File1".
    return "File" + std::to_string(index + 1);
}

QString Normalised(const QString& path)
{
    // Absolute and cleaned, so "./a.wav" and "x/../a.wav" in the same working directory become one
    // entry.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

QStringList RecentFiles()
{
    return gFiles;
}

void AddRecentFile(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString file = Normalised(path);
    // A path that cannot stand on one line of the settings file is not kept.
    if (file.contains('\n') || file.contains('\r'))
        return;
    const QStringList before = gFiles;
    gFiles.removeAll(file);
    gFiles.prepend(file);
    while (gFiles.size() > kRecentFileCount)
        gFiles.removeLast();
    // The flag is set only when the list really differs, so re-adding the file already at the head
    // marks nothing.
    gChanged = gChanged || gFiles != before;
}

void RemoveRecentFile(const QString& path)
{
    gChanged = gFiles.removeAll(Normalised(path)) > 0 || gChanged;
}

void ClearRecentFiles()
{
    gChanged = gChanged || !gFiles.isEmpty();
    gFiles.clear();
}

void ReadRecentFiles()
{
    gFiles.clear();
    gChanged = false;
    IniFile ini;
    if (ini.Load(SettingsFilePath()) != IniFile::LoadResult::Loaded)
        return;
    for (int i = 0; i < kRecentFileCount; ++i) {
        const std::optional<std::string> value = ini.Find(kSection, KeyOf(i));
        if (!value || value->empty())
            continue;
        const QString file = QString::fromStdString(*value);
        // Stored values are not normalised again. Empty and duplicate entries are skipped, and the
        // file's order is kept.
        if (!gFiles.contains(file))
            gFiles.append(file);
    }
}

bool WriteRecentFiles()
{
    if (!gChanged)
        return true;
    const std::filesystem::path path = SettingsFilePath();
    IniFile ini;
    if (ini.Load(path) == IniFile::LoadResult::Unreadable) {
        ShowMessage("Cannot write the list of recent files: " + ini.Error());
        return false;
    }
    for (int i = 0; i < kRecentFileCount; ++i) {
        // Slots beyond the list are written empty, clearing entries left from a longer list.
        const std::string value = i < gFiles.size() ? gFiles[i].toStdString() : std::string();
        (void)ini.SetString(kSection, KeyOf(i), value);
    }
    if (ini.IsModified() && !ini.Save(path)) {
        ShowMessage("Cannot write the list of recent files: " + ini.Error());
        return false;
    }
    // Cleared only after success, so a failed write is tried again by the next call.
    gChanged = false;
    return true;
}

void FillRecentFileItems(QMenu* menu, QAction* before, const std::function<void(const QString&)>& open)
{
    const QList<QAction*> items = menu->actions();
    for (QAction* action : items) {
        if (action->property(kItemProperty).toBool()) {
            menu->removeAction(action);
            // deleteLater waits for the event loop, so an item whose triggered signal is being
            // handled is not deleted under it.
            action->deleteLater();
        }
    }
    if (gFiles.isEmpty())
        return;
    int number = 1;
    for (const QString& file : gFiles) {
        QString text = file;
        // Doubling '&' stops a path's ampersand from acting as a mnemonic, leaving the "&N" number
        // prefix as the mnemonic.
        text.replace('&', "&&");
        auto* action = new QAction(QString("&%1 %2").arg(number++).arg(text), menu);
        action->setProperty(kItemProperty, true);
        action->setStatusTip(file);
        QObject::connect(action, &QAction::triggered, menu, [open, file] { open(file); });
        menu->insertAction(before, action);
    }
    auto* separator = new QAction(menu);
    separator->setSeparator(true);
    separator->setProperty(kItemProperty, true);
    menu->insertAction(before, separator);
}
