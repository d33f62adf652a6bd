#include "app/CTwr4App.h"

int main(int argc, char* argv[])
{
    CTwr4App app(argc, argv);
    if (!app.InitInstance())
        return 1;
    (void)app.OpenCommandLineFiles(app.arguments());
    return app.exec();
}
