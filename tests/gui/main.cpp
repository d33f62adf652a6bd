// The runner of the GUI tests: one application object for the whole run,
// under the offscreen platform unless another one is asked for, with the
// settings and home directories pointed at a scratch directory so that no
// test reads or writes the user's files.

#include "app/CTwr4App.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir scratch;
    if (scratch.isValid()) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch.filePath("config")));
        qputenv("HOME", QFile::encodeName(scratch.path()));
    }
    ::testing::InitGoogleTest(&argc, argv);
    CTwr4App app(argc, argv);
    CTwr4App::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
