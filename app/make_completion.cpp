// Writes bash's completion of kelvaro-cli from the tool's own table of
// commands and options, so that the two cannot drift apart.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "CliTable.h"
#include "ColorSpace.h"
#include "GamutTarget.h"
#include "ScopeBins.h"

namespace {

// The words an option's value is one of, where the tool reads them from a
// table of its own rather than from the option's value in CliOptions.
struct Choices {
    std::vector<std::string_view> options;
    std::vector<std::string> words;
    // A file fits too: bash's _filedir of these endings (empty: none).
    std::string_view files;
};

constexpr std::string_view Files = "*";

std::string Join(const std::vector<std::string>& words, std::string_view between) {
    std::string all;
    for (const std::string& w : words)
        all.append(all.empty() ? "" : between).append(w);
    return all;
}

// The words of a value such as "gpl|css|json|csv" or "GREY|none": its
// lower-case parts, the upper-case ones standing for a number or a name.
std::vector<std::string> WordsOfValue(std::string_view value) {
    std::vector<std::string> words;
    while (!value.empty()) {
        const std::size_t bar = value.find('|');
        const std::string_view part = value.substr(0, bar);
        if (!part.empty() && part.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") == std::string_view::npos)
            words.emplace_back(part);
        value = bar == std::string_view::npos ? std::string_view() : value.substr(bar + 1);
    }
    return words;
}

std::vector<Choices> AllChoices() {
    std::vector<std::string> spaces, kinds, targets;
    for (const ColorSpace s : AllColorSpaces)
        spaces.emplace_back(InfoOf(s).id);
    for (int k = 0; k < ScopeKinds; ++k)
        kinds.emplace_back(InfoOf(ScopeKind(k)).id);
    for (const std::string_view t : GamutTarget::BuiltIn)
        targets.emplace_back(t);
    std::vector<Choices> all = {
        {{"--space"}, spaces, ""},
        {{"--kind"}, kinds, ""},
        // or an ICC profile's path
        {{"--target", "--outside", "--gamut"}, targets, "@(icc|icm)"},
        {{"--output", "-o", "--compare"}, {}, Files},
    };
    for (const CliOption& o : CliOptions)
        if (std::vector<std::string> words = WordsOfValue(o.value); !words.empty())
            all.push_back({{o.name}, words, ""});
    return all;
}

}  // namespace

static_assert([] {
    for (const std::string_view name : {"--space", "--kind", "--target", "--outside", "--gamut", "--compare", "-o"})
        if (CliOptionIndex(name) == std::size(CliOptions))
            return false;
    return true;
}());

int main() {
    std::vector<std::string> commands, cases, rest;
    for (const CliCommand& c : CliCommands) {
        commands.emplace_back(c.name);
        std::vector<std::string> options;
        ForEachCliOption(c, [&](const CliOption& o) {
            options.emplace_back(o.name);
            if (!o.alias.empty())
                options.emplace_back(o.alias);
        });
        options.emplace_back("--help");
        cases.push_back("    " + std::string(c.name) + ") options=\"" + Join(options, " ") + "\" ;;\n");
    }
    std::string choices;
    const std::vector<Choices> all = AllChoices();
    for (const Choices& c : all) {
        std::vector<std::string> names(c.options.begin(), c.options.end());
        choices += "    " + Join(names, "|") + ")";
        if (!c.words.empty())
            choices += " COMPREPLY=($(compgen -W \"" + Join(c.words, " ") + "\" -- \"$cur\"));";
        if (c.files == Files)
            choices += " _filedir;";
        else if (!c.files.empty())
            choices += " _filedir '" + std::string(c.files) + "';";
        choices += " return ;;\n";
    }
    // Every other option that takes a value: nothing to offer for it.
    for (const CliOption& o : CliOptions) {
        bool listed = o.Flag();
        for (const Choices& c : all)
            for (const std::string_view name : c.options)
                listed = listed || name == o.name;
        if (!listed) {
            rest.emplace_back(o.name);
            if (!o.alias.empty())
                rest.emplace_back(o.alias);
        }
    }
    commands.emplace_back("--help");
    std::printf(
        "# bash completion for kelvaro-cli                              -*- shell-script -*-\n"
        "_kelvaro_cli() {\n"
        "  local cur prev words cword split\n"
        "  _init_completion -s || return\n"
        "  if ((cword == 1)); then\n"
        "    COMPREPLY=($(compgen -W \"%s\" -- \"$cur\"))\n"
        "    return\n"
        "  fi\n"
        "  case $prev in\n"
        "%s"
        "    %s) return ;;\n"
        "  esac\n"
        "  $split && return\n"
        "  local options=\"\"\n"
        "  case ${words[1]} in\n"
        "%s"
        "  esac\n"
        "  if [[ $cur == -* ]]; then\n"
        "    COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
        "  else\n"
        "    _filedir\n"
        "  fi\n"
        "} &&\n"
        "  complete -F _kelvaro_cli kelvaro-cli\n",
        Join(commands, " ").c_str(), choices.c_str(), Join(rest, "|").c_str(), Join(cases, "").c_str());
    return 0;
}
