#include "commands/ViewCommandWiring.h"
