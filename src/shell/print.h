#pragma once

#include <webkit2/webkit2.h>

namespace brisvale::shell {

class DialogService;

// window.print() in the page. A normal run shows the system print dialog, modal over the
// window. Under automation with a dialog script, the page prints straight to a PDF file at the
// script's next path (null there means the user cancelled), so tests can read what was printed.
gboolean handle_print(WebKitPrintOperation* print, GtkWindow* parent, DialogService& dialogs);

// A page driven by WebDriver has window.print() silenced by WebKit itself. When a dialog script
// drives the dialogs, the page's window.print() is routed to the shell instead, which prints the
// view the same way. Only ever called under automation.
void route_scripted_printing(WebKitWebView* view, DialogService& dialogs);

}  // namespace brisvale::shell
