#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;

// The last few project and sample files opened, newest first, shown as
// numbered items of the Project menus. Read from section "Recent File List"
// of TWR4.INI at start-up and written back at exit when it changed. GUI
// thread only.

inline constexpr int kRecentFileCount = 4;

QStringList RecentFiles();
// Puts the file (as an absolute path) first, dropping an older entry of the
// same file and the entries beyond the last one kept.
void AddRecentFile(const QString& path);
void RemoveRecentFile(const QString& path);
void ClearRecentFiles();

void ReadRecentFiles();
// Writes the list when it changed since it was read or written; false after
// a message when the settings file could not be written.
bool WriteRecentFiles();

// Replaces the numbered recent-file items of the menu (inserted before
// `before`, followed by a separator) by the current list; choosing one calls
// `open` with its path.
void FillRecentFileItems(QMenu* menu, QAction* before, const std::function<void(const QString&)>& open);
