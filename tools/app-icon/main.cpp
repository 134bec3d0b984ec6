// app-icon FILE: writes the application's icon, the picture the windows and the dialog show, as a
// PNG for the desktop's icon theme.
#include "app/app_icon.h"
#include "tools/show-assets/png_out.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: app-icon FILE\n", stderr);
        return 2;
    }
    if (!write_png(argv[1], app_icon_size, app_icon_size, 4, make_app_icon())) {
        std::fprintf(stderr, "app-icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
