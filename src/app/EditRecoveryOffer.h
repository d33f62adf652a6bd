#pragma once

#include <string>
#include <vector>

class QWidget;

// At start-up: the unsaved edits that killed runs left in the work areas of
// the directories (and of the work areas on the program's list) are offered
// project by project: Yes opens the project with them as unsaved changes,
// No discards them. Then whatever those runs left is swept. Returns how
// many projects were recovered. GUI thread only.
int OfferEditRecovery(QWidget* parent, std::vector<std::string> directories);

// The directories whose work areas a start looks at: the default HD
// directory, the folders of the recent files and the listed work areas.
std::vector<std::string> RecoveryDirectories();
