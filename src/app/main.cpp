#include "app/CTwr4App.h"
#include "core/FileHandles.h"
#include "core/WorkArea.h"

int main(int argc, char* argv[])
{
    CTwr4App app(argc, argv);
    // Work areas go on the list that the next start looks through after a
    // crash.
    twr::EnableWorkAreaList();
    twr::FailWritesPastFileSizeLimit();
    if (!app.InitInstance())
        return 1;
    (void)app.OpenCommandLineFiles(app.arguments());
    return app.exec();
}
