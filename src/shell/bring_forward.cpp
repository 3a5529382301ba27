#include "shell/bring_forward.h"

#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>

#include <iostream>
#include <string>

namespace brisvale::shell {
namespace {

// An abstract socket: nothing is made in the folder, and it goes with the process.
GSocketAddress* address_for(const std::filesystem::path& data_dir) {
  gchar* digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, data_dir.c_str(), -1);
  const std::string name = std::string("brisvale-window-") + digest;
  g_free(digest);
  return g_unix_socket_address_new_with_type(name.c_str(), -1, G_UNIX_SOCKET_ADDRESS_ABSTRACT);
}

}  // namespace

void listen_for_later_starts(const std::filesystem::path& data_dir, std::function<void()> on_request) {
  GSocketService* service = g_socket_service_new();
  GSocketAddress* address = address_for(data_dir);
  GError* error = nullptr;
  const gboolean listening = g_socket_listener_add_address(
      G_SOCKET_LISTENER(service), address, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_DEFAULT,
      nullptr, nullptr, &error);
  g_object_unref(address);
  if (!listening) {
    std::cerr << "A later start cannot call this window forward: " << error->message << std::endl;
    g_error_free(error);
    g_object_unref(service);
    return;
  }
  // Lives as long as the process, like the service.
  auto* handler = new std::function<void()>(std::move(on_request));
  g_signal_connect(service, "incoming",
                   G_CALLBACK(+[](GSocketService*, GSocketConnection*, GObject*, gpointer data) {
                     (*static_cast<std::function<void()>*>(data))();
                     return TRUE;  // the connection closes as it is let go
                   }),
                   handler);
  g_socket_service_start(service);
}

bool ask_for_the_window(const std::filesystem::path& data_dir) {
  GSocketClient* client = g_socket_client_new();
  g_socket_client_set_timeout(client, 5);
  GSocketAddress* address = address_for(data_dir);
  GSocketConnection* connection =
      g_socket_client_connect(client, G_SOCKET_CONNECTABLE(address), nullptr, nullptr);
  g_object_unref(address);
  g_object_unref(client);
  if (connection == nullptr) return false;
  g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
  g_object_unref(connection);
  return true;
}

}  // namespace brisvale::shell
