#include "base/runtime_library.h"

#include <dlfcn.h>

namespace base {

RuntimeLibrary::RuntimeLibrary(const char* soname) : m_soname(soname) {
    m_handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* e = dlerror();
        m_loadError = e ? e : "cannot load " + m_soname;
    }
}

void* RuntimeLibrary::symbol(const char* name) {
    if (!m_handle) return nullptr;
    void* f = dlsym(m_handle, name);
    if (!f) m_missing += (m_missing.empty() ? "" : ", ") + std::string(name);
    return f;
}

std::string RuntimeLibrary::error() const {
    if (!m_handle) return m_loadError;
    if (!m_missing.empty()) return m_soname + " lacks " + m_missing;
    return "";
}

}  // namespace base
