/*
 * Opens a shared library at run time and looks up its functions by name, gathering what went wrong
 * so that error() can tell a failed load from missing functions.
 */
#include "base/runtime_library.h"

#include <dlfcn.h>

namespace base {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
// The __has_feature test sits in its own nested #if because a preprocessor without that macro
// could not parse the call.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

}  // namespace

RuntimeLibrary::RuntimeLibrary(const char* soname, Binding binding) : m_soname(soname) {
    int mode = RTLD_NOW | RTLD_LOCAL;
    if (binding == Binding::ownFirst && !kSanitized) mode |= RTLD_DEEPBIND;
    m_handle = dlopen(soname, mode);
    if (!m_handle) {
        const char* e = dlerror();
        m_loadError = e ? e : "cannot load " + m_soname;
    }
}

void* RuntimeLibrary::symbol(const char* name) {
    if (!m_handle) return nullptr;
    void* f = dlsym(m_handle, name);
    // Names pile up over the calls, so error() can list every absent function at once, as in "a,
    // b".
    if (!f) m_missing += (m_missing.empty() ? "" : ", ") + std::string(name);
    return f;
}

std::string RuntimeLibrary::error() const {
    if (!m_handle) return m_loadError;
    if (!m_missing.empty()) return m_soname + " lacks " + m_missing;
    return "";
}

}  // namespace base
