#pragma once

#include <string>

// The installer's own data for one run.
struct InstallerState {
    std::string appName = "Tonewright-Install"; // caption of the installer's message boxes
    std::string caption = "Tonewright";         // caption of the setup frame
    std::string dest;   // program destination as entered; after the directories are made, the program directory
    std::string proDir; // parent of the project directories RAP, HDP and VIP
    std::string winDir; // the settings directory (TWR4.INI and the section "WINDOWS")
    std::string progmanGroup = "VORN";
};

// How a run ended, and so which closing dialog it shows.
enum class SetupOutcome { Complete, Cancelled, Failed };

// The directories offered when the command line gives none: ~/Tonewright/ for
// the program and the projects, the configuration directory for TWR4.INI.
InstallerState DefaultInstallerState();
