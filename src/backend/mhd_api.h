#pragma once
// The functions of libmicrohttpd that the HTTP server calls, from the library loaded at run time
// (base/runtime_library.h) by the first server's start, on the thread that starts it: the
// embedded world's own thread in the game, main in quibbly-server. Not linked: with it come
// GnuTLS and its chain (p11-kit, nettle, hogweed, gmp, tasn1, idn2, unistring), some nine
// shared objects that every start of the game would otherwise load before main.
#include <microhttpd.h>

#include <string>

namespace backend {

struct MhdApi {
    decltype(&MHD_add_response_header) add_response_header = nullptr;
    decltype(&MHD_create_response_from_buffer) create_response_from_buffer = nullptr;
    decltype(&MHD_destroy_response) destroy_response = nullptr;
    decltype(&MHD_get_connection_info) get_connection_info = nullptr;
    decltype(&MHD_get_connection_values) get_connection_values = nullptr;
    decltype(&MHD_lookup_connection_value) lookup_connection_value = nullptr;
    decltype(&MHD_queue_response) queue_response = nullptr;
    decltype(&MHD_quiesce_daemon) quiesce_daemon = nullptr;
    decltype(&MHD_start_daemon) start_daemon = nullptr;
    decltype(&MHD_stop_daemon) stop_daemon = nullptr;
};

// The table, loaded once per process by the first call (later calls return it at once); nullptr
// with error saying why when the library cannot be used.
const MhdApi* loadMhd(std::string& error);

// The table, once loadMhd has returned it (a running server's calls).
const MhdApi& mhd();

}  // namespace backend
