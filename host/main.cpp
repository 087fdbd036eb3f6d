// vemra: the program the user starts. It loads the application module from data/app.so beside
// itself and hands it the command line.

#include <dlfcn.h>

#include <climits>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

std::string programFolder()
{
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return ".";
    std::string path(buffer, static_cast<size_t>(length));
    return path.substr(0, path.find_last_of('/'));
}

} // namespace

int main(int argc, char **argv)
{
    const std::string module = programFolder() + "/data/app.so";
    void *handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "vemra: cannot load %s: %s\n", module.c_str(), dlerror());
        return 1;
    }
    using Entry = int (*)(int, char **);
    auto entry = reinterpret_cast<Entry>(dlsym(handle, "sonivra_headless_main"));
    if (!entry) {
        std::fprintf(stderr, "vemra: %s has no entry point\n", module.c_str());
        return 1;
    }
    return entry(argc, argv);
}
