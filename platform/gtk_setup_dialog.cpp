/*
 * Builds the setup window from the logic object's entries and ticks, runs it modally, and passes
 * the chosen values back when the run response arrives. Buttons and the Return key both end in
 * gtk_dialog_response, which makes gtk_dialog_run return, so the outcome is decided in one place.
 * The widgets are read before the dialog is destroyed.
 */
#include "platform/gtk_setup_dialog.h"

#include "app/app_icon.h"

#include <gtk/gtk.h>

#include <vector>

namespace {

// Positive numbers keep clear of GTK's predefined responses, which are negative; closing the
// window yields one of those.
enum response_e : int { response_run = 1, response_cancel = 2 };

void respond(GtkWidget*, gpointer dialog, int response) { gtk_dialog_response(GTK_DIALOG(dialog), response); }

void on_run(GtkWidget* button, gpointer dialog) { respond(button, dialog, response_run); }
void on_cancel(GtkWidget* button, gpointer dialog) { respond(button, dialog, response_cancel); }

// Return anywhere but on a push button presses the default button, as a dialog's keyboard does.
gboolean on_key(GtkWidget* dialog, GdkEventKey* event, gpointer)
{
    if (event->keyval != GDK_KEY_Return && event->keyval != GDK_KEY_KP_Enter && event->keyval != GDK_KEY_ISO_Enter)
        return FALSE;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog));
    // A focused push button gets the key itself, so Return on Cancel cancels. Check boxes are
    // toggle buttons, which derive from GtkButton, and need the second test to let Return run the
    // demo from them.
    if (focus && GTK_IS_BUTTON(focus) && !GTK_IS_TOGGLE_BUTTON(focus))
        return FALSE;
    gtk_dialog_response(GTK_DIALOG(dialog), response_run);
    // TRUE stops GTK from handling the key a second time.
    return TRUE;
}

// Destroying the window merely queues work for the display; draining the pending events lets it
// vanish before the caller carries on without a GTK main loop.
void finish(GtkWidget* dialog)
{
    gtk_widget_destroy(dialog);
    while (gtk_events_pending())
        gtk_main_iteration();
}

}  // namespace

setup_result_e run_gtk_setup_dialog(setup_dialog_c& logic)
{
    // Unlike gtk_init, this reports a missing display to the caller instead of ending the process.
    if (!gtk_init_check(nullptr, nullptr))
        return setup_failed;

    GtkWidget* dialog = gtk_dialog_new();
    GtkWindow* window = GTK_WINDOW(dialog);
    gtk_window_set_title(window, "Kesto-Demo Setup");
    gtk_window_set_resizable(window, FALSE);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    std::vector<uint8_t> icon_pixels = make_app_icon();
    // The pixbuf borrows the pixels without copying them, and no destroy function is given, so
    // icon_pixels has to outlive it. Rows are four bytes per pixel: 8-bit RGB plus alpha.
    GdkPixbuf* icon = gdk_pixbuf_new_from_data(icon_pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8, app_icon_size,
                                               app_icon_size, app_icon_size * 4, nullptr, nullptr);
    gtk_window_set_icon(window, icon);

    GtkWidget* columns = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_container_set_border_width(GTK_CONTAINER(columns), 10);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), columns, TRUE, TRUE, 0);

    GtkWidget* left = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    GtkWidget* label = gtk_label_new("Display Mode");
    gtk_widget_set_halign(label, GTK_ALIGN_START);
    GtkWidget* modes = gtk_combo_box_text_new();
    for (const setup_dialog_c::entry_s& entry : logic.entries())
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(modes), entry.text.c_str());
    // Rows were appended in the order of entries(), so the combo box index is also the entry
    // index, here and when handed to run_demo. GTK uses -1 for no selection.
    gtk_combo_box_set_active(GTK_COMBO_BOX(modes), logic.initial_selection());
    GtkWidget* sound_fx = gtk_check_button_new_with_label("Sound FX");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(sound_fx), logic.sound_fx_ticked());
    GtkWidget* benchmark = gtk_check_button_new_with_label("Benchmark Mode");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(benchmark), logic.benchmark_mode_ticked());
    for (GtkWidget* widget : {label, modes, sound_fx, benchmark})
        gtk_box_pack_start(GTK_BOX(left), widget, FALSE, FALSE, 0);

    GtkWidget* right = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    GtkWidget* run = gtk_button_new_with_label("Run Demo");
    GtkWidget* cancel = gtk_button_new_with_label("Cancel");
    gtk_box_pack_start(GTK_BOX(right), run, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(right), cancel, FALSE, FALSE, 0);
    g_signal_connect(run, "clicked", G_CALLBACK(on_run), dialog);
    g_signal_connect(cancel, "clicked", G_CALLBACK(on_cancel), dialog);
    g_signal_connect(dialog, "key-press-event", G_CALLBACK(on_key), nullptr);

    gtk_box_pack_start(GTK_BOX(columns), left, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(columns), right, FALSE, FALSE, 0);

    // "Run Demo" is the default button and has the focus when the dialog opens.
    gtk_widget_set_can_default(run, TRUE);
    // GTK requires the can-default flag to be set before a widget can become the default.
    gtk_widget_grab_default(run);
    gtk_widget_show_all(dialog);
    gtk_widget_grab_focus(run);

    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    // Stays cancelled for the Cancel button and for a closed window alike.
    setup_result_e result = setup_cancelled;
    if (response == response_run) {
        logic.run_demo(gtk_combo_box_get_active(GTK_COMBO_BOX(modes)),
                       gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(sound_fx)),
                       gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(benchmark)));
        result = setup_run;
    }
    finish(dialog);
    // Drops the reference from creation; the window held its own while it existed.
    g_object_unref(icon);
    return result;
}
