// The setup dialog shown with GTK 3, centred on the screen: it shows what setup_dialog_c holds and
// hands the clicks back to it.
#pragma once

#include "app/setup_dialog.h"

// Runs the dialog modally. setup_failed when GTK cannot show it (no display).
setup_result_e run_gtk_setup_dialog(setup_dialog_c& dialog);
