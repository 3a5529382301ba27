#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string_view>

#include "core/reply.h"
#include "shell/dialog_options.h"

namespace brisvale::shell {

// The native dialogs of the page: file open and save pickers and message boxes, transient for
// the main window. Runs on the main thread; the request waits for the user's answer while
// the loop goes on. With a script (automation only) file dialogs answer from it instead.
class DialogService {
 public:
  DialogService(GtkWindow* parent, std::optional<DialogScript> script)
      : parent_(parent), script_(std::move(script)) {}

  void show(std::string_view kind, const Json& args, Responder respond);

  bool scripted() const { return script_.has_value(); }

  // The script's next answer when a script drives the dialogs; none in a normal run.
  std::optional<Json> scripted_answer() {
    if (!script_) return std::nullopt;
    return script_->next();
  }

 private:
  void show_file_dialog(bool save, const FileDialogOptions& options, Responder respond);
  void show_message(const MessageOptions& options, Responder respond);

  GtkWindow* parent_;
  std::optional<DialogScript> script_;
};

}  // namespace brisvale::shell
