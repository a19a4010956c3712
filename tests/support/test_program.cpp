/*
 * Runs one of several test classes linked into a single executable, chosen by the first
 * command-line argument. Static initialisers call add() to fill a shared map before main() looks
 * the name up, and an unknown or absent name lists the choices and returns 2.
 */
#include "test_program.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

std::map<std::string, test_program::Runner> &runners()
{
    // Built on first call, so registrations work in whatever order the files' static initialisers
    // run.
    static std::map<std::string, test_program::Runner> all;
    return all;
}

std::string running;

std::string baseName(const char *path)
{
    std::string name(path);
    if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos)
        name.erase(0, slash + 1);
    // Cuts at the first dot: "tests/ui/tst_amount.cpp" gives "tst_amount".
    if (const auto dot = name.find('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

} // namespace

QStringList test_program::ownArguments()
{
    return {QString::fromStdString(running)};
}

bool test_program::add(const char *sourceFile, Runner run)
{
    // A second registration under the same name keeps the first runner and returns false.
    return runners().emplace(baseName(sourceFile), run).second;
}

int main(int argc, char **argv)
{
    const auto &all = runners();
    const auto found = argc > 1 ? all.find(argv[1]) : all.end();
    if (found == all.end()) {
        std::fprintf(stderr, "usage: %s <tests> [Qt Test options]; the tests here:\n", argv[0]);
        for (const auto &[name, run] : all)
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    running = found->first;
    // The runner sees the program's name, then the Qt Test options.
    argv[1] = argv[0];
    return found->second(argc - 1, argv + 1);
}
