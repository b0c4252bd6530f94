// Writes bash's completion of kelvaro-cli from the tool's own table of
// commands and options, so that the two cannot drift apart.
#include <cstdio>
#include <string>

#include "CliTable.h"
#include "ColorSpace.h"
#include "GamutTarget.h"

int main() {
    std::string commands, cases, valued;
    for (const CliCommand& c : CliCommands) {
        commands += std::string(c.name) + " ";
        cases += "    " + std::string(c.name) + ") options=\"";
        ForEachCliOption(c, [&](const CliOption& o) {
            cases += std::string(o.name) + " ";
            if (!o.alias.empty())
                cases += std::string(o.alias) + " ";
        });
        cases += "--help\" ;;\n";
    }
    for (const CliOption& o : CliOptions) {
        if (o.Flag())
            continue;
        for (const std::string_view name : {o.name, o.alias})
            if (!name.empty()) {
                if (!valued.empty())
                    valued += '|';
                valued += name;
            }
    }
    std::string spaces, targets;
    for (const ColorSpace s : AllColorSpaces)
        spaces += std::string(spaces.empty() ? "" : " ") + InfoOf(s).id;
    for (const std::string_view t : GamutTarget::BuiltIn)
        targets += std::string(targets.empty() ? "" : " ") + std::string(t);
    std::printf(
        "# bash completion for kelvaro-cli                              -*- shell-script -*-\n"
        "_kelvaro_cli() {\n"
        "  local cur prev words cword\n"
        "  _init_completion || return\n"
        "  if ((cword == 1)); then\n"
        "    COMPREPLY=($(compgen -W \"%s--help\" -- \"$cur\"))\n"
        "    return\n"
        "  fi\n"
        "  case $prev in\n"
        "    --space) COMPREPLY=($(compgen -W \"%s\" -- \"$cur\")); return ;;\n"
        "    --target|--outside|--gamut) COMPREPLY=($(compgen -W \"%s\" -- \"$cur\")); _filedir icc; return ;;\n"
        "    --format) COMPREPLY=($(compgen -W \"gpl css json csv\" -- \"$cur\")); return ;;\n"
        "    --output|-o|--compare) _filedir; return ;;\n"
        "    %s) return ;;\n"
        "  esac\n"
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
        commands.c_str(), spaces.c_str(), targets.c_str(), valued.c_str(), cases.c_str());
    return 0;
}
