#include "shell/dialogs.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace brisvale::shell {
namespace {

struct FileDialogRun {
  GtkFileChooserNative* dialog;
  bool multiple;
  Responder respond;
};

Json chosen_files(GtkFileChooser* chooser, bool multiple) {
  if (!multiple) {
    char* name = gtk_file_chooser_get_filename(chooser);
    if (name == nullptr) return nullptr;
    Json path = std::string(name);
    g_free(name);
    return path;
  }
  Json paths = Json::array();
  GSList* names = gtk_file_chooser_get_filenames(chooser);
  for (GSList* it = names; it != nullptr; it = it->next) {
    paths.push_back(std::string(static_cast<char*>(it->data)));
  }
  g_slist_free_full(names, g_free);
  return paths;
}

void on_file_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* run = static_cast<FileDialogRun*>(data);
  Json answer = response == GTK_RESPONSE_ACCEPT
                    ? chosen_files(GTK_FILE_CHOOSER(dialog), run->multiple)
                    : Json(nullptr);
  run->respond(Reply::success(std::move(answer)));
  g_object_unref(run->dialog);
  delete run;
}

void place_default_path(GtkFileChooser* chooser, bool save, const std::string& default_path) {
  if (default_path.empty()) return;
  const fs::path path(default_path);
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    gtk_file_chooser_set_current_folder(chooser, path.c_str());
    return;
  }
  if (path.has_parent_path() && fs::is_directory(path.parent_path(), ec)) {
    gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
  }
  if (save) {
    gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
  } else if (fs::exists(path, ec)) {
    gtk_file_chooser_set_filename(chooser, path.c_str());
  }
}

}  // namespace

void DialogService::show(std::string_view kind, const Json& args, Responder respond) {
  // Options are read before respond is handed on, so a malformed one can still be answered.
  try {
    if (kind == "message") {
      MessageOptions options = read_message_options(args);
      show_message(options, std::move(respond));
    } else {
      FileDialogOptions options = read_file_dialog_options(kind, args);
      show_file_dialog(kind == "save", options, std::move(respond));
    }
  } catch (const std::exception& e) {
    if (respond) respond(Reply::failure(e.what()));
  }
}

void DialogService::show_file_dialog(bool save, const FileDialogOptions& options,
                                     Responder respond) {
  if (script_) {
    respond(Reply::success(script_->next()));
    return;
  }
  const GtkFileChooserAction action = save                ? GTK_FILE_CHOOSER_ACTION_SAVE
                                      : options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                          : GTK_FILE_CHOOSER_ACTION_OPEN;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      options.title.empty() ? nullptr : options.title.c_str(), parent_, action, nullptr, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  const bool multiple = !save && options.multiple;
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  for (const auto& f : options.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& ext : f.extensions) {
      gtk_file_filter_add_pattern(filter, extension_pattern(ext).c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
  place_default_path(chooser, save, options.default_path);
  auto* run = new FileDialogRun{dialog, multiple, std::move(respond)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_file_response), run);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void DialogService::show_message(const MessageOptions& options, Responder respond) {
  if (script_) {
    respond(Reply::success(nullptr));
    return;
  }
  const GtkMessageType type = options.kind == "error"     ? GTK_MESSAGE_ERROR
                              : options.kind == "warning" ? GTK_MESSAGE_WARNING
                                                          : GTK_MESSAGE_INFO;
  GtkWidget* dialog = gtk_message_dialog_new(
      parent_, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
      GTK_BUTTONS_OK, "%s", options.message.c_str());
  if (!options.title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), options.title.c_str());
  auto* pending = new Responder(std::move(respond));
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint, gpointer data) {
                     auto* respond = static_cast<Responder*>(data);
                     (*respond)(Reply::success(nullptr));
                     delete respond;
                     gtk_widget_destroy(GTK_WIDGET(d));
                   }),
                   pending);
  gtk_widget_show(dialog);
}

}  // namespace brisvale::shell
