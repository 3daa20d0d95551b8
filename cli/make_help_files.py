#!/usr/bin/env python3
"""Makes the manual page and the bash completion of fotorake-cli from its own help texts.

usage: make_help_files.py PROGRAM MANPAGE COMPLETION
The help is asked for with an empty settings folder, so the defaults shown are the built-in ones.
"""
import re
import subprocess
import sys
import tempfile


def help_text(program, settings, *words):
    return subprocess.run([program, "--config-dir", settings, *words, "--help"], check=True,
                          capture_output=True, text=True).stdout


def roff(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\n".join(("\\&" + line) if line.startswith((".", "'")) else line for line in text.splitlines())


def commands_of(tool_help):
    section = tool_help.split("\nCommands:\n", 1)[1].split("\n\n", 1)[0]
    return [m.group(1) for m in re.finditer(r"^  ([a-z][a-z-]*) ", section, re.M)]


def flags_of(text):
    flags = set()
    for match in re.finditer(r"^  (--[a-z-]+(?:, --[a-z-]+)*)", text, re.M):
        flags.update(flag.strip() for flag in match.group(1).split(","))
    return sorted(flags)


def main():
    program, manpage, completion = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as settings:
        tool = help_text(program, settings)
        version = subprocess.run([program, "--version"], check=True, capture_output=True, text=True).stdout.split()[-1]
        commands = commands_of(tool)
        helps = {name: help_text(program, settings, name) for name in commands}

    with open(manpage, "w") as out:
        out.write(f'.TH FOTORAKE-CLI 1 "" "fotorake-cli {version}" "User Commands"\n')
        out.write(".SH NAME\nfotorake\\-cli \\- harvest the pictures of web sites into a picture library\n")
        out.write(".SH SYNOPSIS\n.nf\n" + roff(tool) + "\n.fi\n.SH COMMANDS\n")
        for name in commands:
            out.write(f".SS {name}\n.nf\n" + roff(helps[name]) + "\n.fi\n")

    global_flags = flags_of(tool)
    with open(completion, "w") as out:
        out.write("# bash completion for fotorake-cli, made from its help texts\n_fotorake_cli()\n{\n")
        out.write('    local cur=${COMP_WORDS[COMP_CWORD]} command="" i\n')
        out.write("    for ((i = 1; i < COMP_CWORD; i++)); do\n")
        out.write('        case ${COMP_WORDS[i]} in\n            --config-dir|--profiles|--format) ((i++)) ;;\n')
        out.write('            -*) ;;\n            *) command=${COMP_WORDS[i]}; break ;;\n        esac\n    done\n')
        out.write(f'    local flags="{" ".join(global_flags)}"\n    case $command in\n')
        for name in commands:
            own = [flag for flag in flags_of(helps[name]) if flag not in global_flags]
            out.write(f'        {name}) flags="$flags {" ".join(own)}" ;;\n')
        out.write("    esac\n")
        out.write('    if [[ $cur == -* ]]; then\n        COMPREPLY=($(compgen -W "$flags" -- "$cur"))\n')
        out.write(f'    elif [[ -z $command ]]; then\n        COMPREPLY=($(compgen -W "{" ".join(commands)}" -- "$cur"))\n')
        out.write('    else\n        COMPREPLY=($(compgen -f -- "$cur"))\n    fi\n}\n')
        out.write("complete -o filenames -F _fotorake_cli fotorake-cli\n")


if __name__ == "__main__":
    main()
