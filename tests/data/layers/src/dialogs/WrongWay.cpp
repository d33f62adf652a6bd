#include "commands/RangeDialogCommands.h"
