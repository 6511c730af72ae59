// Lensora Pro: the desktop companion of a handheld USB microscope camera.
#include "app/capp.h"

int main(int argc, char** argv)
{
    CApp app(argc, argv);
    app.InitInstance();
    return app.ExitInstance();
}
