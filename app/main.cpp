// Lensora Pro: the desktop companion of a handheld USB microscope camera.
#include "app/capp.h"
#include "app/program_version.h"

int main(int argc, char** argv)
{
    // Before the application object: these need no display.
    if (const std::optional<int> status = RunInfoOption(argc, argv))
        return *status;
    CApp app(argc, argv);
    app.InitInstance();
    return app.ExitInstance();
}
