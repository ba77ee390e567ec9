/*
 * Resolves the libmicrohttpd functions into one table on first use and keeps the outcome, table or
 * error, for the life of the process, so a failed load is not tried again.
 */
#include "backend/mhd_api.h"

#include "base/runtime_library.h"

namespace backend {

namespace {

struct Loaded {
    MhdApi api;
    std::string error;  // empty when usable
};

// Threads that race here wait until one has finished the initializer, so none sees a half-filled
// table.
const Loaded& loaded() {
    static const Loaded once = [] {
        Loaded l;
        base::RuntimeLibrary lib("libmicrohttpd.so.12");
        lib.bind(l.api.add_response_header, "MHD_add_response_header");
        lib.bind(l.api.create_response_from_buffer, "MHD_create_response_from_buffer");
        lib.bind(l.api.destroy_response, "MHD_destroy_response");
        lib.bind(l.api.get_connection_info, "MHD_get_connection_info");
        lib.bind(l.api.get_connection_values, "MHD_get_connection_values");
        lib.bind(l.api.lookup_connection_value, "MHD_lookup_connection_value");
        lib.bind(l.api.queue_response, "MHD_queue_response");
        lib.bind(l.api.quiesce_daemon, "MHD_quiesce_daemon");
        lib.bind(l.api.start_daemon, "MHD_start_daemon");
        lib.bind(l.api.stop_daemon, "MHD_stop_daemon");
        if (!lib.ok()) l.error = lib.error();
        return l;
    }();
    return once;
}

}  // namespace

// Writes error only on failure; on success the caller's text stays as it was.
const MhdApi* loadMhd(std::string& error) {
    const Loaded& l = loaded();
    if (!l.error.empty()) {
        error = "cannot use libmicrohttpd: " + l.error;
        return nullptr;
    }
    return &l.api;
}

// Skips the error check, so after a failed load the pointers here may still be null.
const MhdApi& mhd() { return loaded().api; }

}  // namespace backend
