#pragma once
// A photo handed to Kelvaro from outside: kelvaro-open, the launcher a file
// manager's "Open with" calls, starts the program with the photo's path in
// an environment variable, which the program reads once at start and opens
// as File > Open would. Without it the program starts as ever.
#include <string>
#include <vector>

inline constexpr const char* HandOverVariable = "KELVARO_OPEN";

inline constexpr const char* LauncherHelp =
    "kelvaro-open: starts Kelvaro with a photo open.\n"
    "\n"
    "  kelvaro-open PHOTO\n"
    "      Starts Kelvaro, the desktop program for studying the colours of\n"
    "      photographs, and opens PHOTO in it as File > Open does: the photos\n"
    "      of its folder become the list that Navigation steps through, and\n"
    "      PHOTO enters the history. A photo that cannot be opened is reported\n"
    "      in the usual error box and the program stays open. Only one photo\n"
    "      is opened: any more named are left out, each named on stderr. The\n"
    "      desktop's \"Open with\" calls it for every format Kelvaro reads.\n"
    "\n"
    "  kelvaro-open --help\n"
    "      Prints this text.\n"
    "\n"
    "  kelvaro\n"
    "      Starts Kelvaro without a photo (its arguments are not read). The\n"
    "      main window shows a photo and reads out the pixel under the mouse;\n"
    "      the window \"3D color distribution\" shows how its pixels spread\n"
    "      over the RGB cube or another colour space. Its manual is at\n"
    "      /usr/share/kelvaro/kelvaro-manual.html (Help > Manual, F1);\n"
    "      kelvaro-cli(1) does its analyses without the windows.\n"
    "\n"
    "Exit codes of kelvaro-open: 2 bad arguments, 1 Kelvaro could not be\n"
    "started; otherwise Kelvaro's own.\n";

// What kelvaro-open makes of its arguments (after the program's name):
// help asked for, or the photo (the first file named; made absolute from
// folder, the working folder) and those left out, or why it cannot go on.
struct LaunchPlan {
    bool help = false;
    std::string photo;
    std::vector<std::string> ignored;
    std::string error;
};

inline LaunchPlan PlanLaunch(const std::vector<std::string>& args, const std::string& folder) {
    LaunchPlan plan;
    bool options = true;
    std::vector<std::string> files;
    for (const std::string& a : args) {
        if (options && a == "--") {
            options = false;
        } else if (options && (a == "--help" || a == "-h")) {
            plan.help = true;
            return plan;
        } else if (options && a.size() > 1 && a[0] == '-') {
            plan.error = "unknown option " + a;
            return plan;
        } else if (a.empty()) {
            plan.error = "an empty name is no photo";
            return plan;
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) {
        plan.error = "no photo named";
        return plan;
    }
    plan.photo = files[0][0] == '/' ? files[0] : (folder.empty() || folder.back() == '/' ? folder : folder + "/") + files[0];
    plan.ignored.assign(files.begin() + 1, files.end());
    return plan;
}
