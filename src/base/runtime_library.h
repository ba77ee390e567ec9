#pragma once
// Shared libraries that only some runs need, opened at run time (dlopen) rather than linked, so
// that a start does not load them and their dependencies before main: libcurl (the first HTTP
// client), libmicrohttpd (a server's start: quibbly-server's or the embedded world's). The
// functions used are taken into a table of function pointers, one member each, declared with
// the library's own header (decltype(&function)), so each call is checked against the real
// prototype.
//
// The one way the program opens such a library; the engine and the backend both use it (this
// floor sits below both and includes nothing of theirs). A library once opened is never
// closed: its functions may be called until the process ends. Any thread, but mind glibc's
// loader lock: while one thread is opening a library, a thread being created waits for it.
#include <string>
#include <type_traits>

namespace base {

class RuntimeLibrary {
public:
    // How the library's own references are bound.
    enum class Binding {
        // As for the libraries linked: the program's objects first, then the library's own.
        programFirst,
        // Its own dependencies first (RTLD_DEEPBIND): a library with a long chain of its own
        // (libcurl: TLS, Kerberos, LDAP, SSH) loads in about half the time, since its thousands
        // of look-ups no longer walk every object the program loaded before reaching theirs.
        // Only for a library that never needs one of the program's definitions in place of its
        // dependencies' (the program defines none of their functions; the C library's data the
        // program holds copies of, such as stderr, keep their first values). Sanitizer builds
        // bind as programFirst: their run-time must see every allocation.
        ownFirst,
    };
    // Opens the library by its soname (RTLD_NOW | RTLD_LOCAL); ok() says whether it was found.
    explicit RuntimeLibrary(const char* soname, Binding binding = Binding::programFirst);
    bool ok() const { return m_handle != nullptr && m_missing.empty(); }
    // Why the library cannot be used: the loader's own words, or the functions it lacks.
    std::string error() const;
    // Takes a function into its member of a table; one missing makes ok() false and is named by
    // error(). Nothing is taken once the library is missing.
    template <class F>
    void bind(F& function, const char* name) {
        static_assert(std::is_pointer_v<F>, "bind takes a function pointer member");
        function = reinterpret_cast<F>(symbol(name));
    }

private:
    void* symbol(const char* name);
    void* m_handle = nullptr;
    std::string m_soname;
    std::string m_loadError;
    std::string m_missing;
};

}  // namespace base
