#include "app/CMainFrame.h"
