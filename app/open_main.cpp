// kelvaro-open PHOTO: starts Kelvaro, beside it, with PHOTO handed over.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "HandOver.h"

// Turns the command line into a plan, then replaces this process with the main program, so no
// launcher stays behind. Help ends with 0, a refused command line with 2, a failed system call
// with 1.
int main(int argc, char** argv) {
    char folder[PATH_MAX];
    const LaunchPlan plan =
        PlanLaunch(std::vector<std::string>(argv + 1, argv + argc), getcwd(folder, sizeof folder) ? folder : "");
    if (plan.help) {
        std::fputs(LauncherHelp, stdout);
        return 0;
    }
    if (!plan.error.empty()) {
        std::fprintf(stderr, "kelvaro-open: %s (kelvaro-open --help tells more)\n", plan.error.c_str());
        return 2;
    }
    for (const std::string& name : plan.ignored)
        std::fprintf(stderr, "kelvaro-open: ignored: %s (one photo at a time)\n", name.c_str());
    // The program beside this one, never one found on the search path.
    char self[PATH_MAX];
    // readlink adds no terminating zero, so the string below is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        std::fprintf(stderr, "kelvaro-open: cannot find where it is: %s\n", std::strerror(errno));
        return 1;
    }
    std::string program(self, std::size_t(length));
    // Keeps everything through the last slash: /opt/bin/kelvaro-open gives /opt/bin/kelvaro.
    program = program.substr(0, program.rfind('/') + 1) + "kelvaro";
    // Must come before execv, which passes on the current environment; the 1 replaces an inherited
    // value.
    if (setenv(HandOverVariable, plan.photo.c_str(), 1) != 0) {
        std::fprintf(stderr, "kelvaro-open: %s\n", std::strerror(errno));
        return 1;
    }
    char* const arguments[] = {program.data(), nullptr};
    // Returns only on failure, so the lines below need no check.
    execv(program.c_str(), arguments);
    std::fprintf(stderr, "kelvaro-open: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return 1;
}
